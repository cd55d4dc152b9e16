#include "core/port_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/command_line.h"

namespace {

TEST(PortFromCommandLine, DigitsAfterTheFirstMOfTheArguments) {
  const struct {
    const char* line;
    int port;
    const char* text;
  } cases[] = {
      {R"(C:\Tools\stcprog.exe COM3)", 3, "3"},
      {R"(C:\Tools\stcprog.exe COM12)", 12, "12"},
      {R"(C:\Tools\stcprog.exe COM123)", 123, "123"},
      {R"("C:\My Tools\stcprog.exe" COM7)", 7, "7"},  // the M of the folder is not looked at
      {R"(C:\MyTools\stcprog.exe COM4)", 4, "4"},     // nor unquoted
      {R"("C:\Program Files\LumoBlock\stcprog.exe" COM5)", 5, "5"},
      {R"(C:\Tools\stcprog.exe COM)", 0, ""},  // no digit: no port
      {R"(C:\Tools\stcprog.exe COMx3)", 0, "x3"},
      {R"(C:\Tools\stcprog.exe)", 0, ""},       // no argument
      {R"(C:\Tools\stcprog.exe com3)", 0, ""},  // upper case only
      {R"(C:\Tools\stcprog.exe COM3 -f x.bin)", 3, "3 -f x.bin"},
      {R"(C:\Tools\stcprog.exe COM99999)", 0, "99999"},  // no such port
      {R"(C:\Tools\stcprog.exe COM0009)", 9, "0009"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const PortArgument port = PortFromCommandLine(c.line, "stcprog.exe");
    EXPECT_EQ(port.number, c.port);
    EXPECT_EQ(port.text, c.text);
  }
}

// The first word is the program's name only when it names this program: a host may start the
// tool with the program apart and the port as the whole command line.
TEST(PortFromCommandLine, TheFirstWordCountsAsTheNameOnlyWhenItIsThisProgram) {
  const struct {
    const char* line;
    const char* program;  // the running program's file name
    int port;
  } cases[] = {
      {"COM3", "stcprog.exe", 3},
      {"  COM12", "stcprog.exe", 12},
      {"COM3", "stcprog", 3},
      {R"(C:\Tools\STCPROG.EXE COM4)", "stcprog.exe", 4},  // any case
      {"stcprog COM5", "stcprog.exe", 5},                  // without ".exe"
      {"stcprog.exe COM6", "stcprog", 6},                  // the Linux program's name
      {R"("C:\My Music\stcprog.exe" COM7)", "stcprog.exe", 7},
      {"/opt/My Music/voiceprog COM8", "voiceprog", 0},  // unquoted: "/opt/My" is no name
      {R"(C:\Music\other.exe COM9)", "stcprog.exe", 0},  // another program: its M counts
      {"MCOM2", "stcprog.exe", 0},
      {"", "stcprog.exe", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " / " + c.program);
    EXPECT_EQ(PortFromCommandLine(c.line, c.program).number, c.port);
  }
}

TEST(JoinCommandLine, SplitGivesTheArgumentsBack) {
  std::string every = "\t ";
  for (char c = 0x21; c < 0x7F; ++c) every += c;
  const std::vector<std::vector<std::string>> cases = {
      {"/opt/tools/stcprog", "COM3"},
      {"/opt/My Tools/stcprog", "COM3", "two words", ""},
      {"prog", "a\"b", "tail\\", "back\\\\\"slash", "\t"},
      {"prog", every, every + "\\", "\"" + every + "\""},
  };
  for (const auto& args : cases) EXPECT_EQ(SplitCommandLine(JoinCommandLine(args)), args);
}

}  // namespace
