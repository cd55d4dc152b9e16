#include "console/run_plan.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "console/console_texts.h"
#include "core/build_steps.h"
#include "core/ending_table.h"
#include "core/startup.h"
#include "platform/host.h"
#include "platform/run_log.h"

namespace console {

namespace {

using Span = std::pair<size_t, size_t>;

bool Holds(const RunValues& values, const std::string& word) {
  return std::find(values.words.begin(), values.words.end(), word) != values.words.end();
}

// The end of the braces that open at text[open], nested ones skipped.
size_t Closing(const std::string& text, size_t open) {
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}' && --depth == 0) return i;
  }
  return text.size();
}

// Expands the template onto line; the spans of folder values with a blank go to blanked.
void Expand(const std::string& text, const RunValues& values, std::string* line,
            std::vector<Span>* blanked) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') {
      *line += text[i];
      continue;
    }
    const size_t close = Closing(text, i);
    const std::string inner = text.substr(i + 1, close - i - 1);
    i = close;
    const size_t question = inner.find('?');
    if (question != std::string::npos) {
      const std::string choices = inner.substr(question + 1);
      const size_t bar = choices.find('|');
      const bool held = Holds(values, inner.substr(0, question));
      const std::string chosen =
          held ? choices.substr(0, bar) : (bar == std::string::npos ? "" : choices.substr(bar + 1));
      Expand(chosen, values, line, blanked);
      continue;
    }
    const std::string& value = inner == "T"   ? values.tool_folder
                               : inner == "D" ? values.desktop_folder
                                              : values.user_program;
    // A value with a blank, a tab or a quote must be quoted, or it would split its argument
    // or end a quote (a folder "a b", or HOME='/x" --extra "y').
    if (inner != "P" && value.find_first_of(" \t\"") != std::string::npos)
      blanked->emplace_back(line->size(), line->size() + value.size());
    *line += value;
  }
}

// Quotes text as one argument by the Windows rules (those of the C runtime that splits it): a
// quote in it escaped, the backslashes before it doubled, and those that end it doubled, so
// that the closing quote stays a quote. The program name takes no escapes (the system finds
// the program by it up to the closing quote): it is only put in quotes.
std::string Quoted(const std::string& argument, bool program_name) {
  if (program_name) return '"' + argument + '"';
  std::string quoted = "\"";
  size_t slashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    quoted.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
    slashes = 0;
    quoted += c;
  }
  quoted.append(slashes * 2, '\\');
  return quoted + '"';
}

}  // namespace

std::string PathOf(const std::string& path, const RunValues& values) {
  std::string line;
  std::vector<Span> blanked;
  Expand(path, values, &line, &blanked);
  return line;
}

std::string JoinCommand(const std::string& command, const RunValues& values) {
  std::string line;
  std::vector<Span> blanked;
  Expand(command, values, &line, &blanked);
  if (blanked.empty()) return line;

  // Each such value widened to the argument around it, up to the blanks that bound it.
  std::vector<Span> arguments;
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
    quoted += Quoted(line.substr(begin, end - begin), begin == 0);
    done = end;
  }
  quoted.append(line, done, std::string::npos);
  return quoted;
}

std::string WorkTitle(const ConsoleTool& tool, const char* step) {
  return std::string(tool.name) + ": " + step;
}

BuildResult RunBuild(const ConsoleTool& tool, StepRunner* runner) {
  BuildResult result;
  RunValues& values = result.values;
  values.tool_folder = host::ToolFolder();
  if (tool.uses_desktop) values.desktop_folder = host::DesktopFolder();
  values.user_program = tool.profile->user_program;
  // One run at a time, and a folder the build cannot work from, are said before anything is
  // touched.
  result.ending = TakeRunLock(values.tool_folder, &result.run_lock);
  if (result.ending.ok())
    result.ending = CheckToolFolder(values.tool_folder, kConsoleLongestPath, "");
  if (!result.ending.ok()) return result;

  // A word counts when it occurs after the very first character of the program.
  PreparedProgram prepared;
  const ending::Ending preparation =
      PrepareForBuild(*tool.profile, values.tool_folder + values.user_program, &prepared);
  for (size_t i = 0; i < prepared.feature_positions.size(); ++i)
    if (prepared.feature_positions[i] > 0) values.words.push_back(tool.profile->feature_words[i]);

  runner->Begin();
  for (const std::string& stale : tool.stale_outputs) host::RemoveFile(PathOf(stale, values));
  result.ending = preparation;
  if (!result.ending.ok()) return result;
  if (tool.uses_desktop && !host::FitsCodePage(host::Folder::kDesktop)) {
    result.ending = ending::WithPath(ending::What::kDesktopNotInCodePage, values.desktop_folder);
    return result;
  }
  if (tool.uses_desktop && !host::FolderExists(values.desktop_folder)) {
    // In the system's own encoding.
    result.ending = ending::WithPath(ending::What::kNoDesktop, values.desktop_folder);
    return result;
  }

  using ending::Step;
  const char* const titles[] = {kTitleCompiling, kTitleLinking, tool.converting};
  result.ending =
      build::RunSteps(runner,
                      {{Step::kCompile, JoinCommand(tool.compile, values), kCompileLimitMs, "",
                        false, build::kReportCapacity},
                       {Step::kLink, JoinCommand(tool.link, values), kLinkLimitMs,
                        PathOf(tool.linked_image, values), true, build::kReportCapacity},
                       {Step::kConvert, JoinCommand(tool.convert, values), kConvertLimitMs,
                        PathOf(tool.image, values), true, build::kReportCapacity}},
                      {[&](size_t step) { host::SetWorkTitle(WorkTitle(tool, titles[step])); },
                       host::WorkInterrupted, nullptr});
  if (!result.ending.ok()) {
    const std::string program = tool.profile->user_program;
    result.ending = ending::Diagnosed(result.ending, Toolchain::kGcc,
                                      program.substr(program.find_last_of('\\') + 1));
    return result;
  }
  // An empty image (a full disk) is no image: never copied, shown or handed on, and gone, so
  // that an ISP program of an earlier run that still waits for its key cannot flash it.
  const std::string image = PathOf(tool.image, values);
  if (host::FileSize(image) == 0) {
    host::RemoveFile(image);
    result.ending = ending::WithPath(ending::What::kImageIncomplete, host::NativePath(image));
    result.ending.step = ending::Step::kConvert;
    result.ending.program = ProgramName(JoinCommand(tool.convert, values));
    runlog::Note("  the image " + host::ConsoleToUtf8(result.ending.path) + " is empty");
    return result;
  }
  for (const std::string& file : tool.intermediates) host::RemoveFile(PathOf(file, values));
  return result;
}

}  // namespace console
