/*
 * Checks Diagnose and LeadLine by feeding them compiler and linker output and comparing the stage,
 * line and hint that come back. One table pairs recorded outputs from a fixture folder with what
 * they must give, and a second test walks that folder so that no recording goes unused. Further
 * tests run texts written in place, for odd layouts and near misses, and push sizes past the
 * header's limits. The last two pin the lead line's wording and keep one word out of the failure
 * texts. No test changes anything another one reads, so they may run in any order.
 */
#include "core/diagnosis.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/texts.h"
#include "tests/support/test_util.h"

namespace {

namespace fs = std::filesystem;

// The hints as the pupil must read them, written out here (GBK, as the build stores plain
// literals) rather than taken from texts.h, so that a hole filled wrongly shows.
constexpr char kWaitTimeUndeclared[] = "wait_time 还没有定义：先定义它，或检查名字有没有写错。";
// Shared by a missing semicolon and a missing brace. A compiler notices either at the next token,
// which may stand a line further down, so the hint sends the pupil to the reported line and to the
// one before it.
constexpr char kSemicolon[] = "可能少了分号“;”或括号“}”，请检查这一行和上一行。";
constexpr char kTooLarge[] = "程序太大，板子存不下：少显示一些汉字，或去掉不用的部分";
// One text for each kind of data memory: the sdcc-ram and sdcc-xram rows and GCC's `RAM' region
// expect it, while a region of another name, such as `ILM', expects no hint.
constexpr char kRamTooSmall[] = "变量太大，板子的内存放不下：把大数组改小，或少用一些变量。";
// Two holes, the pupil's name first and the compiler's suggestion second; with both written out, a
// hint that swaps them fails the comparison.
constexpr char kDealyDidYouMean[] = "没有叫 dealy 的函数，是不是 delay？";

// Short names keep a table row readable; a row uses them twice, for the step that failed and for
// the stage expected back.
constexpr Stage kC = Stage::kCompile;
constexpr Stage kL = Stage::kLink;

// One row: the first four fields say what goes into Diagnose, the last three what must come out.
// Rows are filled by position, so the two Stage fields can be swapped without the compiler
// noticing.
struct RecordedCase {
  const char* fixture;  // tests/support/diagnosis/<fixture>.txt, README.md there says how made
  Toolchain toolchain;
  // The stage of the step that failed, as a caller would pass it. The SDCC rows pass kC even where
  // a linker message must turn the answer into kL, as in sdcc-undefined.
  Stage step_stage;
  const char* program_file;
  Stage stage;
  // 0 where no line may be given: for link errors, for output with warnings alone, and for errors
  // in a board header.
  int line;
  // Compared whole, with "" standing for no hint, so a row also fails when a hint turns up where
  // none is justified.
  const char* hint;
};

// Every recorded output with what it must give. The lines are those of the prepared file:
// stcprog's preparation puts "#define _STC8" first.
const RecordedCase kRecorded[] = {
    // SDCC (stcprog): one step, the messages tell the stage.
    {"sdcc-undeclared", Toolchain::kSdcc, kC, "main.c", kC, 6, kWaitTimeUndeclared},
    {"sdcc-undeclared-windows", Toolchain::kSdcc, kC, "main.c", kC, 6, kWaitTimeUndeclared},
    {"sdcc-semicolon", Toolchain::kSdcc, kC, "main.c", kC, 6, ""},  // a name: no sure hint
    {"sdcc-semicolon-keyword", Toolchain::kSdcc, kC, "main.c", kC, 8, kSemicolon},
    {"sdcc-semicolon-block", Toolchain::kSdcc, kC, "main.c", kC, 11, kSemicolon},
    {"sdcc-brace", Toolchain::kSdcc, kC, "main.c", kC, 10, kSemicolon},
    {"sdcc-brace-end", Toolchain::kSdcc, kC, "main.c", kC, 12, kSemicolon},
    {"sdcc-parenthesis", Toolchain::kSdcc, kC, "main.c", kC, 7, ""},
    // SDCC names no function with a wrong count of arguments, not even an undeclared one.
    {"sdcc-nofunc", Toolchain::kSdcc, kC, "main.c", kC, 6, ""},
    {"sdcc-nofunc-later", Toolchain::kSdcc, kC, "main.c", kC, 5, ""},
    {"sdcc-args", Toolchain::kSdcc, kC, "main.c", kC, 6, ""},
    {"sdcc-nofunc-noargs", Toolchain::kSdcc, kC, "main.c", kL, 0,
     "函数 blinkLed 用到了但没有写出来：请写出这个函数，或检查名字有没有写错。"},
    {"sdcc-twice-var", Toolchain::kSdcc, kC, "main.c", kC, 5,
     "count 定义了两次：删掉一个，或给其中一个换个名字。"},
    {"sdcc-twice-func", Toolchain::kSdcc, kC, "main.c", kC, 6,
     "blink 定义了两次：删掉一个，或给其中一个换个名字。"},
    {"sdcc-twice-board", Toolchain::kSdcc, kC, "main.c", kC, 4,
     "delay 定义了两次：删掉一个，或给其中一个换个名字。"},
    {"sdcc-undefined", Toolchain::kSdcc, kC, "main.c", kL, 0,
     "函数 blink 用到了但没有写出来：请写出这个函数，或检查名字有没有写错。"},
    {"sdcc-no-loop", Toolchain::kSdcc, kC, "main.c", kL, 0,
     "函数 loop 用到了但没有写出来：请写出这个函数，或检查名字有没有写错。"},
    {"sdcc-rom", Toolchain::kSdcc, kC, "main.c", kL, 0, kTooLarge},
    {"sdcc-ram", Toolchain::kSdcc, kC, "main.c", kL, 0, kRamTooSmall},
    {"sdcc-xram", Toolchain::kSdcc, kC, "main.c", kL, 0, kRamTooSmall},
    {"sdcc-board-header", Toolchain::kSdcc, kC, "main.c", kC, 0, ""},  // in STC8HX.h
    {"sdcc-missing-header", Toolchain::kSdcc, kC, "main.c", kC, 3, ""},
    {"sdcc-warning", Toolchain::kSdcc, kC, "main.c", kC, 0, ""},

    // GCC, C++ (ch32hex's main.cpp).
    {"gcc-undeclared", Toolchain::kGcc, kC, "main.cpp", kC, 5, kWaitTimeUndeclared},
    {"gcc-undeclared-utf8", Toolchain::kGcc, kC, "main.cpp", kC, 5, kWaitTimeUndeclared},
    {"gcc-native-undeclared-utf8", Toolchain::kGcc, kC, "main.cpp", kC, 5, kWaitTimeUndeclared},
    {"gcc-undeclared-windows", Toolchain::kGcc, kC, "main.cpp", kC, 5, kWaitTimeUndeclared},
    // A suggestion for a name that is not called: a variable, not a function.
    {"gcc-undeclared-didyoumean", Toolchain::kGcc, kC, "main.cpp", kC, 7,
     "wait_tme 还没有定义：先定义它，或检查名字有没有写错。"},
    {"gcc-semicolon", Toolchain::kGcc, kC, "main.cpp", kC, 4, kSemicolon},
    {"gcc-native-semicolon-utf8", Toolchain::kGcc, kC, "main.cpp", kC, 4, kSemicolon},
    {"gcc-semicolon-block", Toolchain::kGcc, kC, "main.cpp", kC, 7, kSemicolon},
    {"gcc-semicolon-declaration", Toolchain::kGcc, kC, "main.cpp", kC, 5, kSemicolon},
    {"gcc-brace", Toolchain::kGcc, kC, "main.cpp", kC, 7, kSemicolon},
    {"gcc-brace-else", Toolchain::kGcc, kC, "main.cpp", kC, 7, kSemicolon},
    {"gcc-parenthesis", Toolchain::kGcc, kC, "main.cpp", kC, 4, ""},  // one too many
    {"gcc-nofunc-didyoumean", Toolchain::kGcc, kC, "main.cpp", kC, 5, kDealyDidYouMean},
    {"gcc-native-nofunc-didyoumean-utf8", Toolchain::kGcc, kC, "main.cpp", kC, 5, kDealyDidYouMean},
    {"gcc-nofunc", Toolchain::kGcc, kC, "main.cpp", kC, 5,
     "没有叫 blinkLed 的函数，请检查名字有没有写错。"},
    {"gcc-native-nofunc-utf8", Toolchain::kGcc, kC, "main.cpp", kC, 5,
     "没有叫 blinkLed 的函数，请检查名字有没有写错。"},
    {"gcc-args-few", Toolchain::kGcc, kC, "main.cpp", kC, 5,
     "调用 digitalWrite 时给的参数个数不对。"},
    {"gcc-native-args-few-utf8", Toolchain::kGcc, kC, "main.cpp", kC, 5,
     "调用 digitalWrite 时给的参数个数不对。"},
    {"gcc-args-many", Toolchain::kGcc, kC, "main.cpp", kC, 4, "调用 pinMode 时给的参数个数不对。"},
    {"gcc-twice-var", Toolchain::kGcc, kC, "main.cpp", kC, 4,
     "count 定义了两次：删掉一个，或给其中一个换个名字。"},
    {"gcc-native-twice-var-utf8", Toolchain::kGcc, kC, "main.cpp", kC, 4,
     "count 定义了两次：删掉一个，或给其中一个换个名字。"},
    {"gcc-twice-func", Toolchain::kGcc, kC, "main.cpp", kC, 5,
     "blink 定义了两次：删掉一个，或给其中一个换个名字。"},
    {"gcc-native-twice-func-utf8", Toolchain::kGcc, kC, "main.cpp", kC, 5,
     "blink 定义了两次：删掉一个，或给其中一个换个名字。"},
    {"gcc-twice-local", Toolchain::kGcc, kC, "main.cpp", kC, 5,
     "wait_time 定义了两次：删掉一个，或给其中一个换个名字。"},
    {"gcc-board-header", Toolchain::kGcc, kC, "main.cpp", kC, 0, ""},  // in wiring.h
    {"gcc-warning", Toolchain::kGcc, kC, "main.cpp", kC, 0, ""},
    // GCC's own words in Chinese (hand-written: no translation is installed here).
    {"gcc-zh_CN-undeclared", Toolchain::kGcc, kC, "main.cpp", kC, 5, ""},
    {"gcc-zh_CN-undeclared-gbk", Toolchain::kGcc, kC, "main.cpp", kC, 5, ""},
    // ch32hex's link: ld's lines are not the pupil's (see diagnosis.h), so none is given.
    {"gcc-undefined", Toolchain::kGcc, kL, "main.cpp", kL, 0,
     "函数 blink 用到了但没有写出来：请写出这个函数，或检查名字有没有写错。"},
    {"gcc-undefined-member", Toolchain::kGcc, kL, "main.cpp", kL, 0, ""},  // Led::on
    {"gcc-twice-board", Toolchain::kGcc, kL, "main.cpp", kL, 0,
     "delay 定义了两次：删掉一个，或给其中一个换个名字。"},
    {"gcc-rom", Toolchain::kGcc, kL, "main.cpp", kL, 0, kTooLarge},
    {"gcc-rom-zh_CN", Toolchain::kGcc, kL, "main.cpp", kL, 0, kTooLarge},
    {"gcc-rom-apostrophes", Toolchain::kGcc, kL, "main.cpp", kL, 0, kTooLarge},
    {"gcc-ram", Toolchain::kGcc, kL, "main.cpp", kL, 0, kRamTooSmall},
    {"gcc-link-after-failed-compile", Toolchain::kGcc, kL, "main.cpp", kL, 0, ""},

    // GCC, the voice module's main.c: as C through our shim, as C++ as the host's g++ does.
    {"gcc-voice-undeclared", Toolchain::kGcc, kC, "main.c", kC, 5, kWaitTimeUndeclared},
    {"gcc-voice-undeclared-cxx", Toolchain::kGcc, kC, "main.c", kC, 5, kWaitTimeUndeclared},
    {"gcc-voice-nofunc", Toolchain::kGcc, kL, "main.c", kL, 0,
     "函数 dealy 用到了但没有写出来：请写出这个函数，或检查名字有没有写错。"},
    {"gcc-voice-nofunc-cxx", Toolchain::kGcc, kC, "main.c", kC, 5, kDealyDidYouMean},
    {"gcc-voice-ram", Toolchain::kGcc, kL, "main.c", kL, 0, kRamTooSmall},

    // GCC, ch57build's main.c (-std=gnu99).
    {"gcc-ch57-undeclared", Toolchain::kGcc, kC, "main.c", kC, 5, kWaitTimeUndeclared},
    {"gcc-native-ch57-undeclared-utf8", Toolchain::kGcc, kC, "main.c", kC, 5, kWaitTimeUndeclared},
    {"gcc-ch57-undeclared-cxx", Toolchain::kGcc, kC, "main.c", kC, 5, kWaitTimeUndeclared},
    {"gcc-ch57-nofunc", Toolchain::kGcc, kL, "main.c", kL, 0,
     "函数 dealy 用到了但没有写出来：请写出这个函数，或检查名字有没有写错。"},
    {"gcc-ch57-nofunc-cxx", Toolchain::kGcc, kC, "main.c", kC, 5, kDealyDidYouMean},
    {"gcc-ch57-args", Toolchain::kGcc, kC, "main.c", kC, 5,
     "调用 digitalWrite 时给的参数个数不对。"},
    {"gcc-ch57-twice-var", Toolchain::kGcc, kC, "main.c", kC, 4,
     "count 定义了两次：删掉一个，或给其中一个换个名字。"},
    {"gcc-native-ch57-twice-var-utf8", Toolchain::kGcc, kC, "main.c", kC, 4,
     "count 定义了两次：删掉一个，或给其中一个换个名字。"},
    {"gcc-ch57-brace", Toolchain::kGcc, kC, "main.c", kC, 7, kSemicolon},
    {"gcc-ch57-semicolon-declaration", Toolchain::kGcc, kC, "main.c", kC, 5, kSemicolon},
    {"gcc-ch57-rom", Toolchain::kGcc, kL, "main.c", kL, 0, kTooLarge},

    // This machine's ld in a Chinese locale: English where its catalogue has no entry.
    {"ld-zh_CN-undefined", Toolchain::kGcc, kL, "main.c", kL, 0,
     "函数 blink 用到了但没有写出来：请写出这个函数，或检查名字有没有写错。"},
    {"ld-zh_CN-flash", Toolchain::kGcc, kL, "main.c", kL, 0, kTooLarge},
    {"ld-zh_CN-cannot-find", Toolchain::kGcc, kL, "main.c", kL, 0, ""},  // its own Chinese
};

// Reads the recording called name, given without its ending. The folder comes from a macro that
// the build must define; EveryFixtureIsInTheTable walks the same folder, so both tests speak of
// the same recordings.
std::string Fixture(const std::string& name) {
  // The inner parentheses are needed: / binds tighter than +, and a path has no + to take the
  // ending.
  return ReadFile(fs::path(LUMO_DIAGNOSIS_FIXTURES) / (name + ".txt"));
}

// Wrong values are reported row by row and the loop goes on, so one run shows every row that a
// changed pattern has upset.
TEST(Diagnose, RecordedCompilerOutputs) {
  for (const RecordedCase& c : kRecorded) {
    // Puts the fixture's name into a failure message, which would otherwise point only at the
    // lines of this loop.
    SCOPED_TRACE(c.fixture);
    const std::string output = Fixture(c.fixture);
    ASSERT_FALSE(output.empty());
    const Diagnosis diagnosis = Diagnose(c.toolchain, c.step_stage, c.program_file, output);
    EXPECT_EQ(diagnosis.stage, c.stage);
    EXPECT_EQ(diagnosis.line, c.line);
    EXPECT_EQ(diagnosis.hint, c.hint);
  }
}

// A fixture recorded but left out of the table would prove nothing.
TEST(Diagnose, EveryFixtureIsInTheTable) {
  // A set, so two rows on one fixture count once: the question is whether a recording is used, not
  // how often.
  std::set<std::string> named;
  for (const RecordedCase& c : kRecorded) named.insert(c.fixture);
  for (const auto& entry : fs::directory_iterator(LUMO_DIAGNOSIS_FIXTURES)) {
    if (entry.path().extension() != ".txt") continue;
    // stem() drops the ending, so gcc-rom.txt is looked up as gcc-rom, the form the table uses.
    // The check goes from folder to table only.
    EXPECT_EQ(named.count(entry.path().stem().string()), 1u) << entry.path();
  }
}

// Like RecordedCase, but with the output itself in the row and a label in place of the file name.
struct TextCase {
  const char* label;
  Toolchain toolchain;
  Stage step_stage;
  const char* program_file;
  // A std::string rather than a pointer, since our_texts is put together at run time.
  std::string output;
  Stage stage;
  int line;
  const char* hint;
};

// What the recordings cannot show: other compilers' layouts, other files, text that only
// looks like a message.
TEST(Diagnose, WrittenOutputs) {
  const std::string our_texts = std::string(kCompileErrorAtLine) + "\n" + kLinkError + "\n" +
                                kHintUndeclared + "\n" + kHintFunctionNotWritten + "\n";
  const TextCase cases[] = {
      {"nothing printed", Toolchain::kGcc, kL, "main.cpp", "", kL, 0, ""},
      {"our own lead lines and hints, GBK", Toolchain::kGcc, kC, "main.cpp", our_texts, kC, 0, ""},
      {"our own lead lines and hints, UTF-8", Toolchain::kSdcc, kC, "main.c",
       u8"编译出错：请按下面的提示修改程序（第 5 行）。\n链接出错：请按下面的提示修改程序。\n"
       u8"函数 x 用到了但没有写出来：请写出这个函数，或检查名字有没有写错。\n",
       kC, 0, ""},
      {"another file with the same ending", Toolchain::kGcc, kC, "main.cpp",
       "/t/notmain.cpp:5:3: error: 'wait_time' was not declared in this scope\n", kC, 0, ""},
      {"the program's name in other letter case", Toolchain::kGcc, kC, "main.cpp",
       "C:\\LumoBlock\\\\ch32v103\\MAIN.CPP:5:3: error: 'wait_time' was not declared in this "
       "scope\r\n",
       kC, 5, kWaitTimeUndeclared},
      {"a board header first: the program's line, no hint", Toolchain::kGcc, kC, "main.cpp",
       "/t/ch32v103/myLib/wiring.h:25:23: error: expected ';' before 'void'\n"
       "/t/ch32v103/main.cpp:9:3: error: 'wait_time' was not declared in this scope\n",
       kC, 9, ""},
      {"a warning before the error gives neither", Toolchain::kSdcc, kC, "main.c",
       "./lumo/main.c:4: warning 158: overflow in implicit constant conversion\n"
       "./lumo/main.c:7: error 20: Undefined identifier 'wait_time'\n",
       kC, 7, kWaitTimeUndeclared},
      {"the line 0 of a message names none", Toolchain::kSdcc, kC, "main.c",
       "./lumo/main.c:0: error 20: Undefined identifier 'wait_time'\n", kC, 0, kWaitTimeUndeclared},
      {"a line number past any program", Toolchain::kSdcc, kC, "main.c",
       "./lumo/main.c:99999999999999: error 20: Undefined identifier 'wait_time'\n", kC, 0, ""},
      {"English words with GBK quotes", Toolchain::kGcc, kC, "main.cpp",
       "main.cpp:5:3: error: \xA1\xAEwait_time\xA1\xAF was not declared in this scope\n", kC, 5,
       kWaitTimeUndeclared},
      // An older GCC: the excerpt without the line numbers, the suggestion in a note.
      {"an older GCC's suggestion note", Toolchain::kGcc, kC, "main.cpp",
       "main.cpp:5:3: error: 'dealy' was not declared in this scope\n"
       "   dealy(500);\n"
       "   ^~~~~\n"
       "main.cpp:5:3: note: suggested alternative: 'delay'\n",
       kC, 5, "没有叫 dealy 的函数，请检查名字有没有写错。"},
      {"no excerpt: not known to be a call", Toolchain::kGcc, kC, "main.cpp",
       "main.cpp:5:3: error: 'dealy' was not declared in this scope; did you mean 'delay'?\n", kC,
       5, "dealy 还没有定义：先定义它，或检查名字有没有写错。"},
      {"a call further down is not this message's", Toolchain::kGcc, kC, "main.cpp",
       "main.cpp:5:3: error: 'dealy' was not declared in this scope\n"
       "    5 |   x = dealy;\n"
       "main.cpp: In function 'void f()':\n"
       "main.cpp:9:3: error: 'f2' was not declared in this scope\n"
       "    9 |   dealy(3);\n",
       kC, 5, "dealy 还没有定义：先定义它，或检查名字有没有写错。"},
      {"a suggestion that is no plain name", Toolchain::kGcc, kC, "main.cpp",
       "main.cpp:5:3: error: 'prnt' was not declared in this scope; did you mean "
       "'Print::print'?\n    5 |   prnt(1);\n",
       kC, 5, ""},
      {"a declaration of a class member defined twice", Toolchain::kGcc, kC, "main.cpp",
       "main.cpp:8:6: error: redefinition of 'void Led::on()'\n", kC, 8, ""},
      {"an array defined twice, as GCC 12 quotes it", Toolchain::kGcc, kC, "main.cpp",
       "main.cpp:4:15: error: redefinition of 'unsigned char buffer [10]'\n", kC, 4,
       "buffer 定义了两次：删掉一个，或给其中一个换个名字。"},
      {"the compiler driver's own error", Toolchain::kGcc, kC, "main.cpp",
       "riscv-none-embed-g++: fatal error: main.cpp: No such file or directory\n"
       "compilation terminated.\n",
       kC, 0, ""},
      {"ld without a program name (older binutils)", Toolchain::kGcc, kL, "main.cpp",
       "out/main.o: In function `main':\r\n"
       "C:\\LumoBlock\\\\ch32v103\\main.cpp:7: undefined reference to `blink(int)'\r\n"
       "collect2.exe: error: ld returned 1 exit status\r\n",
       kL, 0, "函数 blink 用到了但没有写出来：请写出这个函数，或检查名字有没有写错。"},
      {"ld's warning first", Toolchain::kGcc, kL, "main.cpp",
       "ld: warning: cannot find entry symbol _start; defaulting to 00000000\n"
       "ld: region `RAM' overflowed by 12 bytes\n",
       kL, 0, kRamTooSmall},
      {"region `FLASH' overflowed alone", Toolchain::kGcc, kL, "main.cpp",
       "ld: region `FLASH' overflowed by 7072 bytes\ncollect2: error: ld returned 1 exit "
       "status\n",
       kL, 0, kTooLarge},
      {"another region of memory", Toolchain::kGcc, kL, "main.cpp",
       "ld: region `ILM' overflowed by 12 bytes\n", kL, 0, ""},
      {"SDCC's linker on a symbol of no C function", Toolchain::kSdcc, kC, "main.c",
       "?ASlink-Warning-Undefined Global 'timer_isr' referenced by module 'main'\n", kL, 0, ""},
      {"SDCC's linker warning of another kind", Toolchain::kSdcc, kC, "main.c",
       "?ASlink-Warning-Conflicting sdcc options\n./lumo/main.c:5: error 20: Undefined "
       "identifier 'wait_time'\n",
       kC, 5, kWaitTimeUndeclared},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.label);
    const Diagnosis diagnosis = Diagnose(c.toolchain, c.step_stage, c.program_file, c.output);
    EXPECT_EQ(diagnosis.stage, c.stage);
    EXPECT_EQ(diagnosis.line, c.line);
    EXPECT_EQ(diagnosis.hint, c.hint);
  }
}

