// The run plan of the console build tools: prepare the user program, compile, link and
// convert with the RISC-V toolchain, each step judged by its child's end and its output file.
// The three tools differ only in the data of a ConsoleTool.
#ifndef LUMO_CONSOLE_RUN_PLAN_H_
#define LUMO_CONSOLE_RUN_PLAN_H_

#include <array>
#include <cstddef>
#include <string>

#include "core/prepare.h"
#include "core/step_runner.h"

// The folder a piece of a path or a command line begins with.
enum class Root { kNone, kTool, kDesktop };

// When a piece belongs to its command line: always, or by a feature word of the profile
// being present or absent.
enum class When { kAlways, kWord0, kNoWord0, kWord1, kNoWord1 };

// One piece: the root folder's value, then the folder text, then the text. Pieces are joined
// with nothing between them; every blank of a command line comes from the pieces.
struct Piece {
  Root root;
  const char* folder;
  const char* text;
  When when = When::kAlways;
};

struct Pieces {
  const Piece* begin;
  const Piece* end;
};
template <size_t N>
constexpr Pieces PiecesOf(const Piece (&pieces)[N]) {
  return {pieces, pieces + N};
}
template <size_t N>
constexpr Pieces PiecesOf(const std::array<Piece, N>& pieces) {
  return {pieces.data(), pieces.data() + N};
}

// The values of the roots and the feature words of one run.
struct RunValues {
  std::string tool_folder;
  std::string desktop_folder;
  bool word[2] = {false, false};
};

// The pieces that apply, joined. An argument that holds a root folder with a blank in it is
// quoted as a whole (a program path as well, which CreateProcess would otherwise cut at the
// first blank); without such a folder the line is exactly the pieces.
std::string JoinCommand(Pieces pieces, const RunValues& values);

// A path: the piece's root, folder and text, never quoted.
std::string PathOf(const Piece& piece, const RunValues& values);

struct ConsoleTool {
  const TargetProfile* profile;
  Piece user_program;
  bool uses_desktop;
  Pieces compile;
  Pieces link;
  Pieces convert;
  Piece linked_image;    // what the link step leaves
  Piece image;           // what the convert step leaves
  Pieces stale_outputs;  // deleted before the steps, so an old file never passes a check
  Pieces intermediates;  // deleted after a successful build
};

inline constexpr unsigned long kCompileLimitMs = 15000;
inline constexpr unsigned long kLinkLimitMs = 10000;
inline constexpr unsigned long kConvertLimitMs = 10000;
// Capacity of a failure report: at most 4095 bytes of captured text are shown.
inline constexpr size_t kReportCapacity = 4096;

struct BuildResult {
  bool begun = false;  // the capture could be started and the steps ran
  bool built = false;  // every step ended well and the image exists
  RunValues values;
};

// Resolves the folders, prepares the user program, and runs the steps. The working
// directory must be the tool folder: the relative paths of the pieces resolve there.
BuildResult RunBuild(const ConsoleTool& tool, StepRunner* runner);

#endif  // LUMO_CONSOLE_RUN_PLAN_H_
