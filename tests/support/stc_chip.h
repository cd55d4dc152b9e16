// Canned answers for the tests and fuzz targets that play the chip inside the test program
// (stcprog/download_test.cc, tests/fuzz/download_fuzz.cc, download_model.cc,
// platform/serial_win32_test.cc): to a sync byte an announcement, to a request a reply that
// repeats the command (17 bytes for the erase, 16 for the baud confirmation, 8 for the others:
// exactly what the download reads of each). They test the download's reading of the replies
// (their lengths, the bytes it looks at, what comes late, short or not at all, which those
// tests script around these answers), not the bytes of the replies: the fill is not the
// chip's and there is no checksum, since the download checks none.
//
// This is not sim/chip.*, the bootloader model of the board simulator, which tests the other
// side: it checks every request the tool sends (frame, checksum, payload, order, the flash
// written) over a real line and answers with the chip's own frames at the line's speed, for
// the end-to-end tests and the benchmark. The replies here are shorter than those frames
// (the end mark that the download purges unread is left out), so that the modelled timing
// and the scripted reads count only the bytes that the download reads.
#ifndef LUMO_TESTS_SUPPORT_STC_CHIP_H_
#define LUMO_TESTS_SUPPORT_STC_CHIP_H_

#include <cstddef>
#include <vector>

namespace stc_chip {

inline constexpr unsigned char kSync = 0x7F;
inline constexpr size_t kAnnouncementSize = 60;

// The bytes the chip sends after a sync byte: 0x46, then the rest of its announcement.
inline std::vector<unsigned char> Announcement() {
  std::vector<unsigned char> bytes(kAnnouncementSize, 0x11);
  bytes[0] = 0x46;
  return bytes;
}

// The request's command byte, or -1 when the bytes are too short to be a request frame.
inline int CommandOf(const std::vector<unsigned char>& request) {
  return request.size() < 8 ? -1 : request[5];
}

// The reply frame to a request with this command.
inline std::vector<unsigned char> Reply(unsigned char command) {
  std::vector<unsigned char> reply = {0x46, 0xB9, 0x68, 0x00, 0x0A, command};
  reply.resize(command == 0x03 ? 17 : command == 0x05 ? 16 : 8, 0x01);
  return reply;
}

}  // namespace stc_chip

#endif  // LUMO_TESTS_SUPPORT_STC_CHIP_H_
