# shellcheck shell=bash disable=SC2154  # dir, scratch, sim and the rest are set by lib.sh
# The voice module's tree (asr-mcu/), sourced by check-boards: a program as the tool leaves it
# compiled, linked and converted with voiceprog's three lines in the SDK's build folder; the
# ELF file and user.bin inspected and run from reset in the RV32IMAC simulator; the download
# file of makebin.bat checked field by field; a rebuild over the tool folder, a missing
# image and a C++ compile tried. How voiceprog reports a compile error (on the pupil's line)
# is tests/e2e's (RealRiscv, RealCompilers).
# shellcheck disable=SC2015  # each "A && B || { report; return 1; }" is meant so

ASR_COMPILE=$(expected voiceprog compile)
ASR_LINK=$(expected voiceprog link)
ASR_IMAGE=$(expected voiceprog image)
ASR_BATCH=$(expected voiceprog batch)
asr=$dir/asr-mcu
asr_build=$asr/ASR_MCU_SDK/projects/sample_gpio/project_file/eclipse/pr_output
asr_elf=$asr_build/sample_asr.elf
asr_bin=$asr/user_code/user.bin
asr_fw=$asr/Firmware_1.0.0_.bin
ASR_FLASH=0x00080000
ASR_SIM=(0x00080000 524288 0x20000000 65536)

# asr_run LINE: a toolchain line as the tool runs it: in the build folder, with the toolchain
# folder as the last entry of PATH.
asr_run() { PATH="$PATH:$dir/lumo-asr/RISCV-GCC/bin" run_in "$asr_build" "$1"; }

# The program's own header in myLib, the glyph arrays inserted before main as the tool
# does (each followed by a #line directive naming the host's line of main, 7), every size
# drawn at the text cursor (line wrap, clipping at the bottom, a cursor past the frame), one
# character drawn at a place over two others, a constructor, the log port, printf, a pin and
# a delay. main's value shows the float unit's state.
mkdir -p "$asr/myLib"
printf '#define PUPIL_STEPS 3\n' >"$asr/myLib/pupil_steps.h"
cat >"$asr/main.c" <<EOF
#include "asr.h"
#include "pupil_steps.h"
volatile uint32_t data_marker = 0x5eed1234;
uint32_t zeroed[4];
static int configured;
__attribute__((constructor)) static void configure(void) { configured = 40; }

const uint8_t hz12_CAC0[24]={$GLYPH12};
#line 7

const uint8_t hz16_C4E3BAC3[64]={$GLYPH16};
#line 7

const uint8_t hz24_BAC3[72]={$GLYPH24};
#line 7

const uint8_t hz32_C0B6[128]={$GLYPH32};
#line 7
int main() {
  char digits[12];
  if (log_init(asr_platform.log_baud) != 0) return 1;
  log_print(str_from_int(digits, -1234));
  log_printf(" %s %u\n", str_from_hex(digits, data_marker), (unsigned)SystemCoreClock);
  printf("steps %d\n", PUPIL_STEPS);
  pinMode(PB4, OUTPUT);
  digitalWrite(PB4, HIGH);
  delay(1);
  draw_hanzi_16(2, hz16_C4E3BAC3);
  draw_hanzi_12(1, hz12_CAC0);
  draw_hanzi_24(1, hz24_BAC3);
  draw_hanzi_32(1, hz32_C0B6);
  draw_hanzi_32(1, hz32_C0B6);
  display_cursor(120, 56);
  draw_hanzi_16(1, hz16_C4E3BAC3);
  display_cursor(8, 56);
  draw_hanzi_16(1, hz16_C4E3BAC3);
  display_glyphs_12(1, hz12_CAC0, 60, 4);
  return configured + (int)((__get_MSTATUS() & MSTATUS_FS) >> 13) + (int)(zeroed[0] | zeroed[3]) +
         (int)(data_marker - 0x5eed1234);
}
EOF
rm -f "$asr_build/src/main.o" "$asr_elf" "$asr_build/sample_gpio.map" "$asr_bin" "$asr_fw"
# The three lines and their files; the symbols of the linked program, read once: asr_sym
# SYMBOL is its address.
asr_build_all() {
  rm -f "$scratch/asr.nm"
  asr_run "$ASR_COMPILE" && [ -f "$asr_build/src/main.o" ] || { echo "compile: no src/main.o"; return 1; }
  asr_run "$ASR_LINK" && [ -f "$asr_elf" ] && [ -f "$asr_build/sample_gpio.map" ] ||
    { echo "link: no sample_asr.elf and sample_gpio.map"; return 1; }
  riscv64-unknown-elf-nm "$asr_elf" >"$scratch/asr.nm"
  asr_run "$ASR_IMAGE" && [ -s "$asr_bin" ] || { echo "objcopy: no user_code/user.bin"; return 1; }
}
asr_sym() { awk -v s="$1" '$3 == s { print "0x" $1; exit }' "$scratch/asr.nm"; }
check "voice module: build in the build folder (compile with myLib on the include path, link with the map, objcopy to user_code/user.bin)" \
  asr_build_all

