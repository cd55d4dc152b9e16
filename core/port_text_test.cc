#include "core/port_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/command_line.h"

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
    const PortArgument port = PortFromCommandLine(c.line);
    EXPECT_EQ(port.number, c.port);
    EXPECT_EQ(port.text, c.text);
  }
}

TEST(JoinCommandLine, SplitGivesTheArgumentsBack) {
  const std::vector<std::vector<std::string>> cases = {
      {"/opt/tools/stcprog", "COM3"},
      {"/opt/My Tools/stcprog", "COM3", "two words", ""},
      {"prog", "a\"b", "tail\\", "back\\\\\"slash", "\t"},
  };
  for (const auto& args : cases) EXPECT_EQ(SplitCommandLine(JoinCommandLine(args)), args);
}

}  // namespace
