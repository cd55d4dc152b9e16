# shellcheck shell=bash disable=SC2154  # dir, scratch, sim and the rest are set by lib.sh
# The STC8 tree (lumo/), sourced by check-boards: a program shaped like the tool's built
# through the SDCC shims with stcprog's two lines, its 64 KiB image checked against the HEX
# file and run from reset to power-down in tests/mcs51sim.c (panel and badge frames, pins,
# timer 0). How stcprog reports SDCC's failures (a syntax error on the pupil's line, an
# undefined function that leaves a HEX file) is tests/e2e's (RealSdcc, RealCompilers,
# RealToolchain).
# shellcheck disable=SC2015  # each "A && B || { report; return 1; }" is meant so

STC_COMPILE=$(expected stcprog compile)
STC_MAKEBIN=$(expected stcprog convert)
# GBK text, as the host leaves it in comments and strings: "你好".
GBK_TEXT=$(printf '\xc4\xe3\xba\xc3')

# stc_map NAME: the value of NAME in SDCC's map of the last link; stc_sym SYMBOL: a C symbol's.
stc_map() { awk -v s="$1" '{ for (i = 2; i <= NF; i++) if ($i == s) { print "0x" $(i - 1); exit } }' "$dir/lumo/out/main.map"; }
stc_sym() { stc_map "_$1"; }
stc_clean() { rm -f "$dir"/lumo/out/* "$dir/lumo/main.bin"; }  # no earlier output passes for a run's

check "host: build the 8051 simulator" \
  cc -std=gnu11 -O2 -Wall -Wextra -Werror -o "$scratch/mcs51sim" "$BOARDS/tests/mcs51sim.c"

# --- The sample: five glyph arrays, GBK bytes in a comment and a string -------------------
# As the tool leaves the host's program: the prefix and each glyph array followed by a #line
# directive naming the host's line of what comes after it (the board header's include is line
# 1, "void setup" line 5).
stc_clean
cat >"$dir/lumo/main.c" <<EOF
#define _STC8
#line 1
#include <STC8HX.h>

code unsigned char hz32_BAC3[128]={$GLYPH32};
#line 2

code unsigned char hz24_BAC3[72]={$GLYPH24};
#line 2

code unsigned char hz16_C4E3BAC3[64]={$GLYPH16};
#line 2

code unsigned char hz12_BAC3[24]={$GLYPH12};
#line 2
/* $GBK_TEXT */
code char greeting[] = "$GBK_TEXT";
unsigned char setups, loops, levels;

code unsigned char hz11_C4E3BAC3CAC0BDE7C4E3[110]={$GLYPH11};
#line 5
void setup() {
  ++setups;
  pinMode(12, INPUT);
  pinMode(37, OUTPUT);
  digitalWrite(37, LOW);
  show_font16(2,hz16_C4E3BAC3);
  show_font12(1,hz12_BAC3);
  show_font24(1,hz24_BAC3);
  show_font32(1,hz32_BAC3);
  show_font16(2,hz16_C4E3BAC3);
  BadgeDisplay_hzs(5,hz11_C4E3BAC3CAC0BDE7C4E3);
  display_cursor(116, 56);
  show_font12(1,hz12_BAC3);
  display_cursor(120, 250);
  show_font16(1,hz16_C4E3BAC3);
  display_cursor(4, 2);
  show_font12(1,hz12_BAC3);
  delay(3);
  levels = digitalRead(37) | digitalRead(12) << 1;
}
void loop(){
  digitalWrite(37, ++loops & 1);
  if (loops == 3) PCON |= 0x02;
}
EOF
# SDCC's own words go to stc.said for the summary.
stc_build() {
  run "$STC_COMPILE" >"$scratch/stc.said" || { cat "$scratch/stc.said"; return 1; }
  cat "$scratch/stc.said"
  [ -f "$dir/lumo/out/main.ihx" ] || { echo "no lumo/out/main.ihx"; return 1; }
  run "$STC_MAKEBIN"
}
check "stc8 sample: build with stcprog's two lines (sdcc and makebin through the shims)" stc_build

# image_length FILE: the index of the last byte that is not 0xFF, scanning from 65534 down
# to 1 (0 when none): how far the tool downloads.
image_length() {
  od -An -v -tx1 -w1 "$1" | awk 'NR >= 2 && NR <= 65535 && $1 != "ff" { last = NR - 1 } END { print last + 0 }'
}
# The HEX file, gaps filled as makebin fills them, is the start of main.bin; everything after
# its last byte up to 64 KiB is 0xFF; the image length reaches the program's last byte. The program's
# extent goes to stc.extent for the summary.
stc_image_extent() {
  local bin=$dir/lumo/main.bin hex_bin=$scratch/from-hex.bin end length
  sdobjcopy -I ihex -O binary --gap-fill 0xff "$dir/lumo/out/main.ihx" "$hex_bin" || return 1
  end=$(stat -c %s "$hex_bin")
  cmp -n "$end" "$hex_bin" "$bin" || { echo "main.bin differs from the HEX file"; return 1; }
  cmp <(tail -c +"$((end + 1))" "$bin") <(head -c "$((65536 - end))" /dev/zero | tr '\0' '\377') ||
    { echo "main.bin is not 0xFF after the program's last byte at $((end - 1))"; return 1; }
  length=$(image_length "$bin")
  [ "$length" -eq $((end - 1)) ] ||
    { echo "image length $length, but the HEX file ends at $((end - 1))"; return 1; }
  echo "$end $length" >"$scratch/stc.extent"
}
# Each glyph array and the GBK string are in the image at their own addresses.
stc_image_symbols() {
  local pair name want at
  for pair in "hz16_C4E3BAC3=$GLYPH16_HEX" "hz12_BAC3=$GLYPH12_HEX" "hz24_BAC3=$GLYPH24_HEX" \
    "hz32_BAC3=$GLYPH32_HEX" "hz11_C4E3BAC3CAC0BDE7C4E3=$GLYPH11_HEX" "greeting=c4e3bac300"; do
    name=${pair%%=*}
    want=${pair#*=}
    at=$(stc_sym "$name")
    [ -n "$at" ] && [ "$(hex_at "$dir/lumo/main.bin" "$at" $((${#want} / 2)))" = "$want" ] ||
      { echo "$name not found at ${at:-?} in main.bin"; return 1; }
  done
}
stc_image() { stc_image_extent && stc_image_symbols; }
check "stc8 sample: image (HEX and binary agree, 0xFF after the program, image length, glyph arrays and GBK string at their addresses)" \
  stc_image

stc_run() {
  "$scratch/mcs51sim" "$dir/lumo/main.bin" \
    --dump "i:$(stc_sym setups):1" --dump "i:$(stc_sym loops):1" --dump "i:$(stc_sym levels):1" \
    --dump s:0x91:2 --dump s:0xB1:2 --trace 0xB0 >"$scratch/stc.sim" || return 1
  local got
  mapfile -t got <"$scratch/stc.sim"
  [ "${got[1]}:${got[2]}" = 01:03 ] ||
    { echo "setup ran 0x${got[1]} times, loop 0x${got[2]} times; expected once, and 3 times"; return 1; }
  [ "${got[3]}" = 02 ] || { echo "digitalRead of P3.7 (low) and P1.2 (high): 0x${got[3]}, expected 0x02"; return 1; }
  [ "${got[4]}" = 0400 ] || { echo "P1M1 P1M0 ${got[4]}: P1.2 is not an input (10)"; return 1; }
  [ "${got[5]}" = 0080 ] || { echo "P3M1 P3M0 ${got[5]}: P3.7 is not push-pull (01)"; return 1; }
  [ "${got[6]}" = "7f ff 7f ff" ] || { echo "P3 written as ${got[6]}, expected 7f ff 7f ff"; return 1; }
  # delay(3): three runs of timer 0 of 24000000 / 12000 counts each, and a few for the
  # instructions around each overflow.
  local counts=${got[0]#timer0 }
  [ "$counts" -ge 6000 ] && [ "$counts" -le 6030 ] ||
    { echo "timer 0 counted $counts for delay(3), expected 6000 and a few"; return 1; }
}
check "stc8 sample: runs (setup once, loop until power-down, pin modes and levels, delay on timer 0)" stc_run

# The text cursor's path through the calls of setup(). The cell that reaches below the panel
# is drawn after the badge, which lies right after the panel in XDATA: rows drawn past the
# panel would show there. The badge holds the first four 11 x 11 characters.
stc_frames() {
  "$scratch/mcs51sim" "$dir/lumo/main.bin" --dump "x:$(stc_sym display_frame):1024" \
    --dump "x:$(stc_sym badge_frame):66" >"$scratch/stc.sim" || return 1
  expect_cells 16 128 64 "16 0 0 ${GLYPH16_HEX:0:64}" "16 16 0 ${GLYPH16_HEX:64}" \
    "12 32 0 $GLYPH12_HEX" "24 44 0 $GLYPH24_HEX" "32 68 0 $GLYPH32_HEX" \
    "16 100 0 ${GLYPH16_HEX:0:64}" "16 0 16 ${GLYPH16_HEX:64}" "12 116 56 $GLYPH12_HEX" \
    "12 4 2 $GLYPH12_HEX"
  same_frame "panel frame" "$(sed -n 2p "$scratch/stc.sim")" 16 || return 1
  expect_cells 6 44 11 "11 0 0 ${GLYPH11_HEX:0:44}" "11 11 0 ${GLYPH11_HEX:44:44}" \
    "11 22 0 ${GLYPH11_HEX:88:44}" "11 33 0 ${GLYPH11_HEX:132:44}"
  same_frame "badge frame" "$(sed -n 3p "$scratch/stc.sim")" 6
}
check "stc8 sample: the panel and badge frames hold the glyphs (placement, line wrap, clipping, cell replacement)" \
  stc_frames
if [ -s "$scratch/stc.extent" ]; then
  read -r stc_end stc_length <"$scratch/stc.extent"
  sizes+="stc8 sample: code $(($(stc_map l_CSEG))), constants $(($(stc_map l_CONST))), XDATA $(($(stc_map l_XSEG))) bytes; program $stc_end bytes (0x0000 to $(printf '0x%04X' $((stc_end - 1)))), main.bin $(stat -c %s "$dir/lumo/main.bin") bytes, image length $stc_length"$'\n'
fi
if [ -s "$scratch/stc.said" ]; then
  sizes+="stc8 sample: SDCC said: $(tr '\n' ' ' <"$scratch/stc.said")"$'\n'
else
  sizes+="stc8 sample: SDCC printed nothing"$'\n'
fi

# --- The shims --------------------------------------------------------------------------
# The shims find the real programs on PATH past themselves, even with their own folder first.
stc_shim_path() {
  (cd "$dir" && PATH="$dir/lumo/SDCC/bin:$PATH" ./lumo/SDCC/bin/sdcc -v) | grep -q '^SDCC : ' &&
    (cd "$dir" && PATH="$dir/lumo/SDCC/bin:$PATH" ./lumo/SDCC/bin/makebin -h) 2>&1 | grep -q '^Usage: makebin'
}
check "stc8: the shims reach the real programs with their own folder first on PATH" stc_shim_path
