// Preparation speed: PrepareUserProgram on a typical pupil's program of 20 KB for each board
// family, and on a program of 299,999 bytes with 200 marker calls, against reading the same
// file whole and writing it back. Both run on the same input, alternated in one run; each
// run starts from a fresh copy of the UTF-8 input, written before the clock starts (the host
// writes the file before it starts the tool), so the time is the preparation's own: its
// read, conversion, rewrites, glyph reads and every write-back. Prints medians and ratios.
//   prepare_bench FONT_FOLDER
// The font files are copied into a scratch folder, which is the current folder while the
// benchmark runs: the tools open them by bare name there.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/prepare.h"
#include "platform/host.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A small deterministic generator, so every run prepares the same programs.
class Lcg {
 public:
  explicit Lcg(unsigned seed) : state_(seed) {}
  unsigned Next(unsigned bound) {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 16) % bound;
  }

 private:
  unsigned state_;
};

// Words of a pupil's display texts (2 or 3 characters, all in GB2312). A marker text is one
// word or two.
const char* const kWords[] = {
    u8"你好",   u8"欢迎",   u8"温度",   u8"湿度",   u8"光线",   u8"声音", u8"距离",
    u8"速度",   u8"电量",   u8"开灯",   u8"关灯",   u8"报警",   u8"正常", u8"注意",
    u8"安全",   u8"加油",   u8"早上好", u8"下课了", u8"同学们", u8"教室", u8"风扇",
    u8"水位",   u8"土壤",   u8"火焰",   u8"有人",   u8"无人",   u8"太近", u8"太远",
    u8"请稍等", u8"已完成", u8"第一页", u8"第二页", u8"时间",   u8"日期", u8"星期",
    u8"成功",   u8"失败",   u8"按键",   u8"计数",   u8"心率",   u8"小明", u8"世界",
};

// What a program of one board family looks like around its marker calls.
struct Family {
  const TargetProfile* profile;
  const char* head;       // the lines before the first function
  const char* entry;      // the opening of the entry function, up to its first statement
  const char* entry_end;  // the rest of the program after the entry's marker calls
  const char* draw_args;  // what follows the text in a drawing call
  bool badge;             // the board has the size-11 badge call
};

const Family kFamilies[] = {
    {&kStc8Profile,
     u8"// 小明的智能教室：温度、湿度和光线显示在屏幕上，超过限值时报警\n"
     "#include <STC8HX.h>\n#include \"lib/rgb.h\"\n#include \"lib/delay.h\"\n\n"
     "#define LED_PIN P2_5\n#define BUZZER_PIN P2_7\n\n"
     "unsigned char mode = 0;\nunsigned int counter = 0;\nunsigned char buffer[16];\n\n",
     "void setup() {\n  P_SW2 = 0x80;\n  pinMode(LED_PIN, OUTPUT);\n",
     "}\n\nvoid loop() {\n  counter++;\n  show_page_1(counter);\n  delay(200);\n}\n", "", true},
    {&kVoiceProfile,
     u8"// 语音助手：说出命令后在屏幕上显示\n"
     "#include \"asr.h\"\n#include \"asr_display.h\"\n#include \"asr_system.h\"\n"
     "#include <stdint.h>\n\n#define LED_PIN 4\n\n"
     "static uint8_t mode = 0;\nstatic uint32_t counter = 0;\nstatic uint8_t buffer[16];\n\n",
     "int main(void) {\n  asr_system_init();\n  pinMode(LED_PIN, OUTPUT);\n",
     "  while (1) {\n    counter++;\n    show_page_1(counter);\n    delay(200);\n  }\n}\n", "",
     false},
    {&kCh32v103Profile,
     u8"// 串口和屏幕：收到的数据显示成中文提示\n"
     "#include \"CH32V103.h\"\n#include \"HardwareSerial.h\"\n#include <stdint.h>\n\n"
     "#define LED_PIN PA5\n\n"
     "static uint8_t mode = 0;\nstatic uint32_t counter = 0;\nstatic uint8_t buffer[16];\n\n",
     "int main(void) {\n  SystemInit();\n  Serial.begin(9600);\n  pinMode(LED_PIN, OUTPUT);\n",
     "  while (1) {\n    counter++;\n    show_page_1(counter);\n    delay(200);\n  }\n}\n",
     ", 0, 16", false},
    {&kCh57xProfile,
     u8"// 蓝牙遥控：手机发来的命令显示在屏幕上\n"
     "#include \"CH57x_common.h\"\n#include <stdint.h>\n\n#define LED_PIN GPIO_Pin_4\n\n"
     "static uint8_t mode = 0;\nstatic uint32_t counter = 0;\nstatic uint8_t buffer[16];\n\n",
     "int main(void) {\n  SetSysClock(CLK_SOURCE_PLL_60MHz);\n  pinMode(LED_PIN, OUTPUT);\n",
     "  while (1) {\n    counter++;\n    show_page_1(counter);\n    DelayMs(200);\n  }\n}\n",
     ", 0, 16", false},
};

