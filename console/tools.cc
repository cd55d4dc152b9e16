#include "console/tools.h"

#include "console/console_texts.h"

namespace console {

namespace {

// The toolchain's programs under the tool folder. The tool folder ends in a separator and
// most folders after {T} begin with one; the doubled separator at the join is what the
// toolchain has always seen.
const std::string kCompiler =
    R"({T}\lumo-asr\RISCV-GCC\bin\riscv-none-embed-g++ -march=rv32imac -mabi=ilp32 )"
    R"(-msmall-data-limit=8 -mno-save-restore -Os -fmessage-length=0  -fpermissive -fsigned-char )"
    R"(-ffunction-sections -fdata-sections -fno-rtti -fno-exceptions -Wunused -Wuninitialized  )"
    R"(-g -I. -I)";
const std::string kLinker =
    R"({T}\lumo-asr\RISCV-GCC\bin\riscv-none-embed-g++ -march=rv32imac -mabi=ilp32  )"
    R"(-msmall-data-limit=8 -mno-save-restore -Os -fmessage-length=0  -fpermissive -fsigned-char )"
    R"(-ffunction-sections -fdata-sections -Wunused -Wuninitialized  -g  -T)";
const std::string kObjcopy = R"({T}\lumo-asr\RISCV-GCC\bin\riscv-none-embed-objcopy)";

// CH32V103 ------------------------------------------------------------------------------

const std::string kCh32Compile =
    kCompiler +
    R"({T}\ch32v103\myLib -I{T}\ch32v103\Lib -I{T}\ch32v103\Peripheral\inc -I{T}\ch32v103\User )"
    R"(-I{T}\ch32v103\Debug -I{T}\ch32v103\Core    -c  -o ch32v103\out\main.o {T}\{P})";

// The two CH32V103 tools link alike but for their linker script and their wiring object.
// FreeRTOS brings its own trap handler in place of the board's interrupt file.
std::string Ch32Link(const char* script, const char* wiring) {
  return kLinker + "{T}" + script +
         R"( -nostartfiles -Xlinker --gc-sections -L"ch32v103\lib"   --specs=nano.specs )"
         R"(--specs=nosys.specs -o user.elf )"
         R"({T}\ch32v103\obj\startup_ch32v10x.o  {T}\ch32v103\obj\system_ch32v10x.o  )"
         R"({FreeRTOS?{T}\ch32v103\obj\portasm.o  |{T}\ch32v103\obj\ch32v10x_it.o  })"
         R"({T}\ch32v103\obj\core_riscv.o  )"
         R"({HardwareSerial?{T}\ch32v103\obj\HardwareSerial.o  })"
         R"({T}\ch32v103\obj\Stream.o  {T}\ch32v103\obj\Print.o  {T}\ch32v103\obj\WString.o  )"
         R"({T}\ch32v103\obj\itoa.o  )" +
         wiring + R"(ch32v103\out\main.o  {T}ch32v103\out\core.a -lRV3UFI )";
}

// CH57x ---------------------------------------------------------------------------------

const std::string kCh57Compile =
    kCompiler + R"({T}\ch57x\temp\ -I{T}\ch57x\inc -I{T}\ch57x\StdPeriphDriver -I{T}\ch57x\myLib  )"
                R"(-std=gnu99 -c  -o ch57x\main.o {T}\{P})";

const std::string kCh57Link =
    kLinker +
    R"({T}\ch57x\temp\LD\Link.ld  -nostartfiles -Xlinker --gc-sections -L"ch57x\temp"   )"
    R"(--specs=nano.specs --specs=nosys.specs -o ch57x\user.elf )"
    R"({T}\ch57x\temp\startup_CH573.o  {T}\ch57x\temp\core_riscv.o  {T}\ch57x\temp\Stream.o  )"
    R"({T}\ch57x\temp\Print.o  {T}\ch57x\temp\WString.o  {T}\ch57x\temp\wiring.o  )"
    R"(ch57x\main.o  {T}\ch57x\temp\core.a -lISP573 {CH57X_BLEInit?-lCH57xBLE  })";

}  // namespace

const ConsoleTool kCh32HexTool{
    &kCh32v103Profile,
    true,
    kCh32Compile,
    Ch32Link(R"(ch32v103\Ld\normal.ld )", R"(ch32v103\out\wiring_n.o  )"),
    kObjcopy + R"( -O ihex "user.elf" {D}\main.hex)",
    "user.elf",
    R"({D}\main.hex)",
    {R"(ch32v103\out\main.o)", "user.elf", R"({D}\main.hex)"},
    {R"(ch32v103\out\main.o)", "firmware.map", "user.elf"},
    "ch32hex",
    kTitleMakingHex,
};

const ConsoleTool kCh32DriveTool{
    &kCh32v103Profile,
    false,
    kCh32Compile,
    Ch32Link(R"(ch32v103\Ld\Link.ld )", R"(ch32v103\out\wiring.o  )"),
    kObjcopy + R"( -O binary "user.elf" "download.bin" )",
    "user.elf",
    R"({T}\download.bin)",
    {R"(ch32v103\out\main.o)", "user.elf", "download.bin"},
    {R"(ch32v103\out\main.o)", "firmware.map", "user.elf"},
    "ch32drive",
    kTitleMakingBin,
};

const ConsoleTool kCh57BuildTool{
    &kCh57xProfile,
    false,
    kCh57Compile,
    kCh57Link,
    kObjcopy + R"( -O binary "ch57x\user.elf" "ch57x\download.bin" )",
    R"(ch57x\user.elf)",
    R"({T}\ch57x\download.bin)",
    {R"(ch57x\main.o)", R"(ch57x\user.elf)", R"(ch57x\download.bin)"},
    {R"(ch57x\main.o)", "firmware.map", R"(ch57x\user.elf)"},
    "ch57build",
    kTitleMakingBin,
};

}  // namespace console
