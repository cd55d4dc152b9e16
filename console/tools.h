// The three console build tools as data for the run plan.
#ifndef LUMO_CONSOLE_TOOLS_H_
#define LUMO_CONSOLE_TOOLS_H_

#include "console/run_plan.h"

namespace console {

extern const ConsoleTool kCh32HexTool;    // CH32V103, Intel HEX on the desktop
extern const ConsoleTool kCh32DriveTool;  // CH32V103, raw image for the board's drive
extern const ConsoleTool kCh57BuildTool;  // CH57x, raw image for the ISP program

// ch32drive: the image that every removable drive receives, filled up to this size.
inline constexpr long kDriveImageMinimum = 4297;
// ch57build: the ISP program, started from the tool folder once the image is built.
inline constexpr char kIspProgram[] = "ch57x\\ch573_isp.exe";

}  // namespace console

#endif  // LUMO_CONSOLE_TOOLS_H_
