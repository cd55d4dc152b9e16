/*
 * Holds the pupils' programs as constant text that tests write out and compile. Each hello spells
 * out its own header, marker and entry line, so a change to those fields must be repeated there.
 * The include gives these constants external linkage; without it, namespace-scope const objects
 * would be private to this file.
 */
#include "programs.h"

namespace e2e {

// Every hello must keep 你好 at 16 px: ExpectProgram looks up hz16_C4E3BAC3 and expects 64 bytes, 32
// for each of the two characters.
const Family kStc8 = {
    "stc8",
    "lumo/main.c",
    "#include \"STC8HX.h\"",
    "show_font",
    "void setup() {",
    u8"#include <STC8HX.h>\nvoid setup() {\n  show_font16(\"你好\");\n}\nvoid loop() {}\n",
};

const Family kVoice = {
    "voice",
    "asr-mcu/main.c",
    "#include \"asr.h\"",
    "draw_hanzi_",
    "int main() {",
    u8"#include \"asr.h\"\nint main() {\n  draw_hanzi_16(\"你好\");\n  return 0;\n}\n",
};

const Family kCh32 = {
    "ch32v103",
    "ch32v103/main.cpp",
    "#include \"CH32V103.h\"",
    "draw_hanzi_",
    "int main() {",
    u8"#include \"CH32V103.h\"\nint main() {\n  draw_hanzi_16(\"你好\", 0, 0);\n}\n",
};

const Family kCh57 = {
    "ch57x",
    "ch57x/main.c",
    "#include \"CH57x_common.h\"",
    "draw_hanzi_",
    "int main() {",
    u8"#include \"CH57x_common.h\"\nint main() {\n  draw_hanzi_16(\"你好\", 0, 0);\n}\n",
};

const char kStcPlain[] = "#include <STC8HX.h>\nvoid setup() {}\nvoid loop() {}\n";
const char kVoicePlain[] = "int main() { return 0; }\n";

const char kCh57BleCall[] = "void start() { CH57X_BLEInit(); }\n";

const char kCh32Drawing[] =
    u8"#include \"CH32V103.h\"\n"
    u8"int main(void) {\n"
    u8"  draw_hanzi_16(\"你好\", 0, 0);\n"
    u8"  draw_hanzi_12(\"校园\", 0, 20);\n"
    u8"  while (1) {}\n"
    u8"}\n";

std::string Ch57Drawing(bool ble) {
  return std::string(u8"#include \"CH57x_common.h\"\nint main(void) {\n") +
         (ble ? "  CH57X_BLEInit();\n" : "") +
         u8"  draw_hanzi_24(\"好\", 4, 4);\n  while (1) {}\n}\n";
}

const char kStcSyntaxError[] = "#include <STC8HX.h>\nvoid setup() { int x = }\nvoid loop() {}\n";
const char kStcUndefinedFunction[] =
    "#include <STC8HX.h>\nvoid missing(void);\nvoid setup() { missing(); }\nvoid loop() {}\n";
const char kVoiceSyntaxError[] = "#include \"asr.h\"\nint main() { int x = }\n";
const char kCh57UndeclaredCall[] =
    "#include \"CH57x_common.h\"\nint main(void) { undeclared_call(); }\n";

const char kStcUndeclaredName[] =
    "#include <STC8HX.h>\nvoid setup() {\n  pinMode(37, OUTPUT);\n  wait_time = 5; /* mistake "
    "*/\n}\n"
    "void loop() {}\n";
// Either array alone fits the 8051's 65536-byte code space; together they need 80000. Reading both
// keeps them in use.
const char kStcTooLarge[] =
    "#include <STC8HX.h>\nconst unsigned char __code a[40000] = {1};\n"
    "const unsigned char __code b[40000] = {2};\nvoid setup() { P1 = a[P3] + b[P3]; }\n"
    "void loop() {}\n";
const char kCh32MisspeltCall[] =
    "#include \"CH32V103.h\"\nint main(void) {\n  pinMode(PA0, OUTPUT);\n"
    "  dealy(500);  // mistake\n  while (1) {}\n}\n";
// The prototype lets the call compile, so the failure comes only at the link.
const char kCh32UnwrittenFunction[] =
    "#include \"CH32V103.h\"\nvoid blink(int times);\nint main(void) {\n  blink(3);\n"
    "  while (1) {}\n}\n";
// The volatile sum forces the loop to read the array, which the optimizer could otherwise drop.
const char kCh32TooLarge[] =
    "#include \"CH32V103.h\"\nconst unsigned char picture[70000] = {1};\nint main(void) {\n"
    "  volatile unsigned char sum = 0;\n"
    "  for (unsigned i = 0; i < sizeof picture; ++i) sum += picture[i];\n  while (1) {}\n}\n";

}  // namespace e2e
