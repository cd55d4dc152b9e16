#!/bin/sh
# Puts the voice module's download file together: asr-mcu/Firmware_1.0.0_.bin is a 32-byte
# header followed by the user image asr-mcu/user_code/user.bin. Started from the tool
# folder; the paths are taken from where this script lies, so any folder will do.
#
# The header, all numbers 32 bits little-endian:
#   0  magic "LVFW"
#   4  format version, 1
#   8  load address of the image, 0x00080000: the module's loader writes the image there,
#      and reset starts at its first word
#   12 image length in bytes (1 to 524288, the program flash)
#   16 image sum: its bytes added up, modulo 2^32
#   20 header sum: bytes 0 to 19 added up
#   24 8 zero bytes, reserved
# Prints one line on success; without a user image (or an empty or oversized one) it says
# so, writes nothing and exits 1.
set -eu

dir=$(cd "$(dirname "$0")" && pwd)
image=$dir/user_code/user.bin
firmware=$dir/Firmware_1.0.0_.bin
load_address=524288 # 0x00080000
flash_size=524288

if [ ! -f "$image" ]; then
  echo "makebin: no user image asr-mcu/user_code/user.bin: build the program first; nothing written" >&2
  exit 1
fi
length=$(($(wc -c <"$image")))
if [ "$length" -eq 0 ] || [ "$length" -gt "$flash_size" ]; then
  echo "makebin: asr-mcu/user_code/user.bin has $length bytes, not 1 to $flash_size; nothing written" >&2
  exit 1
fi

# byte_sum FILE: the file's bytes added up, modulo 2^32.
byte_sum() {
  od -An -v -tu1 "$1" | awk '{ for (i = 1; i <= NF; i++) s += $i } END { printf "%d\n", s % 4294967296 }'
}

# le32 VALUE: the four bytes of VALUE, least significant first.
le32() {
  printf '%b' "\\0$(printf %o $(($1 & 255)))\\0$(printf %o $(($1 >> 8 & 255)))\\0$(printf %o $(($1 >> 16 & 255)))\\0$(printf %o $(($1 >> 24 & 255)))"
}

image_sum=$(byte_sum "$image")
tmp=$firmware.tmp
trap 'rm -f "$tmp"' EXIT
{
  printf 'LVFW'
  le32 1
  le32 "$load_address"
  le32 "$length"
  le32 "$image_sum"
} >"$tmp"
header_sum=$(byte_sum "$tmp")
{
  le32 "$header_sum"
  le32 0
  le32 0
  cat "$image"
} >>"$tmp"
mv "$tmp" "$firmware"
trap - EXIT
printf 'makebin: asr-mcu/Firmware_1.0.0_.bin: 32-byte header (load address 0x%08X, image sum 0x%08X) and asr-mcu/user_code/user.bin (%d bytes)\n' \
  "$load_address" "$image_sum" "$length"
