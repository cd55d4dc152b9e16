#include "console/tools.h"

#include <array>

namespace {

// Folders under the tool folder. The tool folder ends in a separator and most of these
// begin with one; the doubled separator at the join is what the toolchain has always seen.
constexpr char kToolchain[] = "\\lumo-asr\\RISCV-GCC\\bin\\";
constexpr char kCh32Objects[] = "\\ch32v103\\obj\\";
constexpr char kCh57Objects[] = "\\ch57x\\temp\\";

constexpr char kCompiler[] =
    "riscv-none-embed-g++ -march=rv32imac -mabi=ilp32 -msmall-data-limit=8 -mno-save-restore "
    "-Os -fmessage-length=0  -fpermissive -fsigned-char -ffunction-sections -fdata-sections "
    "-fno-rtti -fno-exceptions -Wunused -Wuninitialized  -g -I. -I";
constexpr char kLinker[] =
    "riscv-none-embed-g++ -march=rv32imac -mabi=ilp32  -msmall-data-limit=8 -mno-save-restore "
    "-Os -fmessage-length=0  -fpermissive -fsigned-char -ffunction-sections -fdata-sections "
    "-Wunused -Wuninitialized  -g  -T";

// CH32V103 ------------------------------------------------------------------------------

constexpr Piece kCh32UserProgram{Root::kTool, "", "\\ch32v103\\main.cpp"};

constexpr Piece kCh32Compile[] = {
    {Root::kTool, kToolchain, kCompiler},
    {Root::kTool, "", "\\ch32v103\\myLib -I"},
    {Root::kTool, "", "\\ch32v103\\Lib -I"},
    {Root::kTool, "", "\\ch32v103\\Peripheral\\inc -I"},
    {Root::kTool, "", "\\ch32v103\\User -I"},
    {Root::kTool, "", "\\ch32v103\\Debug -I"},
    {Root::kTool, "", "\\ch32v103\\Core "},
    {Root::kNone, "", "   -c  -o ch32v103\\out\\main.o "},
    kCh32UserProgram,
};

// Word 0 is "HardwareSerial", word 1 "FreeRTOS". The two CH32V103 tools link alike but
// for their linker script and their wiring object.
constexpr std::array<Piece, 16> Ch32Link(const char* script, const char* wiring) {
  return {{
      {Root::kTool, kToolchain, kLinker},
      {Root::kTool, "", script},
      {Root::kNone, "",
       " -nostartfiles -Xlinker --gc-sections -L\"ch32v103\\lib\"   --specs=nano.specs "
       "--specs=nosys.specs -o user.elf "},
      {Root::kTool, kCh32Objects, "startup_ch32v10x.o  "},
      {Root::kTool, kCh32Objects, "system_ch32v10x.o  "},
      {Root::kTool, kCh32Objects, "portasm.o  ", When::kWord1},
      {Root::kTool, kCh32Objects, "ch32v10x_it.o  ", When::kNoWord1},
      {Root::kTool, kCh32Objects, "core_riscv.o  "},
      {Root::kTool, kCh32Objects, "HardwareSerial.o  ", When::kWord0},
      {Root::kTool, kCh32Objects, "Stream.o  "},
      {Root::kTool, kCh32Objects, "Print.o  "},
      {Root::kTool, kCh32Objects, "WString.o  "},
      {Root::kTool, kCh32Objects, "itoa.o  "},
      {Root::kNone, "", wiring},
      {Root::kNone, "", "ch32v103\\out\\main.o  "},
      {Root::kTool, "", "ch32v103\\out\\core.a -lRV3UFI "},
  }};
}
constexpr auto kCh32HexLink = Ch32Link("ch32v103\\Ld\\normal.ld ", "ch32v103\\out\\wiring_n.o  ");
constexpr auto kCh32DriveLink = Ch32Link("ch32v103\\Ld\\Link.ld ", "ch32v103\\out\\wiring.o  ");

constexpr Piece kHexTarget{Root::kDesktop, "", "\\main.hex"};
constexpr Piece kCh32HexConvert[] = {
    {Root::kTool, kToolchain, "riscv-none-embed-objcopy -O ihex \"user.elf\" "},
    kHexTarget,
};
constexpr Piece kCh32DriveConvert[] = {
    {Root::kTool, kToolchain, "riscv-none-embed-objcopy -O binary \"user.elf\" \"download.bin\" "},
};

constexpr Piece kCh32Object{Root::kNone, "", "ch32v103\\out\\main.o"};
constexpr Piece kCh32Elf{Root::kNone, "", "user.elf"};
constexpr Piece kFirmwareMap{Root::kNone, "", "firmware.map"};
constexpr Piece kCh32HexStale[] = {kCh32Object, kCh32Elf, kHexTarget};
constexpr Piece kCh32DriveStale[] = {kCh32Object, kCh32Elf, {Root::kNone, "", "download.bin"}};
constexpr Piece kCh32Intermediates[] = {kCh32Object, kFirmwareMap, kCh32Elf};

// CH57x ---------------------------------------------------------------------------------

constexpr Piece kCh57UserProgram{Root::kTool, "", "\\ch57x\\main.c"};

constexpr Piece kCh57Compile[] = {
    {Root::kTool, kToolchain, kCompiler},
    {Root::kTool, kCh57Objects, ""},
    {Root::kNone, "", " -I"},
    {Root::kTool, "", "\\ch57x\\inc -I"},
    {Root::kTool, "", "\\ch57x\\StdPeriphDriver -I"},
    {Root::kTool, "", "\\ch57x\\myLib "},
    {Root::kNone, "", " -std=gnu99 -c  -o ch57x\\main.o "},
    kCh57UserProgram,
};

// Word 0 is "CH57X_BLEInit".
constexpr Piece kCh57Link[] = {
    {Root::kTool, kToolchain, kLinker},
    {Root::kTool, kCh57Objects, "LD\\Link.ld "},
    {Root::kNone, "",
     " -nostartfiles -Xlinker --gc-sections -L\"ch57x\\temp\"   --specs=nano.specs "
     "--specs=nosys.specs -o ch57x\\user.elf "},
    {Root::kTool, kCh57Objects, "startup_CH573.o  "},
    {Root::kTool, kCh57Objects, "core_riscv.o  "},
    {Root::kTool, kCh57Objects, "Stream.o  "},
    {Root::kTool, kCh57Objects, "Print.o  "},
    {Root::kTool, kCh57Objects, "WString.o  "},
    {Root::kTool, kCh57Objects, "wiring.o  "},
    {Root::kNone, "", "ch57x\\main.o  "},
    {Root::kTool, kCh57Objects, "core.a -lISP573 "},
    {Root::kNone, "", "-lCH57xBLE  ", When::kWord0},
};

constexpr Piece kCh57Convert[] = {
    {Root::kTool, kToolchain,
     "riscv-none-embed-objcopy -O binary \"ch57x\\user.elf\" \"ch57x\\download.bin\" "},
};

constexpr Piece kCh57Object{Root::kNone, "", "ch57x\\main.o"};
constexpr Piece kCh57Elf{Root::kNone, "", "ch57x\\user.elf"};
constexpr Piece kCh57Stale[] = {kCh57Object, kCh57Elf, {Root::kNone, "", "ch57x\\download.bin"}};
constexpr Piece kCh57Intermediates[] = {kCh57Object, kFirmwareMap, kCh57Elf};

}  // namespace

