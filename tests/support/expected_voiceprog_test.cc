// voiceprog's lines in tests/expected/ are the tool's own.
#include <gtest/gtest.h>

#include "core/port_text.h"
#include "tests/support/expected_lines.h"
#include "voiceprog/voice_paths.h"

using namespace voiceprog;

namespace {

TEST(ExpectedVoiceprog, StepsAreTheToolsCommands) {
  // The entries are compared as read, without Fill, so each blank between the bars counts.
  EXPECT_EQ(expected::Line("voiceprog", "compile"), kCompileCommand);
  EXPECT_EQ(expected::Line("voiceprog", "link"), kLinkCommand);
  EXPECT_EQ(expected::Line("voiceprog", "image"), kImageCommand);
}

TEST(ExpectedVoiceprog, HandOffsAreTheTools) {
  EXPECT_EQ(expected::Line("voiceprog", "batch"), kBatchFile);
  // The ports run from one digit to five, so padding or a fixed width on either side would show as
  // a difference.
  for (int port : {0, 3, 12, 123, 65535}) {
    SCOPED_TRACE(port);
    EXPECT_EQ(
        expected::Fill(expected::Line("voiceprog", "download"), {{"{N}", std::to_string(port)}}),
        DownloadParameters(PortName(port)));
  }
}

}  // namespace
