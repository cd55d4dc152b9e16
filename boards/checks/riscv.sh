# shellcheck shell=bash disable=SC2154  # dir, scratch, sim and the rest are set by lib.sh
# What the checks of the RISC-V boards share: the host checks of the drawing code and the
# simulator; building a CH32V103 or CH573 program with the tools' lines, inspecting its ELF
# file, binary and HEX file, and running it in tests/rv32sim.c. The functions that read a
# linked program take its files as arguments; the simulator's output goes to the scratch
# folder.
# shellcheck disable=SC2015  # each "A && B || { report; return 1; }" is meant so

# riscv_host_checks: the drawing code of the RISC-V boards on the host under the address
# sanitizer, and the RV32IMAC simulator that runs their images.
riscv_host_checks() {
  check "host: glyph drawing (layout, placement, cell replacement, clipping)" host_display_test
  sim=$scratch/rv32sim
  check "host: build the RV32IMAC simulator" \
    cc -std=gnu11 -O2 -Wall -Wextra -Werror -o "$sim" "$BOARDS/tests/rv32sim.c"
}
host_display_test() {
  cc -std=gnu11 -Wall -Wextra -Werror -fsanitize=address,undefined -fno-sanitize-recover=all \
    -I"$BOARDS/src/common" "$BOARDS/src/common/display.c" "$BOARDS/tests/display_test.c" \
    -o "$scratch/display_test" && "$scratch/display_test"
}

# build_user LABEL ELF BIN HEX LINE...: the earlier outputs removed (paths relative to the
# tool folder), then the compile, link and convert lines in turn, as one check.
build_user() {
  local label=$1 elf=$2 bin=$3 hex=$4
  shift 4
  rm -f "$dir/$elf" "$dir/$bin" "$dir/$hex"
  check "$label: build (compile, link, objcopy to hex and binary)" run_each "$@"
}

# sym ELF SYMBOL: the symbol's address as 0x..., empty when it is not there.
sym() { riscv64-unknown-elf-nm -C "$1" | awk -v s="$2" '$3 == s { print "0x" $1; exit }'; }

# inspect ELF BIN HEX FLASH_SIZE RAM_END EXPECT_CTOR(0/1) GLYPH_SYMBOL=HEX...
inspect() {
  local elf=$1 bin=$2 hex=$3 flash=$4 ram_end=$5 ctor=$6
  shift 6
  inspect_entry "$elf" && inspect_vectors "$elf" "$bin" &&
    inspect_layout "$elf" "$bin" "$flash" "$ram_end" && inspect_glyphs "$elf" "$bin" "$@" &&
    inspect_data "$elf" "$bin" && { [ "$ctor" = 0 ] || inspect_constructor "$elf" "$bin"; } &&
    inspect_tls "$elf" && inspect_hex "$hex" "$bin"
}

# The entry is _start at address 0, and word 0 is a jump to handle_reset.
inspect_entry() {
  local start entry
  start=$(sym "$1" _start)
  entry=$(riscv64-unknown-elf-readelf -h "$1" | awk '/Entry point/ { print $4 }')
  [ -n "$start" ] && [ $((entry)) -eq $((start)) ] && [ $((start)) -eq 0 ] ||
    { echo "entry $entry, _start $start"; return 1; }
  riscv64-unknown-elf-objdump -d --start-address=0 --stop-address=4 "$1" |
    grep -Eq '^ +0:.*[[:space:]]j[[:space:]]+[0-9a-f]+ <handle_reset>' ||
    { echo "word 0 is not the jump to handle_reset"; return 1; }
}