const ConsoleTool kCh32HexTool{&kCh32v103Profile,
                               kCh32UserProgram,
                               true,
                               PiecesOf(kCh32Compile),
                               PiecesOf(kCh32HexLink),
                               PiecesOf(kCh32HexConvert),
                               kCh32Elf,
                               kHexTarget,
                               PiecesOf(kCh32HexStale),
                               PiecesOf(kCh32Intermediates)};

const ConsoleTool kCh32DriveTool{&kCh32v103Profile,
                                 kCh32UserProgram,
                                 false,
                                 PiecesOf(kCh32Compile),
                                 PiecesOf(kCh32DriveLink),
                                 PiecesOf(kCh32DriveConvert),
                                 kCh32Elf,
                                 {Root::kTool, "", "\\download.bin"},
                                 PiecesOf(kCh32DriveStale),
                                 PiecesOf(kCh32Intermediates)};

const ConsoleTool kCh57BuildTool{&kCh57xProfile,
                                 kCh57UserProgram,
                                 false,
                                 PiecesOf(kCh57Compile),
                                 PiecesOf(kCh57Link),
                                 PiecesOf(kCh57Convert),
                                 kCh57Elf,
                                 {Root::kTool, "", "\\ch57x\\download.bin"},
                                 PiecesOf(kCh57Stale),
                                 PiecesOf(kCh57Intermediates)};