// Output of any size and shape: no crash, and a hint only from what the patterns may see.
TEST(Diagnose, LargeOutputs) {
  // Far past kMessageBytes. At the header's 500 bytes of stack for each byte matched, a pattern
  // let loose on all 200,000 would want about 100 MB, so a lost limit would more likely show as a
  // crash than as a failed comparison.
  const std::string long_text(200000, 'x');
  // The excerpt is searched for the call however long its line.
  const Diagnosis excerpt =
      Diagnose(Toolchain::kGcc, kC, "main.cpp",
               "main.cpp:5:3: error: 'dealy' was not declared in this scope\n    5 | " + long_text +
                   " dealy(3);\n");
  EXPECT_EQ(excerpt.line, 5);
  // Only the excerpt is long here, not the message. A search that stopped after 256 bytes would
  // miss the call at the end, and the hint would be the one for an undeclared name.
  EXPECT_EQ(excerpt.hint, "没有叫 dealy 的函数，请检查名字有没有写错。");

  // A message longer than the patterns see: its end is not read.
  const std::string name(kMessageBytes, 'n');
  // The words before the name, up to and with its opening quote, take 24 bytes, so 256 bytes of
  // name push the closing quote out of what the patterns see. The 200 bytes used further down end
  // at 225 with their closing quote and fit.
  const Diagnosis long_name = Diagnose(Toolchain::kGcc, kL, "main.cpp",
                                       "main.cpp:5: undefined reference to `" + name + "'\n");
  EXPECT_EQ(long_name.stage, kL);
  // A name cut short must not reach the pupil as if it were whole, so the hint has to stay empty.
  EXPECT_EQ(long_name.hint, "");
  const Diagnosis long_message =
      Diagnose(Toolchain::kGcc, kC, "main.cpp",
               "main.cpp:5:3: error: too few arguments to function 'void f(" + long_text + ")'\n");
  // The place stands at the front of the message, so the line survives the cut that costs the
  // hint.
  EXPECT_EQ(long_message.line, 5);
  EXPECT_EQ(long_message.hint, "");
  // Shorter, the same name fills the hole.
  EXPECT_EQ(Diagnose(Toolchain::kGcc, kL, "main.cpp",
                     "main.cpp:5: undefined reference to `" + name.substr(0, 200) + "'\n")
                .hint,
            "函数 " + name.substr(0, 200) +
                " 用到了但没有写出来：请写出这个函数，或检查名字有没有写错。");

  // Each round adds 41 bytes in two lines, which makes about 51,000 lines in all, none of them an
  // error. The second line of a round begins with a blank, as an excerpt does.
  std::string noise;
  while (noise.size() < (1u << 20)) noise += "In file included from x.h:1,\n    | ~~~ ^\n";
  const Diagnosis late =
      Diagnose(Toolchain::kSdcc, kC, "main.c",
               noise + "./lumo/main.c:6: error 20: Undefined identifier 'wait_time'\n");
  EXPECT_EQ(late.line, 6);
  EXPECT_EQ(late.hint, kWaitTimeUndeclared);
}

