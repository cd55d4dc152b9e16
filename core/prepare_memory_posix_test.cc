// The preparation within bounded memory, in a child under an address-space limit (Linux only:
// setrlimit; and not in the sanitized build, whose shadow memory such a limit breaks).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "core/prepare.h"
#include "tests/support/test_util.h"

namespace {

// Runs the preparation of the program in a child limited to 512 MB of address space; the
// child's exit status: 0 when the outcome was as expected and its peak memory stayed under
// 256 MB, 1 otherwise, and anything else when it died (std::bad_alloc ends it with 134).
int PrepareInAChild(const std::string& program, bool too_large) {
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit limit{512ul << 20, 512ul << 20};
    setrlimit(RLIMIT_AS, &limit);
    try {  // nothing may reach the test framework's handlers in the child
      WriteFile("ch32v103_main.cpp", program);
      const PreparedProgram prepared = PrepareUserProgram(kCh32v103Profile, "ch32v103_main.cpp");
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      const bool small = usage.ru_maxrss < 256 * 1024;  // kilobytes
      _exit(prepared.read && prepared.too_large == too_large && small ? 0 : 1);
    } catch (...) {
      _exit(134);  // as the uncaught std::bad_alloc would end a tool
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(PrepareMemory, ALongMarkerStringIsRefusedBeforeItsArrayIsBuilt) {
#ifdef LUMO_SANITIZED
  GTEST_SKIP() << "an address-space limit breaks the sanitizers' shadow memory";
#endif
  ScratchFolder scratch;
  const std::string header = "#include \"CH32V103.h\"\nint main() {\n";
  std::string hanzi;
  for (int i = 0; i < 240000; ++i) hanzi += u8"你";
  // One 240,000-character string at 32 px: a 150 MB array, refused as too large.
  EXPECT_EQ(
      PrepareInAChild(
          header + "  draw_hanzi_32(\"" + hanzi + "\");\n}\n" + std::string(300000, ' '), true),
      0);
  // 100,000 characters at 16 px: 16 MB of array, prepared within the bound.
  EXPECT_EQ(
      PrepareInAChild(header + "  draw_hanzi_16(\"" + hanzi.substr(0, 300000) + "\");\n}\n", false),
      0);
}

}  // namespace
