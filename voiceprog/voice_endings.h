// voiceprog's table of endings: what the pupil sees for each way a run can end.
#ifndef LUMO_VOICEPROG_VOICE_ENDINGS_H_
#define LUMO_VOICEPROG_VOICE_ENDINGS_H_

#include "base/ending.h"
#include "core/ending_table.h"
#include "platform/serial.h"

namespace voiceprog {

// The ending rendered by voiceprog's table, the serial ports of this PC after the port
// messages (from the line, so that tests can give their own).
ending::Shown ShownFor(const ending::Ending& e, const SerialLine& line);

}  // namespace voiceprog

#endif  // LUMO_VOICEPROG_VOICE_ENDINGS_H_
