#include "tool_lines.h"

#include <map>
#include <stdexcept>

namespace e2e {

namespace {

// The CH32V103 link line: the objects depend on the feature words, the linker script and the
// wiring object on the delivery (drive: the board's removable drive).
std::string Ch32Link(bool serial, bool rtos, bool drive) {
  std::string objects =
      R"({T}\ch32v103\obj\startup_ch32v10x.o  {T}\ch32v103\obj\system_ch32v10x.o  )";
  objects += rtos ? R"({T}\ch32v103\obj\portasm.o  )" : R"({T}\ch32v103\obj\ch32v10x_it.o  )";
  objects += R"({T}\ch32v103\obj\core_riscv.o  )";
  if (serial) objects += R"({T}\ch32v103\obj\HardwareSerial.o  )";
  objects +=
      R"({T}\ch32v103\obj\Stream.o  {T}\ch32v103\obj\Print.o  {T}\ch32v103\obj\WString.o  {T}\ch32v103\obj\itoa.o  )";
  return std::string(
             R"({T}\lumo-asr\RISCV-GCC\bin\riscv-none-embed-g++ -march=rv32imac -mabi=ilp32  -msmall-data-limit=8 -mno-save-restore -Os -fmessage-length=0  -fpermissive -fsigned-char -ffunction-sections -fdata-sections -Wunused -Wuninitialized  -g  -T{T}ch32v103\Ld\)") +
         (drive ? "Link.ld" : "normal.ld") +
         R"(  -nostartfiles -Xlinker --gc-sections -L"ch32v103\lib"   --specs=nano.specs --specs=nosys.specs -o user.elf )" +
         objects + (drive ? R"(ch32v103\out\wiring.o  )" : R"(ch32v103\out\wiring_n.o  )") +
         R"(ch32v103\out\main.o  {T}ch32v103\out\core.a -lRV3UFI )";
}

std::string Ch57Link(bool ble) {
  return std::string(
             R"({T}\lumo-asr\RISCV-GCC\bin\riscv-none-embed-g++ -march=rv32imac -mabi=ilp32  -msmall-data-limit=8 -mno-save-restore -Os -fmessage-length=0  -fpermissive -fsigned-char -ffunction-sections -fdata-sections -Wunused -Wuninitialized  -g  -T{T}\ch57x\temp\LD\Link.ld  -nostartfiles -Xlinker --gc-sections -L"ch57x\temp"   --specs=nano.specs --specs=nosys.specs -o ch57x\user.elf {T}\ch57x\temp\startup_CH573.o  {T}\ch57x\temp\core_riscv.o  {T}\ch57x\temp\Stream.o  {T}\ch57x\temp\Print.o  {T}\ch57x\temp\WString.o  {T}\ch57x\temp\wiring.o  ch57x\main.o  {T}\ch57x\temp\core.a -lISP573 )") +
         (ble ? "-lCH57xBLE  " : "");
}

const char kCh32Compile[] =
    R"({T}\lumo-asr\RISCV-GCC\bin\riscv-none-embed-g++ -march=rv32imac -mabi=ilp32 -msmall-data-limit=8 -mno-save-restore -Os -fmessage-length=0  -fpermissive -fsigned-char -ffunction-sections -fdata-sections -fno-rtti -fno-exceptions -Wunused -Wuninitialized  -g -I. -I{T}\ch32v103\myLib -I{T}\ch32v103\Lib -I{T}\ch32v103\Peripheral\inc -I{T}\ch32v103\User -I{T}\ch32v103\Debug -I{T}\ch32v103\Core    -c  -o ch32v103\out\main.o {T}\ch32v103\main.cpp)";

// Every entry, by "tool/entry".
std::map<std::string, std::string> Entries() {
  std::map<std::string, std::string>
      lines =
          {
              {"stcprog/compile",
               R"(.\lumo\SDCC\bin\sdcc.exe .\lumo\main.c --stack-auto --disable-warning 126 --disable-warning 94 -Ilumo\lib -Ilumo\mylib -o .\lumo\out\)"},
              {"stcprog/convert",
               R"(.\lumo\SDCC\bin\makebin.exe -s 65536 .\lumo\out\main.ihx .\lumo\main.bin)"},
              {"voiceprog/compile",
               R"(riscv-none-embed-g++ -march=rv32imafc -mabi=ilp32f -mcmodel=medlow -msmall-data-limit=8 -msave-restore -mfdiv -Os -fmessage-length=0 -fsigned-char -ffunction-sections -fdata-sections -fno-delete-null-pointer-checks -fno-unroll-loops  -fpermissive  -g3 -I"../../../../../driver/ASR_chip_driver/inc" -I"../../../../../components/log" -I"../../../../../system" -I"../../../../../projects/sample_gpio/src" -I"../../../../../projects/sample_gpio/src/CString"  -I"../../../../../../myLib" -std=gnu11 -w -c -o "src/main.o" "../../../../../../main.c" )"},
              {"voiceprog/link",
               R"(riscv-none-embed-g++ -march=rv32imafc -mabi=ilp32f -mcmodel=medlow -msmall-data-limit=8 -msave-restore -mfdiv -Os -fmessage-length=0 -fsigned-char -ffunction-sections -fdata-sections -fno-delete-null-pointer-checks -fno-unroll-loops  -g3 -T "../../../src/ASR.lds" -nostartfiles -Xlinker --gc-sections -Xlinker  -L"../../../../../libs" -Wl,-Map,"sample_gpio.map" --specs=nano.specs -u _printf_float -o "sample_asr.elf"  ./system/ASR_handlers.o ./system/ASR_it.o ./system/ASR_system.o ./system/platform_config.o  ./startup/ASR_init.o ./startup/ASR_vtable.o ./startup/cpu_port.o  ./src/wiring.o  ./src/syscall.o ./src/main.o   asrcore.a  -lm -lstartup -lnmsis)"},
              {"voiceprog/image",
               R"(riscv-none-embed-objcopy -O binary "sample_asr.elf"  "..\..\..\..\..\..\user_code\user.bin" )"},
              {"voiceprog/download",
               R"(-w -c CI112X -b1500000 -f asr-mcu\Firmware_1.0.0_.bin --step1-baudrate 115200 -n COM{N})"},
              {"ch32hex/compile", kCh32Compile},
              {"ch32hex/convert",
               R"({T}\lumo-asr\RISCV-GCC\bin\riscv-none-embed-objcopy -O ihex "user.elf" {D}\main.hex)"},
              {"ch32drive/compile", kCh32Compile},
              {"ch32drive/convert",
               R"({T}\lumo-asr\RISCV-GCC\bin\riscv-none-embed-objcopy -O binary "user.elf" "download.bin" )"},
              {"ch57build/compile",
               R"({T}\lumo-asr\RISCV-GCC\bin\riscv-none-embed-g++ -march=rv32imac -mabi=ilp32 -msmall-data-limit=8 -mno-save-restore -Os -fmessage-length=0  -fpermissive -fsigned-char -ffunction-sections -fdata-sections -fno-rtti -fno-exceptions -Wunused -Wuninitialized  -g -I. -I{T}\ch57x\temp\ -I{T}\ch57x\inc -I{T}\ch57x\StdPeriphDriver -I{T}\ch57x\myLib  -std=gnu99 -c  -o ch57x\main.o {T}\ch57x\main.c)"},
              {"ch57build/link", Ch57Link(false)},
              {"ch57build/link+CH57X_BLEInit", Ch57Link(true)},
              {"ch57build/convert",
               R"({T}\lumo-asr\RISCV-GCC\bin\riscv-none-embed-objcopy -O binary "ch57x\user.elf" "ch57x\download.bin" )"},
          };
  for (const bool drive : {false, true}) {
    const std::string tool = drive ? "ch32drive/" : "ch32hex/";
    for (const bool serial : {false, true})
      for (const bool rtos : {false, true})
        lines[tool + Ch32LinkEntry(serial, rtos)] = Ch32Link(serial, rtos, drive);
  }
  return lines;
}

}  // namespace

std::string ToolLine(const std::string& tool, const std::string& entry) {
  static const std::map<std::string, std::string> lines = Entries();
  const auto line = lines.find(tool + "/" + entry);
  if (line == lines.end()) throw std::out_of_range("no line " + entry + " of " + tool);
  return line->second;
}

std::string Ch32LinkEntry(bool serial, bool rtos) {
  return std::string("link") + (serial ? "+HardwareSerial" : "") + (rtos ? "+FreeRTOS" : "");
}

std::string FillHole(std::string text, const std::string& hole, const std::string& value) {
  for (size_t at = text.find(hole); at != std::string::npos;
       at = text.find(hole, at + value.size()))
    text.replace(at, hole.size(), value);
  return text;
}

}  // namespace e2e