# --- The image ---------------------------------------------------------------------------
# le32_at FILE OFFSET: the little-endian word there, as a number.
le32_at() { echo $((0x$(word_at "$1" "$2"))); }
# jump_target FILE OFFSET: where the jump at OFFSET of the flat image goes (image at flash).
jump_target() {
  riscv64-unknown-elf-objdump -D -b binary -m riscv:rv32 --adjust-vma=$ASR_FLASH \
    --start-address=$((ASR_FLASH + $2)) --stop-address=$((ASR_FLASH + $2 + 4)) "$1" |
    awk '$3 == "j" { print $4 }'
}
# An RV32 (32-bit class) RISC-V file with compressed code and the single-float ABI, its entry
# word 0 of the image at the start of flash, a jump to the reset code.
asr_inspect_entry() {
  local flags start entry
  [ "$(hex_at "$asr_elf" 0 5)" = 7f454c4601 ] || { echo "not a 32-bit ELF file"; return 1; }
  [ "$(hex_at "$asr_elf" 18 2)" = f300 ] || { echo "machine $(hex_at "$asr_elf" 18 2), not RISC-V"; return 1; }
  flags=$(le32_at "$asr_elf" 36)
  [ $((flags & 0x6)) -eq 2 ] && [ $((flags & 0x1)) -eq 1 ] ||
    { echo "e_flags $(printf 0x%x "$flags"): not RVC with EF_RISCV_FLOAT_ABI_SINGLE"; return 1; }
  start=$(asr_sym _start)
  entry=$(riscv64-unknown-elf-readelf -h "$asr_elf" | awk '/Entry point/ { print $4 }')
  [ -n "$start" ] && [ $((entry)) -eq $((start)) ] && [ $((start)) -eq $((ASR_FLASH)) ] ||
    { echo "entry $entry, _start $start"; return 1; }
  [ $(($(jump_target "$asr_bin" 0))) -eq $(($(asr_sym reset_handler))) ] ||
    { echo "word 0 of user.bin is not the jump to reset_handler"; return 1; }
}
# The vector table is aligned for vectored mode; its entries jump to their handlers.
asr_inspect_vectors() {
  local table slot name
  table=$(asr_sym vector_table)
  [ $((table % 128)) -eq 0 ] || { echo "vector_table at $table is not 128-aligned"; return 1; }
  for slot in 0:Exception_Handler 3:SW_Handler 7:SysTimer_Handler 16:UART0_Handler 18:TIMER0_Handler 31:Default_Handler; do
    name=${slot#*:}
    [ $(($(jump_target "$asr_bin" $((table - ASR_FLASH + ${slot%%:*} * 4))))) -eq $(($(asr_sym "$name"))) ] ||
      { echo "vector ${slot%%:*} does not jump to $name"; return 1; }
  done
}
# The image fits the flash; the stack starts at the end of RAM; the glyph arrays, and
# data_marker's initial value at its load address, are in user.bin.
asr_inspect_contents() {
  [ "$(stat -c %s "$asr_bin")" -le 524288 ] || { echo "user.bin exceeds the flash"; return 1; }
  [ $(($(asr_sym _stack_top))) -eq $((0x20010000)) ] || { echo "stack top is not the RAM end"; return 1; }
  local pair glyph glyph_hex at lma
  for pair in "hz16_C4E3BAC3=$GLYPH16_HEX" "hz12_CAC0=$GLYPH12_HEX" "hz24_BAC3=$GLYPH24_HEX" "hz32_C0B6=$GLYPH32_HEX"; do
    glyph=${pair%%=*}
    glyph_hex=${pair#*=}
    at=$(asr_sym "$glyph")
    [ -n "$at" ] && [ "$(hex_at "$asr_bin" $((at - ASR_FLASH)) $((${#glyph_hex} / 2)))" = "$glyph_hex" ] ||
      { echo "glyph array $glyph not found at ${at:-?} in user.bin"; return 1; }
  done
  lma=$(($(asr_sym _data_lma) + $(asr_sym data_marker) - $(asr_sym _data_start)))
  [ "$(word_at "$asr_bin" $((lma - ASR_FLASH)))" = 5eed1234 ] ||
    { echo "data_marker's initial value is not at its load address $lma"; return 1; }
}
asr_inspect() { asr_inspect_entry && asr_inspect_vectors && asr_inspect_contents; }
check "voice module: image (RV32, single-float ABI, entry and reset jump, vector table, glyph arrays, data image)" \
  asr_inspect
# The map shows the libraries found through the -L that the second -Xlinker passes on.
asr_map() {
  local map=$asr_build/sample_gpio.map member
  for member in 'libstartup.a(startup_lib.o)' 'libnmsis.a(core_csr.o)' 'asrcore.a(log.o)' \
    '.rodata.hz16_C4E3BAC3' './src/main.o'; do
    grep -qF "$member" "$map" || { echo "sample_gpio.map does not mention $member"; return 1; }
  done
}
check "voice module: the map lists the libraries from ASR_MCU_SDK/libs and the program's arrays" asr_map

# --- The program run from reset ------------------------------------------------------------
asr_simulate() {
  "$sim" "$asr_bin" "${ASR_SIM[@]}" --or 0x40010004=0x1 --uart "0x40010000=$scratch/asr.uart" \
    --dump "$(asr_sym display_frame):1024" --dump "$(asr_sym data_marker):4" \
    --dump 0x40020000:8 --dump 0x40021000:8 >"$scratch/asr.sim" || return 1
  local got
  mapfile -t got <"$scratch/asr.sim"
  # 40 from the constructor, 1 for the float unit in its initial state.
  [ "${got[0]}" = "exit 41" ] || { echo "${got[0]}, expected exit 41"; return 1; }
  [ "${got[2]}" = 3412ed5e ] || { echo "data_marker lost its value"; return 1; }
  # PA2 (TX) an output at its idle level high; PB4 an output driven high.
  [ "${got[3]}" = 0400000004000000 ] || { echo "GPIOA DIR OUT ${got[3]}"; return 1; }
  [ "${got[4]}" = 1000000010000000 ] || { echo "GPIOB DIR OUT ${got[4]}"; return 1; }
  printf -- '-1234 5EED1234 96000000\nsteps 3\n' >"$scratch/asr.uart.want"
  cmp "$scratch/asr.uart" "$scratch/asr.uart.want" || { echo "UART0 output:"; od -c "$scratch/asr.uart" | head; return 1; }
}
check "voice module: runs from reset (float unit on, constructor, zeroed and copied data, log port, printf, pin)" \
  asr_simulate
asr_frame() {
  expect_cells 16 128 64 "16 0 0 ${GLYPH16_HEX:0:64}" "16 16 0 ${GLYPH16_HEX:64}" \
    "12 32 0 $GLYPH12_HEX" "24 44 0 $GLYPH24_HEX" "32 68 0 $GLYPH32_HEX" \
    "32 0 32 $GLYPH32_HEX" "16 8 56 ${GLYPH16_HEX:0:64}" "12 60 4 $GLYPH12_HEX"
  same_frame "display frame" "$(sed -n 2p "$scratch/asr.sim")" 16
}
check "voice module: the display frame holds the glyphs (cursor, line wrap, clipping, placed cell)" asr_frame
add_size "voice module sample" "$asr_elf" "$asr_bin"
if [ -f "$asr_elf" ]; then
  sizes+="voice module sample: undefined in sample_asr.elf: $(riscv64-unknown-elf-nm -u "$asr_elf" | awk '{ print $2 }' | tr '\n' ' ')(from -u, nothing defines it)"$'\n'
fi

# --- The download file -------------------------------------------------------------------
# byte_sum FILE: the file's bytes added up, modulo 2^32.
byte_sum() {
  local sum=0 b
  for b in $(od -An -v -tu1 "$1"); do sum=$((sum + b)); done
  echo $((sum & 0xFFFFFFFF))
}
# The header's fields, then user.bin after it.
asr_firmware() {
  local length
  length=$(stat -c %s "$asr_bin")
  [ "$(stat -c %s "$asr_fw")" -eq $((32 + length)) ] || { echo "Firmware_1.0.0_.bin is not 32 + $length bytes"; return 1; }
  [ "$(hex_at "$asr_fw" 0 4)" = 4c564657 ] || { echo "magic $(hex_at "$asr_fw" 0 4), expected LVFW"; return 1; }
  [ "$(le32_at "$asr_fw" 4)" -eq 1 ] || { echo "format version $(le32_at "$asr_fw" 4)"; return 1; }
  [ "$(le32_at "$asr_fw" 8)" -eq $(($(asr_sym _start))) ] || { echo "load address is not the image's entry"; return 1; }
  [ "$(le32_at "$asr_fw" 12)" -eq "$length" ] || { echo "image length $(le32_at "$asr_fw" 12), expected $length"; return 1; }
  [ "$(le32_at "$asr_fw" 16)" -eq "$(byte_sum "$asr_bin")" ] || { echo "image sum $(le32_at "$asr_fw" 16), expected $(byte_sum "$asr_bin")"; return 1; }
  head -c 20 "$asr_fw" >"$scratch/fw.head"
  [ "$(le32_at "$asr_fw" 20)" -eq "$(byte_sum "$scratch/fw.head")" ] || { echo "header sum is not that of bytes 0 to 19"; return 1; }
  [ "$(hex_at "$asr_fw" 24 8)" = 0000000000000000 ] || { echo "reserved bytes are not zero"; return 1; }
  cmp <(tail -c +33 "$asr_fw") "$asr_bin" || { echo "the image after the header is not user.bin"; return 1; }
}
# The batch file as the tool hands off to it, from the tool folder: one line, and the file.
asr_makebin() {
  hand_off "$ASR_BATCH" >"$scratch/makebin.out" || return 1
  cat "$scratch/makebin.out"
  [ "$(wc -l <"$scratch/makebin.out")" -eq 1 ] || { echo "makebin.bat printed more than a line"; return 1; }
  asr_firmware
}
check "voice module: makebin.bat from the tool folder writes the header and user.bin after it" asr_makebin

# build-boards again over the tool folder: it renews its own files and leaves the tool's.
asr_rebuild() {
  local f kept=()
  for f in "$asr/main.c" "$asr/myLib/pupil_steps.h" "$asr_build/src/main.o" "$asr_elf" \
    "$asr_build/sample_gpio.map" "$asr_bin" "$asr_fw"; do
    cp "$f" "$scratch/kept.$(basename "$f")"
    kept+=("$f")
  done
  rm "$asr_build/asrcore.a"
  touch "$asr_build/system/stale.o"
  "$BOARDS/build-boards" "$dir" || return 1
  for f in "${kept[@]}"; do cmp "$f" "$scratch/kept.$(basename "$f")" || return 1; done
  [ -f "$asr_build/asrcore.a" ] || { echo "asrcore.a not rebuilt"; return 1; }
  [ ! -e "$asr_build/system/stale.o" ] || { echo "a stale file in pr_output/system survived"; return 1; }
  [ -x "$asr/makebin.bat" ] || { echo "makebin.bat is missing or not executable"; return 1; }
  [ -d "$asr/user_code" ] || { echo "user_code/ is missing"; return 1; }
}
check "voice module: build-boards over the tool folder keeps the program, its objects, images and myLib" asr_rebuild

asr_no_image() {
  local before after
  rm -f "$asr_bin"
  before=$(ls -l --time-style=full-iso "$asr")
  if hand_off "$ASR_BATCH" >"$scratch/makebin.out" 2>&1; then
    echo "makebin.bat succeeded without user.bin"; return 1
  fi
  cat "$scratch/makebin.out"
  grep -q 'user.bin' "$scratch/makebin.out" || { echo "its message does not name user.bin"; return 1; }
  after=$(ls -l --time-style=full-iso "$asr")
  [ "$before" = "$after" ] || { echo "asr-mcu/ changed"; return 1; }
  cmp "$asr_fw" "$scratch/kept.Firmware_1.0.0_.bin"
}
check "voice module: makebin.bat without user.bin exits non-zero and writes nothing" asr_no_image

# --- Other programs ----------------------------------------------------------------------
# A C++ compile of the same program links with the board objects only if the headers give
# C linkage.
asr_cxx() {
  asr_run "${ASR_COMPILE/-std=gnu11/-x c++ -std=gnu++17}" && asr_run "$ASR_LINK"
}
check "voice module: the headers serve a C++ compile of the program too" asr_cxx