// The pupil's program as the host writes it: UTF-8, exactly `bytes` long, with `markers`
// marker calls spread evenly over it, across the sizes. No two calls are alike, so every
// marker is a rewrite step of its own.
class ProgramWriter {
 public:
  ProgramWriter(const Family& family, size_t bytes, int markers, unsigned seed)
      : family_(family), bytes_(bytes), markers_(markers), random_(seed) {}

  std::string Write() {
    out_ = family_.head;
    // Functions while the next one still leaves room for the entry function and the
    // markers left for it; a function that does not fit is taken back.
    spread_end_ = bytes_ - 600;
    for (int i = 0;; ++i) {
      const size_t size = out_.size();
      const int placed = placed_;
      const Lcg random = random_;
      const auto calls = calls_;
      Function(i);
      if (out_.size() + 400 + 80 * (markers_ - placed_) <= bytes_) continue;
      out_.resize(size);
      placed_ = placed;
      random_ = random;
      calls_ = calls;
      break;
    }
    out_ += family_.entry;
    while (placed_ < markers_) Marker("  ");
    out_ += family_.entry_end;
    Pad();
    return out_;
  }

 private:
  // A marker call for every share of the markers that the text written so far has earned.
  void DueMarkers(const char* indent) {
    while (placed_ < markers_ &&
           static_cast<double>(placed_) < static_cast<double>(markers_) * out_.size() / spread_end_)
      Marker(indent);
  }

  void Marker(const char* indent) {
    static const int kSizes[] = {16, 12, 16, 24, 11, 16, 32, 12, 24, 16};
    int size = kSizes[placed_ % 10];
    if (size == 11 && !family_.badge) size = 16;
    const std::string call = size == 11 ? "BadgeDisplay_hzs"
                             : family_.profile->naming == MarkerNaming::kShowFont
                                 ? "show_font" + std::to_string(size)
                                 : "draw_hanzi_" + std::to_string(size);
    const unsigned word_count = sizeof kWords / sizeof kWords[0];
    std::string text;
    do {
      text = kWords[random_.Next(word_count)];
      if (random_.Next(2)) text += kWords[random_.Next(word_count)];
    } while (std::find(calls_.begin(), calls_.end(), call + text) != calls_.end());
    calls_.push_back(call + text);
    out_ += std::string(indent) + call + "(\"" + text + "\"" +
            (size == 11 ? "" : family_.draw_args) + ");\n";
    ++placed_;
  }

  void Function(int i) {
    char line[256];
    switch (i % 4) {
      case 0:
        std::snprintf(line, sizeof line,
                      u8"// 读取第 %d 路传感器，取 8 次的平均值\n"
                      "int read_sensor_%d(int pin) {\n  int sum = 0;\n",
                      i, i);
        out_ += line;
        out_ +=
            "  for (int k = 0; k < 8; k++) {\n    sum += analogRead(pin) >> 2;\n"
            "    delayMicroseconds(50);\n  }\n";
        DueMarkers("  ");
        out_ += "  return sum / 8;\n}\n\n";
        break;
      case 1:
        std::snprintf(line, sizeof line, "void show_page_%d(int value) {\n  if (value > %d) {\n", i,
                      10 + i % 90);
        out_ += line;
        DueMarkers("    ");
        out_ += "    digitalWrite(LED_PIN, HIGH);\n  } else {\n";
        DueMarkers("    ");
        out_ +=
            "    digitalWrite(LED_PIN, LOW);\n  }\n"
            "  for (int row = 0; row < 4; row++) {\n"
            "    buffer[row] = (unsigned char)(value >> row);\n  }\n}\n\n";
        break;
      case 2:
        std::snprintf(line, sizeof line,
                      u8"// 模式切换：按键每按一次换一页\n"
                      "void next_mode_%d(void) {\n  switch (mode) {\n    case 0:\n",
                      i);
        out_ += line;
        DueMarkers("      ");
        out_ += "      mode = 1;\n      break;\n    case 1:\n";
        DueMarkers("      ");
        out_ +=
            "      mode = 2;\n      break;\n    default:\n      mode = 0;\n"
            "      counter = 0;\n      break;\n  }\n}\n\n";
        break;
      default:
        std::snprintf(line, sizeof line,
                      "unsigned int checksum_%d(const unsigned char* data, int length) {\n"
                      "  unsigned int sum = %d;\n",
                      i, i * 7);
        out_ += line;
        out_ +=
            "  for (int k = 0; k < length; k++) {\n    sum = (sum << 1) ^ data[k];\n"
            "    if (sum & 0x8000) sum ^= 0x1021;\n  }\n";
        DueMarkers("  ");
        out_ += "  return sum;\n}\n\n";
        break;
    }
  }

  // Fills the program up to its length with comment lines of at most 80 bytes.
  void Pad() {
    if (out_.size() > bytes_) {
      std::fprintf(stderr, "prepare_bench: the generated program is %zu bytes, over %zu\n",
                   out_.size(), bytes_);
      std::exit(1);
    }
    for (size_t left = bytes_ - out_.size(); left >= 3; left = bytes_ - out_.size()) {
      size_t line = std::min<size_t>(left, 80);
      if (left - line == 1 || left - line == 2) line = left - 3;  // no stub shorter than "//\n"
      out_ += "//" + std::string(line - 3, '-') + "\n";
    }
    out_.append(bytes_ - out_.size(), '\n');
  }

