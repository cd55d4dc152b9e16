# shellcheck shell=bash disable=SC2154  # dir, scratch, sim and the rest are set by lib.sh
# The CH32V103 tree (ch32v103/), sourced by check-boards: two programs built with the lines of
# ch32hex and ch32drive, their images inspected and run in the RV32IMAC simulator. How the
# tools report the compiler's failures through the shim is tests/e2e's (RealToolchain).

# The tools' lines. The two tools compile alike; ch32hex links with normal.ld and wiring_n.o,
# ch32drive with Link.ld and wiring.o; both convert user.elf, to main.hex on the desktop and
# to download.bin.
CH32_COMPILE=$(expected ch32hex compile)
CH32_DRIVE_COMPILE=$(expected ch32drive compile)
CH32_HEX_LINK=$(expected ch32hex link)
CH32_DRIVE_LINK_SERIAL_RTOS=$(expected ch32drive link+HardwareSerial+FreeRTOS)
CH32_TO_HEX=$(expected ch32hex convert)
CH32_TO_BIN=$(expected ch32drive convert)
CH32_HEX=desktop/main.hex  # where {D}\main.hex of the convert line is, from the tool folder

# CH32V103 peripheral bits the simulator shows as set: the internal oscillator is ready,
# and the USART1 transmitter is empty.
CH32_SIM=(65536 0x20000000 20480)
CH32_PERIPH=(--or 0x40021000=0x2 --or 0x40013800=0x80)

# --- A plain program (ch32hex: normal.ld, wiring_n.o, the interrupt handlers object) -------
# The programs are as the tools leave them: each glyph array after the board header's include,
# followed by a #line directive naming the host's line of what comes after it.
cat >"$dir/ch32v103/main.cpp" <<EOF
#include "CH32V103.h"

const uint8_t hz16_C4E3BAC3[64]={$GLYPH16};
#line 2

const uint8_t hz12_CAC0[24]={$GLYPH12};
#line 2
#include <errno.h>
#include <stdlib.h>

volatile uint32_t data_marker = 0x5eed1234;
uint32_t zeroed[4];
static int read_config(void) { return (int)strtol("42", 0, 10) + errno; }
int config_value = read_config();  // run from the constructor table

int main(void){
  pinMode(PC13, OUTPUT);
  draw_hanzi_16(2,hz16_C4E3BAC3, 0, 0);
  draw_hanzi_12(1,hz12_CAC0, 32, 0);
  for (int i = 0; i < 3; ++i) {
    digitalWrite(PC13, i & 1);
    delay(1);
  }
  return config_value + (int)(zeroed[0] | zeroed[3]) + (int)(data_marker - 0x5eed1234);
}
EOF
build_user "ch32v103 plain" user.elf download.bin "$CH32_HEX" \
  "$CH32_COMPILE" "$CH32_HEX_LINK" "$CH32_TO_HEX" "$CH32_TO_BIN"
check "ch32v103 plain: image (entry, vectors, glyphs, data image, constructors, TLS, hex)" \
  inspect "$dir/user.elf" "$dir/download.bin" "$dir/$CH32_HEX" 65536 0x20005000 1 \
  "hz16_C4E3BAC3=$GLYPH16_HEX" "hz12_CAC0=$GLYPH12_HEX"
no_serial() {
  riscv64-unknown-elf-nm "$dir/user.elf" >"$scratch/nm" || return 1
  ! grep -q HardwareSerial "$scratch/nm"
}
check "ch32v103 plain: linked without HardwareSerial" no_serial
check "ch32v103 plain: runs (constructor, errno, zeroed data, copied data)" \
  simulate "$dir/user.elf" "$dir/download.bin" "${CH32_SIM[@]}" 42 0x40013804 "" "${CH32_PERIPH[@]}"
check "ch32v103 plain: the glyphs are drawn into the display frame" \
  frame_has "$GLYPH16_HEX" 16 2 0 0
add_size "ch32v103 plain (normal.ld)" "$dir/user.elf" "$dir/download.bin"

# --- Serial, String, C++ runtime and FreeRTOS (ch32drive: Link.ld, wiring.o, the port) -----
cat >"$dir/ch32v103/main.cpp" <<EOF
#include "CH32V103.h"

const uint8_t hz16_C4E3BAC3[64]={$GLYPH16};
#line 2
#include <stdio.h>

// FreeRTOS: the port's yield is called after the frame.
volatile uint32_t data_marker = 0x5eed1234;
__thread int tls_counter = 7;
HardwareSerial serial(1);

class Counter : public Print {
 public:
  explicit Counter(unsigned start) : count(start) {}
  size_t write(uint8_t) override { return ++count, 1; }
  using Print::write;
  unsigned count;
};

static Counter &counter() {
  static Counter instance(data_marker >> 31);  // a guarded local static
  return instance;
}

int main(void){
  if (!serial.begin(115200)) return 1;
  String text("frame ");
  text += String(42);
  serial.println(text);
  serial.println(text.length());
  char digits[12];
  serial.println(itoa(-1234, digits, 10));
  serial.println(data_marker, HEX);
  Counter *sink = new Counter(0);
  static_cast<Print *>(sink)->print("yes");
  const unsigned written = sink->count;
  delete sink;
  counter().print(-5L);
  printf("%u %u %d\n", written, counter().count, ++tls_counter);
  draw_hanzi_16(2,hz16_C4E3BAC3, 0, 16);
  vPortYield();
  return 3;
}
EOF
build_user "ch32v103 serial+FreeRTOS" user.elf download.bin "$CH32_HEX" \
  "$CH32_DRIVE_COMPILE" "$CH32_DRIVE_LINK_SERIAL_RTOS" "$CH32_TO_HEX" "$CH32_TO_BIN"
check "ch32v103 serial+FreeRTOS: image (entry, vectors, glyphs, data image, constructors, TLS, hex)" \
  inspect "$dir/user.elf" "$dir/download.bin" "$dir/$CH32_HEX" 65536 0x20005000 1 \
  "hz16_C4E3BAC3=$GLYPH16_HEX"
port_linked() { riscv64-unknown-elf-nm "$dir/user.elf" | grep -q ' vPortYield$'; }
check "ch32v103 serial+FreeRTOS: the port object provides the handlers and vPortYield" port_linked
check "ch32v103 serial+FreeRTOS: runs (USART1 output, String, new/delete, guard, printf, TLS)" \
  simulate "$dir/user.elf" "$dir/download.bin" "${CH32_SIM[@]}" 3 0x40013804 \
  'frame 42\r\n8\r\n-1234\r\n5EED1234\r\n3 2 8\n' "${CH32_PERIPH[@]}"
check "ch32v103 serial+FreeRTOS: the glyphs are drawn into the display frame" \
  frame_has "$GLYPH16_HEX" 16 2 0 16
add_size "ch32v103 serial+FreeRTOS (Link.ld)" "$dir/user.elf" "$dir/download.bin"
