// A model of the download on a real Windows PC, where Wine cannot show it: the engine runs
// against a line whose bytes take their time at the line's baud rate, a board that writes a
// block in a few milliseconds, a USB adapter that hands the reply on after its latency, and a
// window whose sleeps end on the system's timer tick (1 ms while the download asks for the
// finer timer) and whose short waits spin their last millisecond on the performance counter,
// as the window's waits do.
#ifndef LUMO_TESTS_SUPPORT_DOWNLOAD_MODEL_H_
#define LUMO_TESTS_SUPPORT_DOWNLOAD_MODEL_H_

namespace download_model {

struct Adapter {
  const char* name;
  double latency_ms;         // from the reply's last byte on the line to the program
  double latency_spread_ms;  // the latency varies by up to this much more (a latency timer)
};
inline constexpr Adapter kCh340{"CH340/CP210x-type adapter", 1.3, 0.0};
inline constexpr Adapter kFtdi{"FTDI-type adapter (16 ms latency timer)", 0.0, 16.0};

// Windows' default tick, and the tick with the timer resolution raised to 1 ms.
inline constexpr double kDefaultTickMs = 15.625;

struct Result {
  bool succeeded = false;
  double block_phase_s = 0;  // the first block's write to the options' reply
  double line_floor_s = 0;   // the bytes of the block phase at 115200 baud, 11 bits each
};

// The download of an image of that many bytes. tick_ms is the system tick that the sleeps
// round up to while the finer timer is not asked for (0: sleeps are always exact); with
// honour_fine the tick is 1 ms while the download asks for the finer timer.
Result Run(long image_bytes, const Adapter& adapter, double tick_ms, bool honour_fine);

}  // namespace download_model

#endif  // LUMO_TESTS_SUPPORT_DOWNLOAD_MODEL_H_
