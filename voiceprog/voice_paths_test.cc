#include "voiceprog/voice_paths.h"

#include <gtest/gtest.h>

using namespace voiceprog;

namespace {

TEST(VoicePaths, FromTheToolFolder) {
  const VoicePaths p = VoicePathsFor("C:\\Tools\\");
  const std::string out =
      "C:\\Tools\\asr-mcu\\ASR_MCU_SDK\\projects\\sample_gpio\\project_file\\eclipse\\pr_output";
  EXPECT_EQ(p.user_program, "C:\\Tools\\asr-mcu\\main.c");
  EXPECT_EQ(p.object, out + "\\src\\main.o");
  EXPECT_EQ(p.elf, out + "\\sample_asr.elf");
  EXPECT_EQ(p.image, "C:\\Tools\\asr-mcu\\user_code\\user.bin");
  EXPECT_EQ(p.build_folder, out + "\\");
  EXPECT_EQ(p.toolchain, "C:\\Tools\\lumo-asr\\RISCV-GCC\\bin");
}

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
