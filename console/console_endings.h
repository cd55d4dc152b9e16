// The console tools' table of endings: what the console shows for each way a run can end.
// The three tools share one run plan and so one table; the rows of a tool's own delivery
// (the drives, the ISP program) name endings that only that tool has.
#ifndef LUMO_CONSOLE_CONSOLE_ENDINGS_H_
#define LUMO_CONSOLE_CONSOLE_ENDINGS_H_

#include "base/ending.h"
#include "core/ending_table.h"

namespace console {

// The ending rendered by the table.
ending::Shown ShownFor(const ending::Ending& e);

// Records the ending in the run log and writes its line to the console, if it has one.
void Present(const ending::Ending& e);

}  // namespace console

#endif  // LUMO_CONSOLE_CONSOLE_ENDINGS_H_
