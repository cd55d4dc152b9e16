// lumoprep PROFILE FILE: prepares a user program the way the tool of that board family does
// (UTF-8 to GBK, marker calls rewritten, glyph arrays inserted) with the font files of the
// current folder, and prints the feature-word positions, one "word position" line each.
#include <cstdio>
#include <cstring>

#include "core/info_request.h"
#include "core/prepare.h"

namespace {

constexpr char kUsage[] =
    "usage: lumoprep stc8|voice|ch32v103|ch57x FILE\n"
    "Prepares the user program FILE as the tool of that board family does (UTF-8 to GBK, the\n"
    "marker calls rewritten, the glyph arrays of the font files in the current folder\n"
    "inserted) and prints the feature-word positions; it builds nothing.";

int Usage() {
  std::fprintf(stderr, "usage: lumoprep stc8|voice|ch32v103|ch57x FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (info::Answered("lumoprep", kUsage)) return 0;
  if (argc != 3) return Usage();
  const TargetProfile* profile = nullptr;
  for (const TargetProfile* p : kTargetProfiles)
    if (std::strcmp(argv[1], p->name) == 0) profile = p;
  if (!profile) return Usage();

  const PreparedProgram prepared = PrepareUserProgram(*profile, argv[2]);
  if (!prepared.read) {
    std::fprintf(stderr, "lumoprep: cannot read %s\n", argv[2]);
    return 1;
  }
  if (!prepared.written) {
    std::fprintf(stderr, "lumoprep: cannot write %s\n", argv[2]);
    return 1;
  }
  if (prepared.too_large) {
    std::fprintf(stderr, "lumoprep: %s grew past %zu bytes; rewriting stopped\n", argv[2],
                 kLargestPreparedProgram);
    return 1;
  }
  for (size_t i = 0; i < profile->feature_words.size(); ++i) {
    if (profile->feature_words[i])
      std::printf("%s %d\n", profile->feature_words[i], prepared.feature_positions[i]);
  }
  return 0;
}
