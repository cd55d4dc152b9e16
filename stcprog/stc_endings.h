// stcprog's table of endings: what the pupil sees for each way a run can end, and the one
// place that shows an ending on the window and records it in the run log.
#ifndef LUMO_STCPROG_STC_ENDINGS_H_
#define LUMO_STCPROG_STC_ENDINGS_H_

#include "base/ending.h"
#include "core/ending_table.h"
#include "platform/serial.h"
#include "stcprog/download.h"

namespace stcprog {

// The ending rendered by stcprog's table, the serial ports of this PC after the port
// messages (from the line, so that tests can give their own).
ending::Shown ShownFor(const ending::Ending& e, const SerialLine& line);

// Records the ending in the run log and shows it: the status line, the message (modal), the
// status line after it.
void Present(const ending::Ending& e, const SerialLine& line, DownloadWindow* window);

}  // namespace stcprog

#endif  // LUMO_STCPROG_STC_ENDINGS_H_
