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

// The object the compile leaves and the image the link makes, in the tool folder.
const std::string kCh32Object = R"(ch32v103\out\main.o)";
const std::string kCh32Elf = "user.elf";

const std::string kCh32Compile =
    kCompiler +
    R"({T}\ch32v103\myLib -I{T}\ch32v103\Lib -I{T}\ch32v103\Peripheral\inc -I{T}\ch32v103\User )"
    R"(-I{T}\ch32v103\Debug -I{T}\ch32v103\Core    -c  -o )" +
    kCh32Object + R"( {T}\{P})";

// The two CH32V103 tools link alike but for their linker script and their wiring object.
// FreeRTOS brings its own trap handler in place of the board's interrupt file.
std::string Ch32Link(const char* script, const char* wiring) {
  return kLinker + "{T}" + script +
         R"( -nostartfiles -Xlinker --gc-sections -L"ch32v103\lib"   --specs=nano.specs )"
         R"(--specs=nosys.specs -o )" +
         kCh32Elf +
         " "
         R"({T}\ch32v103\obj\startup_ch32v10x.o  {T}\ch32v103\obj\system_ch32v10x.o  )"
         R"({FreeRTOS?{T}\ch32v103\obj\portasm.o  |{T}\ch32v103\obj\ch32v10x_it.o  })"
         R"({T}\ch32v103\obj\core_riscv.o  )"
         R"({HardwareSerial?{T}\ch32v103\obj\HardwareSerial.o  })"
         R"({T}\ch32v103\obj\Stream.o  {T}\ch32v103\obj\Print.o  {T}\ch32v103\obj\WString.o  )"
         R"({T}\ch32v103\obj\itoa.o  )" +
         wiring + kCh32Object + R"(  {T}ch32v103\out\core.a -lRV3UFI )";
}

// CH57x ---------------------------------------------------------------------------------

const std::string kCh57Object = R"(ch57x\main.o)";
const std::string kCh57Elf = R"(ch57x\user.elf)";

const std::string kCh57Compile =
    kCompiler +
    R"({T}\ch57x\temp\ -I{T}\ch57x\inc -I{T}\ch57x\StdPeriphDriver -I{T}\ch57x\myLib  )"
    R"(-std=gnu99 -c  -o )" +
    kCh57Object + R"( {T}\{P})";

const std::string kCh57Link =
    kLinker +
    R"({T}\ch57x\temp\LD\Link.ld  -nostartfiles -Xlinker --gc-sections -L"ch57x\temp"   )"
    R"(--specs=nano.specs --specs=nosys.specs -o )" +
    kCh57Elf + " " +
    R"({T}\ch57x\temp\startup_CH573.o  {T}\ch57x\temp\core_riscv.o  {T}\ch57x\temp\Stream.o  )"
    R"({T}\ch57x\temp\Print.o  {T}\ch57x\temp\WString.o  {T}\ch57x\temp\wiring.o  )" +
    kCh57Object + R"(  {T}\ch57x\temp\core.a -lISP573 {CH57X_BLEInit?-lCH57xBLE  })";

// Each tool names its files once: the image it leaves, the intermediates it deletes.
ConsoleTool Ch32Hex() {
  const std::string hex = R"({D}\main.hex)";
  ConsoleTool tool;
  tool.name = "ch32hex";
  tool.profile = &kCh32v103Profile;
  tool.uses_desktop = true;
  tool.compile = kCh32Compile;
  tool.link = Ch32Link(R"(ch32v103\Ld\normal.ld )", R"(ch32v103\out\wiring_n.o  )");
  tool.convert = kObjcopy + R"( -O ihex ")" + kCh32Elf + "\" " + hex;
  tool.linked_image = kCh32Elf;
  tool.image = hex;
  tool.stale_outputs = {kCh32Object, kCh32Elf, hex};
  tool.intermediates = {kCh32Object, "firmware.map", kCh32Elf};
  tool.converting = kTitleMakingHex;
  return tool;
}

ConsoleTool Ch32Drive() {
  const std::string bin = "download.bin";
  ConsoleTool tool;
  tool.name = "ch32drive";
  tool.profile = &kCh32v103Profile;
  tool.uses_desktop = false;
  tool.compile = kCh32Compile;
  tool.link = Ch32Link(R"(ch32v103\Ld\Link.ld )", R"(ch32v103\out\wiring.o  )");
  tool.convert = kObjcopy + R"( -O binary ")" + kCh32Elf + R"(" ")" + bin + "\" ";
  tool.linked_image = kCh32Elf;
  tool.image = R"({T}\)" + bin;
  tool.stale_outputs = {kCh32Object, kCh32Elf, bin};
  tool.intermediates = {kCh32Object, "firmware.map", kCh32Elf};
  tool.converting = kTitleMakingBin;
  return tool;
}

ConsoleTool Ch57Build() {
  const std::string bin = R"(ch57x\download.bin)";
  ConsoleTool tool;
  tool.name = "ch57build";
  tool.profile = &kCh57xProfile;
  tool.uses_desktop = false;
  tool.compile = kCh57Compile;
  tool.link = kCh57Link;
  tool.convert = kObjcopy + R"( -O binary ")" + kCh57Elf + R"(" ")" + bin + "\" ";
  tool.linked_image = kCh57Elf;
  tool.image = R"({T}\)" + bin;
  tool.stale_outputs = {kCh57Object, kCh57Elf, bin};
  tool.intermediates = {kCh57Object, "firmware.map", kCh57Elf};
  tool.converting = kTitleMakingBin;
  return tool;
}

}  // namespace

const ConsoleTool kCh32HexTool = Ch32Hex();
const ConsoleTool kCh32DriveTool = Ch32Drive();
const ConsoleTool kCh57BuildTool = Ch57Build();

}  // namespace console