  const Family& family_;
  size_t bytes_;
  int markers_;
  Lcg random_;
  std::vector<std::string> calls_;  // call and text of every marker written
  std::string out_;
  size_t spread_end_ = 1;
  int placed_ = 0;
};

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// True when the prepared text has no marker call left with its quoted text and its glyph
// arrays hold a byte that is not zero (the font files were found).
bool LooksPrepared(const std::string& text) {
  for (const char* marker : {"BadgeDisplay_hzs(\"", "show_font12(\"", "show_font16(\"",
                             "show_font24(\"", "show_font32(\"", "draw_hanzi_12(\"",
                             "draw_hanzi_16(\"", "draw_hanzi_24(\"", "draw_hanzi_32(\""})
    if (text.find(marker) != std::string::npos) return false;
  for (size_t array = text.find("]={"); array != std::string::npos;
       array = text.find("]={", array + 3)) {
    const size_t end = text.find("};", array);
    for (size_t at = text.find("0x", array); at < end; at = text.find("0x", at + 2))
      if (text.compare(at + 2, 2, "00") != 0) return true;
  }
  return false;
}

struct Case {
  std::string name;
  const Family* family;
  size_t bytes;
  int markers;
  int runs;
  double target_ms;
};

int Measure(const Case& c, const fs::path& scratch) {
  const std::string program = ProgramWriter(*c.family, c.bytes, c.markers, 20240611).Write();
  const std::string path = c.family->profile->user_program;
  fs::create_directories((scratch / host::NativePath(path)).parent_path());
  std::vector<double> prepare, reference;
  std::string prepared;
  for (int i = 0; i < c.runs; ++i) {
    // The reference: the fresh input read whole and written back.
    const bool fresh = host::WriteFileBytes(path, program);
    Clock::time_point start = Clock::now();
    std::string bytes;
    const bool copied = host::ReadFileBytes(path, &bytes) && host::WriteFileBytes(path, bytes);
    reference.push_back(Seconds(start));

    const bool fresh_again = host::WriteFileBytes(path, program);
    start = Clock::now();
    const PreparedProgram result = PrepareUserProgram(*c.family->profile, path);
    prepare.push_back(Seconds(start));
    if (!fresh || !fresh_again || !copied || !result.read || !result.written) {
      std::fprintf(stderr, "prepare_bench: %s: a read or write failed\n", c.name.c_str());
      return 1;
    }
    if (i == 0) host::ReadFileBytes(path, &prepared);
  }
  if (!LooksPrepared(prepared)) {
    std::fprintf(stderr, "prepare_bench: %s: markers left or glyphs all zero\n", c.name.c_str());
    return 1;
  }
  const double p = Median(prepare) * 1e3, r = Median(reference) * 1e3;
  const char* verdict = p <= c.target_ms ? "met" : "not met";
  std::printf("  %-25s %7zu %7d %9zu %10.3f %12.3f %8.1f   within %g ms: %s\n", c.name.c_str(),
              c.bytes, c.markers, prepared.size(), p, r, p / r, c.target_ms, verdict);
  std::printf("RESULT\tprepare %s\t%.3f ms\t%.3f ms (read+write)\t%.1f\ttime <= %g ms: %s\n",
              c.name.c_str(), p, r, p / r, c.target_ms, verdict);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: prepare_bench FONT_FOLDER\n");
    return 2;
  }
  std::string scratch_name = (fs::temp_directory_path() / "lumo-prepare-bench-XXXXXX").string();
  if (!mkdtemp(&scratch_name[0])) {
    std::fprintf(stderr, "prepare_bench: cannot make a scratch folder\n");
    return 1;
  }
  const fs::path scratch = scratch_name;
  std::error_code error;
  for (const char* font : {"hzk.bin", "ziku3.bin", "HZK32"})
    if (!fs::copy_file(fs::path(argv[1]) / font, scratch / font, error)) {
      std::fprintf(stderr, "prepare_bench: cannot copy %s from %s\n", font, argv[1]);
      fs::remove_all(scratch, error);
      return 1;
    }
  fs::current_path(scratch);

  std::vector<Case> cases;
  for (const Family& family : kFamilies)
    cases.push_back(
        {std::string("typical 20 KB, ") + family.profile->name, &family, 20480, 20, 31, 5.0});
  for (const Family& family : kFamilies)
    cases.push_back(
        {std::string("large 299999 B, ") + family.profile->name, &family, 299999, 200, 11, 50.0});

  std::printf(
      "preparation of a user program (median of 31 runs, 11 for the large ones), against the\n"
      "same file read whole and written back; files in %s:\n",
      scratch.parent_path().c_str());
  std::printf("  %-25s %7s %7s %9s %10s %12s %8s   %s\n", "case", "bytes", "markers", "prepared",
              "median ms", "reference ms", "ratio", "target");
  int failed = 0;
  for (const Case& c : cases) failed |= Measure(c, scratch);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(scratch, error);
  return failed;
}
