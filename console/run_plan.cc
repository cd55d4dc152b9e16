#include "console/run_plan.h"

#include <utility>
#include <vector>

#include "platform/host.h"

namespace {

const std::string& RootValue(Root root, const RunValues& values) {
  static const std::string none;
  switch (root) {
    case Root::kTool:
      return values.tool_folder;
    case Root::kDesktop:
      return values.desktop_folder;
    case Root::kNone:
      break;
  }
  return none;
}

bool Applies(When when, const RunValues& values) {
  switch (when) {
    case When::kAlways:
      return true;
    case When::kWord0:
      return values.word[0];
    case When::kNoWord0:
      return !values.word[0];
    case When::kWord1:
      return values.word[1];
    case When::kNoWord1:
      return !values.word[1];
  }
  return false;
}

// Quotes text as one argument by the Windows rules: backslashes that end it are doubled, so
// that the closing quote stays a quote.
std::string Quoted(const std::string& argument) {
  size_t trailing = 0;
  while (trailing < argument.size() && argument[argument.size() - 1 - trailing] == '\\') ++trailing;
  return '"' + argument + std::string(trailing, '\\') + '"';
}

}  // namespace

std::string PathOf(const Piece& piece, const RunValues& values) {
  return RootValue(piece.root, values) + piece.folder + piece.text;
}

std::string JoinCommand(Pieces pieces, const RunValues& values) {
  std::string line;
  std::vector<std::pair<size_t, size_t>> blanked;  // root values with a blank, as spans
  for (const Piece* p = pieces.begin; p != pieces.end; ++p) {
    if (!Applies(p->when, values)) continue;
    const std::string& root = RootValue(p->root, values);
    if (root.find(' ') != std::string::npos)
      blanked.emplace_back(line.size(), line.size() + root.size());
    line += root;
    line += p->folder;
    line += p->text;
  }
  if (blanked.empty()) return line;

  // Each such value widened to the argument around it, up to the blanks that bound it.
  std::vector<std::pair<size_t, size_t>> arguments;
  for (auto [begin, end] : blanked) {
    while (begin > 0 && line[begin - 1] != ' ') --begin;
    while (end < line.size() && line[end] != ' ') ++end;
    if (!arguments.empty() && begin <= arguments.back().second) {
      arguments.back().second = end;
    } else {
      arguments.emplace_back(begin, end);
    }
  }
  std::string quoted;
  size_t done = 0;
  for (const auto& [begin, end] : arguments) {
    quoted.append(line, done, begin - done);
    quoted += Quoted(line.substr(begin, end - begin));
    done = end;
  }
  quoted.append(line, done, std::string::npos);
  return quoted;
}

BuildResult RunBuild(const ConsoleTool& tool, StepRunner* runner) {
  BuildResult result;
  RunValues& values = result.values;
  values.tool_folder = host::ToolFolder();
  if (tool.uses_desktop) values.desktop_folder = host::DesktopFolder();

  // A word counts when it occurs after the very first character of the program.
  const PreparedProgram prepared =
      PrepareUserProgram(*tool.profile, PathOf(tool.user_program, values));
  for (int i = 0; i < 2; ++i) values.word[i] = prepared.feature_positions[i] > 0;

  if (!runner->Begin()) return result;
  result.begun = true;

  for (const Piece* p = tool.stale_outputs.begin; p != tool.stale_outputs.end; ++p)
    host::RemoveFile(PathOf(*p, values));
  if (MustNotBuild(prepared)) {
    runner->ReportProblem(host::ConsoleText(NotPreparedText(*tool.profile, prepared)));
    return result;
  }

  // The link step runs after a failed compile as well: its complaint follows the compiler's
  // in the report. A step whose program failed has failed whatever file it left.
  const StepOutcome compile = runner->Run(JoinCommand(tool.compile, values), kCompileLimitMs);
  const std::string link_line = JoinCommand(tool.link, values);
  const StepOutcome link = runner->Run(link_line, kLinkLimitMs);
  if (compile.Failed() || link.Failed()) return result;
  const std::string linked = PathOf(tool.linked_image, values);
  if (!host::FileExists(linked)) {
    runner->OutputMissing(link_line, linked);
    return result;
  }

  if (!runner->RunAndCheck(JoinCommand(tool.convert, values), kConvertLimitMs,
                           PathOf(tool.image, values)))
    return result;

  for (const Piece* p = tool.intermediates.begin; p != tool.intermediates.end; ++p)
    host::RemoveFile(PathOf(*p, values));
  result.built = true;
  return result;
}