// Stage and known line are independent choices, and the four checks cover each pair of them. One
// object is changed field by field, so a check relies on what the ones before it have set.
TEST(LeadLine, StageAndLine) {
  // By its defaults a compile error with no hint; LeadLine must do without the hint, which is
  // never set here.
  Diagnosis diagnosis;
  diagnosis.line = 12;
  EXPECT_EQ(LeadLine(diagnosis), "编译出错：请按下面的提示修改程序（第 12 行）。");
  diagnosis.line = 0;
  EXPECT_EQ(LeadLine(diagnosis), "编译出错：请按下面的提示修改程序。");
  diagnosis.stage = Stage::kLink;
  EXPECT_EQ(LeadLine(diagnosis), "链接出错：请按下面的提示修改程序。");
  // The tables above expect no line from any link error, yet the wording must hold if a caller
  // sets one.
  diagnosis.line = 7;
  EXPECT_EQ(LeadLine(diagnosis), "链接出错：请按下面的提示修改程序（第 7 行）。");
}

// The host may look for "成功" in what a tool shows: no text of a failure may hold it.
TEST(LeadLine, NoTextSaysSuccess) {
  // Kept by hand: a new failure text is covered only once it is added here. The texts are searched
  // as formats, so what later fills a hole is not looked at.
  for (const char* text : {kCompileErrorAtLine, kCompileError, kLinkErrorAtLine, kLinkError,
                           kHintUndeclared, kHintSemicolonOrBrace, kHintNoSuchFunctionDidYouMean,
                           kHintNoSuchFunction, kHintWrongArgumentCount, kHintDefinedTwice,
                           kHintProgramTooLarge, kHintVariablesTooLarge, kHintFunctionNotWritten}) {
    // find compares bytes, so the word must be stored in the encoding of the texts; in another one
    // it would not be found and the test would prove nothing.
    EXPECT_EQ(std::string(text).find("成功"), std::string::npos) << text;
  }
}

}  // namespace
