// lumoprep PROFILE FILE: prepares a user program the way the tool of that board family does
// (UTF-8 to GBK, marker calls rewritten, glyph arrays inserted) with the font files of the
// current folder, and prints the feature-word positions, one "word position" line each.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/formatted.h"
#include "core/info_request.h"
#include "core/prepare.h"
#include "platform/host.h"
#include "platform/run_log.h"

namespace {

constexpr char kUsage[] =
    "usage: lumoprep stc8|voice|ch32v103|ch57x FILE\n"
    "Prepares the user program FILE as the tool of that board family does (UTF-8 to GBK, the\n"
    "marker calls rewritten, the glyph arrays of the font files in the current folder\n"
    "inserted) and prints the feature-word positions; it builds nothing.";

int Usage() {
  std::fprintf(stderr, "usage: lumoprep stc8|voice|ch32v103|ch57x FILE\n");
  runlog::Note("the arguments are not a profile and a file");
  return 2;
}

// A line on standard error, in the run log as well (in UTF-8: the file is named in the system's
// code page).
int Failure(const char* format, const char* file) {
  const std::string line = Formatted(format, file);
  std::fprintf(stderr, "%s\n", line.c_str());
  runlog::Shown("error", host::ConsoleToUtf8(line));
  return 1;
}

int Prepare(int argc, char** argv) {
  if (argc != 3) return Usage();
  const TargetProfile* profile = nullptr;
  for (const TargetProfile* p : kTargetProfiles)
    if (std::strcmp(argv[1], p->name) == 0) profile = p;
  if (!profile) return Usage();

  const PreparedProgram prepared = PrepareUserProgram(*profile, argv[2]);
  if (prepared.not_a_file) return Failure("lumoprep: %s is no regular file", argv[2]);
  if (prepared.file_too_large) {
    const std::string format =
        "lumoprep: %s is larger than " + std::to_string(kLargestUserProgram) + " bytes";
    return Failure(format.c_str(), argv[2]);
  }
  if (!prepared.read) return Failure("lumoprep: cannot read %s", argv[2]);
  // A preparation stopped on its way leaves the file as it was.
  if (!prepared.missing_font.empty()) {
    const std::string format =
        "lumoprep: cannot read the font file " + prepared.missing_font + "; %s is not prepared";
    return Failure(format.c_str(), argv[2]);
  }
  if (prepared.too_large) {
    const std::string format = "lumoprep: %s grew past " + std::to_string(kLargestPreparedProgram) +
                               " bytes; it is not prepared";
    return Failure(format.c_str(), argv[2]);
  }
  if (!prepared.written) return Failure("lumoprep: cannot write %s", argv[2]);
  for (size_t i = 0; i < profile->feature_words.size(); ++i) {
    if (profile->feature_words[i]) {
      const std::string line = std::string(profile->feature_words[i]) + " " +
                               std::to_string(prepared.feature_positions[i]);
      std::printf("%s\n", line.c_str());
      runlog::Shown("output", line);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  host::BeginTool();
  if (info::Answered("lumoprep", kUsage)) return 0;
  runlog::Begin("lumoprep");
  return runlog::End(Prepare(argc, argv));
}
