# shellcheck shell=bash disable=SC2034  # the arrays are the board files'
# Glyph arrays for the sample programs, as the tools insert them, with their bytes as they
# must appear in an image; and the display frames those glyphs must leave, worked out pixel
# by pixel, to compare with a simulator's dump of a frame.

# glyph_bytes COUNT MUL ADD: COUNT bytes (i * MUL + ADD) % 256 as the tools write an array
# (0xAB,0xCD,...); glyph_hex: the same bytes as hex.
glyph_bytes() { local i; for ((i = 0; i < $1; i++)); do printf '0x%02X,' $(((i * $2 + $3) % 256)); done | sed 's/,$//'; }
glyph_hex() { local i; for ((i = 0; i < $1; i++)); do printf '%02x' $(((i * $2 + $3) % 256)); done; }

# Two 16 x 16 characters (a real record), and patterned records of the other sizes.
GLYPH16='0x08,0x80,0x08,0x80,0x08,0x80,0x11,0xFE,0x11,0x02,0x32,0x04,0x34,0x20,0x50,0x20,0x91,0x28,0x11,0x24,0x12,0x24,0x12,0x22,0x14,0x22,0x10,0x20,0x10,0xA0,0x10,0x40,0x00,0x00,0x3F,0xF0,0x00,0x20,0x00,0x40,0x00,0x80,0x01,0x00,0x01,0x00,0x01,0x00,0x01,0x00,0x01,0x00,0x01,0x00,0x01,0x00,0x01,0x00,0x05,0x00,0x02,0x00,0x00,0x00'
GLYPH16_HEX=$(echo "$GLYPH16" | tr ',' '\n' | sed 's/0x//' | tr 'A-F' 'a-f' | tr -d '\n')
GLYPH12=$(glyph_bytes 24 7 1)
GLYPH12_HEX=$(glyph_hex 24 7 1)
GLYPH24=$(glyph_bytes 72 11 3)
GLYPH24_HEX=$(glyph_hex 72 11 3)
GLYPH32=$(glyph_bytes 128 13 5)
GLYPH32_HEX=$(glyph_hex 128 13 5)
GLYPH11=$(glyph_bytes 110 29 7)
GLYPH11_HEX=$(glyph_hex 110 29 7)

# expect_glyph ROW_BYTES WIDTH HEIGHT SIZE X Y HEX: the frame in the array `expected` (one
# number per byte) after the record HEX of SIZE replaced its cell at (X, Y), clipped at the
# frame's edges.
expected=()
expect_glyph() {
  local row_bytes=$1 width=$2 height=$3 size=$4 x=$5 y=$6 hex=$7 rb r c px py i mask byte
  rb=$(((size + 7) / 8))
  for ((r = 0; r < size && y + r < height; r++)); do
    py=$((y + r))
    for ((c = 0; c < size && x + c < width; c++)); do
      px=$((x + c))
      byte=$((16#${hex:$(((r * rb + c / 8) * 2)):2}))
      i=$((py * row_bytes + px / 8))
      mask=$((0x80 >> (px % 8)))
      if (((byte >> (7 - c % 8)) & 1)); then
        expected[i]=$((expected[i] | mask))
      else
        expected[i]=$((expected[i] & ~mask & 0xFF))
      fi
    done
  done
}

# expect_cells ROW_BYTES WIDTH HEIGHT "SIZE X Y HEX"...: an empty frame of ROW_BYTES * HEIGHT
# bytes in `expected`, then each cell drawn in turn.
expect_cells() {
  local row_bytes=$1 width=$2 height=$3 cell size x y hex
  shift 3
  expect_clear $((row_bytes * height))
  for cell in "$@"; do
    read -r size x y hex <<<"$cell"
    expect_glyph "$row_bytes" "$width" "$height" "$size" "$x" "$y" "$hex"
  done
}

# expect_clear BYTES: an empty frame in `expected`; expected_hex: the frame as hex.
expect_clear() { local i; expected=(); for ((i = 0; i < $1; i++)); do expected[i]=0; done; }
expected_hex() { printf '%02x' "${expected[@]}"; }

# same_frame LABEL GOT ROW_BYTES: GOT (a dump as hex) is the frame in `expected`; else the
# first row where they differ.
same_frame() {
  local got=$2 want n=$(($3 * 2)) r
  want=$(expected_hex)
  [ "$got" = "$want" ] && return 0
  for ((r = 0; r * n < ${#want}; r++)); do
    [ "${got:$((r * n)):$n}" = "${want:$((r * n)):$n}" ] ||
      { echo "$1, row $r: ${got:$((r * n)):$n}, expected ${want:$((r * n)):$n}"; return 1; }
  done
  echo "$1: $got, expected $want"
  return 1
}