# The core's handler slots hold the handlers' addresses.
inspect_vectors() {
  local slot name
  for slot in 2:NMI_Handler 3:HardFault_Handler 12:SysTick_Handler 14:SW_Handler; do
    name=${slot#*:}
    [ $((0x$(word_at "$2" $((${slot%%:*} * 4))))) -eq $(($(sym "$1" "$name"))) ] ||
      { echo "vector slot ${slot%%:*} is not $name"; return 1; }
  done
}

# The image fits the flash, and the stack top is the end of RAM.
inspect_layout() {
  local size
  size=$(stat -c %s "$2")
  [ "$size" -le "$3" ] || { echo "image of $size bytes exceeds the flash"; return 1; }
  [ $(($(sym "$1" _stack_top))) -eq $(($4)) ] || { echo "stack top is not the RAM end"; return 1; }
}

# Each glyph array is in the image at its own address.
inspect_glyphs() {
  local elf=$1 bin=$2 pair glyph glyph_hex at
  shift 2
  for pair in "$@"; do
    glyph=${pair%%=*}
    glyph_hex=${pair#*=}
    at=$(sym "$elf" "$glyph")
    [ -n "$at" ] && [ "$(hex_at "$bin" "$at" $((${#glyph_hex} / 2)))" = "$glyph_hex" ] ||
      { echo "glyph array $glyph not found at ${at:-?} in the image"; return 1; }
  done
}

# The initialised variable data_marker (0x5eed1234) is in the load image where the start-up
# code copies it from.
inspect_data() {
  local marker lma
  marker=$(sym "$1" data_marker)
  lma=$(($(sym "$1" _data_lma) + marker - $(sym "$1" _data_start)))
  [ "$(word_at "$2" "$lma")" = 5eed1234 ] ||
    { echo "data_marker's initial value is not at its load address $lma"; return 1; }
}

# The constructor table lists the program's initialiser.
inspect_constructor() {
  local table_start table_end fn
  table_start=$(sym "$1" __init_array_start)
  table_end=$(sym "$1" __init_array_end)
  fn=$(riscv64-unknown-elf-nm "$1" | awk '$3 ~ /^_GLOBAL__sub_I_/ { print "0x" $1; exit }')
  [ -n "$fn" ] && [ $((table_end - table_start)) -ge 4 ] &&
    [ $((0x$(word_at "$2" "$table_start"))) -eq $((fn)) ] ||
    { echo "the init table does not hold the program's initialiser"; return 1; }
}

# tp is pointed at __tls_base: it must be where the TLS segment starts, and the zeroed data
# must not overlap the segment.
inspect_tls() {
  local tls tls_size bss
  read -r tls tls_size < <(riscv64-unknown-elf-readelf -lW "$1" | awk '$1 == "TLS" { print $3, $6 }')
  bss=$(riscv64-unknown-elf-readelf -SW "$1" | sed -n 's/^ *\[ *[0-9]*\] *\.bss  *[A-Z]*  *\([0-9a-f]*\) .*/0x\1/p')
  [ -n "$tls" ] || return 0
  [ $((tls)) -eq $(($(sym "$1" __tls_base))) ] ||
    { echo "TLS segment at $tls, tp at $(sym "$1" __tls_base)"; return 1; }
  [ $((tls + tls_size)) -le $((bss)) ] ||
    { echo "TLS segment $tls+$tls_size overlaps .bss at $bss"; return 1; }
}

# The HEX file holds the same image.
inspect_hex() {
  riscv64-unknown-elf-objcopy -I ihex -O binary "$1" "$scratch/from-hex.bin" &&
    cmp "$scratch/from-hex.bin" "$2"
}

# simulate ELF BIN FLASH_SIZE RAM_BASE RAM_SIZE EXIT UART_ADDR UART_TEXT [--or A=B]...
# Runs the image from reset to its stop and checks the exit status (main's return value),
# the bytes sent to the UART and that data_marker holds its initial value in RAM. Leaves
# the display frame's hex in $scratch/frame.
simulate() {
  local elf=$1 bin=$2 flash=$3 ram=$4 ram_size=$5 want_exit=$6 uart=$7 want_text=$8
  shift 8
  "$sim" "$bin" 0 "$flash" "$ram" "$ram_size" "$@" --uart "$uart=$scratch/uart" \
    --dump "$(sym "$elf" display_frame):1024" --dump "$(sym "$elf" data_marker):4" \
    >"$scratch/sim.out" || return 1
  local got_exit
  got_exit=$(sed -n '1s/^exit //p' "$scratch/sim.out")
  sed -n 2p "$scratch/sim.out" >"$scratch/frame"
  [ "$got_exit" = "$want_exit" ] || { echo "main returned $got_exit, expected $want_exit"; return 1; }
  [ "$(sed -n 3p "$scratch/sim.out")" = 3412ed5e ] || { echo "data_marker lost its value"; return 1; }
  printf '%b' "$want_text" >"$scratch/uart.want"
  cmp "$scratch/uart" "$scratch/uart.want" || {
    echo "UART output:"; od -c "$scratch/uart" | head; return 1; }
}

# frame_has GLYPH_HEX SIZE COUNT X_BYTE Y: the simulated frame holds COUNT glyphs of SIZE
# (a whole number of bytes wide) drawn at byte column X_BYTE, row Y.
frame_has() {
  local hex=$1 size=$2 count=$3 xb=$4 y=$5 frame rb r i want got
  frame=$(cat "$scratch/frame")
  rb=$((size / 8))
  for ((r = 0; r < size; r++)); do
    want=""
    for ((i = 0; i < count; i++)); do want+=${hex:$(((i * size * rb + r * rb) * 2)):$((rb * 2))}; done
    got=${frame:$((((y + r) * 16 + xb) * 2)):$((count * rb * 2))}
    [ "$got" = "$want" ] || { echo "frame row $((y + r)): $got, expected $want"; return 1; }
  done
}

# add_size LABEL ELF BIN: a summary line with the program's section sizes and image size;
# none for a program whose build failed.
add_size() {
  [ -f "$2" ] && [ -f "$3" ] || return 0
  sizes+="$1: $(riscv64-unknown-elf-size "$2" | awk 'NR == 2 { print "text " $1 ", data " $2 ", bss " $3 }'), $(basename "$3") $(stat -c %s "$3") bytes"$'\n'
}
