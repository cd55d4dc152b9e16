#include "voiceprog/voice_paths.h"

#include <gtest/gtest.h>

using namespace voiceprog;

namespace {

// The run's paths from the tool folder are not restated here: the end-to-end runs of
// voiceprog find each of them (tests/e2e/voiceprog_test.cc: the prepared asr-mcu\main.c, the
// steps' outputs src\main.o, sample_asr.elf and user_code\user.bin named when missing, the
// build folder as the steps' current folder, the toolchain folder on their search path).

TEST(ExtendedSearchPath, NoEmptyEntryAtTheSeam) {
  const struct {
    const char* value;
    char separator;
    const char* extended;
  } cases[] = {
      {"C:\\Windows;C:\\bin", ';', "C:\\Windows;C:\\bin;T;"},
      {"C:\\Windows;;", ';', "C:\\Windows;T;"},
      {"", ';', ";T;"},  // unset reads as empty
      {"/usr/bin:/bin::", ':', "/usr/bin:/bin:T"},
      {"", ':', "T"},  // an empty entry would be the current folder
      {":::", ':', "T"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExtendedSearchPath(c.value, "T", c.separator), c.extended) << c.value;
}

}  // namespace
