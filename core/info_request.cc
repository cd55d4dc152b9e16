/*
 * Turns the process's command line into a request and, unless that is kNone, shows the matching
 * text through the host and tells the caller so.
 */
#include "core/info_request.h"

#include <vector>

#include "base/command_line.h"
#include "lumo_version.h"
#include "platform/host.h"

namespace info {

Request RequestOf(const std::string& command_line) {
  const std::vector<std::string> args = SplitCommandLine(command_line);
  // An empty line or a bare program name leaves no args[1] to read.
  if (args.size() < 2) return Request::kNone;
  if (args[1] == "--help") return Request::kHelp;
  if (args[1] == "--version") return Request::kVersion;
  return Request::kNone;
}

std::string Answer(Request request, const std::string& program, const std::string& usage) {
  if (request == Request::kVersion) return program + " " + LUMO_VERSION_TEXT;
  return usage;
}

bool Answered(const char* program, const char* usage) {
  const Request request = RequestOf(host::CommandLine());
  if (request == Request::kNone) return false;
  host::ShowInfo(program, Answer(request, program, usage));
  return true;
}

}  // namespace info
