// A command line that starts the step child (tests/support/step_child.cc) with its commands,
// named as the tools name their programs: with backslashes and ".exe". On Linux the platform
// layer turns the backslashes into slashes and finds the program without the ending. The test
// target says where the child is (lumo_uses_step_child in the root CMakeLists.txt).
#ifndef LUMO_TESTS_SUPPORT_STEP_CHILD_COMMAND_H_
#define LUMO_TESTS_SUPPORT_STEP_CHILD_COMMAND_H_

#include <string>

inline std::string StepChildCommand(const std::string& commands) {
  std::string path = std::string(STEP_CHILD_DRIVE) + STEP_CHILD_PATH + ".exe";
  for (char& c : path)
    if (c == '/') c = '\\';
  return "\"" + path + "\" " + commands;
}

#endif  // LUMO_TESTS_SUPPORT_STEP_CHILD_COMMAND_H_
