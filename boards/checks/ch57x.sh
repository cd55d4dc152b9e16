# shellcheck shell=bash disable=SC2154  # dir, scratch, sim and the rest are set by lib.sh
# The CH573 tree (ch57x/), sourced by check-boards: programs without and with the BLE library
# and with a handler of their own, built with ch57build's lines, their images inspected and
# run in the RV32IMAC simulator.

CH57_COMPILE=$(expected ch57build compile)
CH57_LINK=$(expected ch57build link)
CH57_LINK_BLE=$(expected ch57build link+CH57X_BLEInit)
CH57_TO_BIN=$(expected ch57build convert)
# ch57build writes no HEX file. The check makes one with its convert line in HEX format, so
# that the image is compared with a HEX file of the same ELF file as on the CH32V103.
CH57_TO_HEX=${CH57_TO_BIN/-O binary/-O ihex}
CH57_TO_HEX=${CH57_TO_HEX/download.bin/main.hex}
CH57_SIM=(458752 0x20003800 18432)

# ch57_build LABEL LINK: the program in ch57x/main.c compiled, linked with LINK, converted.
ch57_build() {
  build_user "$1" ch57x/user.elf ch57x/download.bin ch57x/main.hex \
    "$CH57_COMPILE" "$2" "$CH57_TO_HEX" "$CH57_TO_BIN"
}
# ch57_inspect GLYPH_SYMBOL=HEX...: the linked program's image.
ch57_inspect() {
  inspect "$dir/ch57x/user.elf" "$dir/ch57x/download.bin" "$dir/ch57x/main.hex" 458752 0x20008000 0 "$@"
}
# ch57_simulate EXIT UART_TEXT: the linked program run from reset, UART1 read.
ch57_simulate() {
  simulate "$dir/ch57x/user.elf" "$dir/ch57x/download.bin" "${CH57_SIM[@]}" "$1" 0x40003408 "$2"
}

# --- Without the BLE library ------------------------------------------------------------
# The programs are as ch57build leaves them: the glyph array after the board header's include,
# followed by a #line directive naming the host's line of what comes after it.
cat >"$dir/ch57x/main.c" <<EOF
#include "CH57x_common.h"

const uint8_t hz16_C4E3BAC3[64]={$GLYPH16};
#line 2
#include <stdio.h>

volatile uint32_t data_marker = 0x5eed1234;
static uint8_t first_word[4];

int main(void){
  pinMode(PB4, OUTPUT);
  if (debug_init(115200) != 0) return 1;
  if (ISP_FlashRead(0, first_word, sizeof first_word) != ISP_OK) return 2;
  draw_hanzi_16(2,hz16_C4E3BAC3, 0, 0);
  for (int i = 0; i < 2; ++i) {
    digitalWrite(PB4, i & 1);
    delay(1);
  }
  printf("flash %02x\n", first_word[0]);
  return first_word[0] + (int)(data_marker - 0x5eed1234);
}
EOF
ch57_build "ch57x plain" "$CH57_LINK"
check "ch57x plain: image (entry, vectors, glyphs, data image, TLS, hex)" \
  ch57_inspect "hz16_C4E3BAC3=$GLYPH16_HEX"
check "ch57x plain: runs (flash read of the reset jump, UART1 output)" ch57_simulate 111 'flash 6f\n'
check "ch57x plain: the glyphs are drawn into the display frame" frame_has "$GLYPH16_HEX" 16 2 0 0
add_size "ch57x plain" "$dir/ch57x/user.elf" "$dir/ch57x/download.bin"

# --- With the BLE library ---------------------------------------------------------------
cat >"$dir/ch57x/main.c" <<EOF
#include "CH57x_common.h"

const uint8_t hz32_C0B6[128]={$GLYPH32};
#line 2
volatile uint32_t data_marker = 0x5eed1234;

int main(void){
  CH57X_BLEInit();
  draw_hanzi_32(1,hz32_C0B6, 96, 32);
  return (CH57X_BLEInitialised() ? 5 : 6) + (int)(data_marker - 0x5eed1234);
}
EOF
ch57_build "ch57x BLE" "$CH57_LINK_BLE"
check "ch57x BLE: image (entry, vectors, glyphs, data image, TLS, hex)" \
  ch57_inspect "hz32_C0B6=$GLYPH32_HEX"
check "ch57x BLE: runs" ch57_simulate 5 ''
check "ch57x BLE: the glyph is drawn into the display frame" frame_has "$GLYPH32_HEX" 32 1 12 32
add_size "ch57x BLE" "$dir/ch57x/user.elf" "$dir/ch57x/download.bin"
# The link line without the word links no BLE library: the program's call stays undefined.
without_ble() {
  if run "$CH57_LINK" >"$scratch/err"; then echo "linked without the BLE library"; return 1; fi
  grep -q "undefined reference to .CH57X_BLEInit" "$scratch/err" || { cat "$scratch/err"; return 1; }
}
check "ch57x BLE: without -lCH57xBLE the link fails on CH57X_BLEInit" without_ble

# --- A handler of the program's own -----------------------------------------------------
cat >"$dir/ch57x/main.c" <<EOF
#include "CH57x_common.h"

volatile uint32_t data_marker = 0x5eed1234;
volatile uint32_t ticks;
__attribute__((interrupt)) void SysTick_Handler(void) { ++ticks; }

int main(void){ return (int)(ticks + data_marker - 0x5eed1234); }
EOF
ch57_build "ch57x own handler" "$CH57_LINK"
check "ch57x own handler: image (the program's SysTick_Handler in its vector slot)" ch57_inspect
check "ch57x own handler: runs" ch57_simulate 0 ''
own_handler() {
  riscv64-unknown-elf-nm "$dir/ch57x/user.elf" | grep -q ' T SysTick_Handler$' ||
    { echo "SysTick_Handler is not the program's"; return 1; }
}
check "ch57x own handler: the program's definition replaces the default" own_handler
