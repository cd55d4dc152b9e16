# Sourced by package/pack-windows and package/pack-linux: what both packages hold and how a
# tool folder is staged for packing. A package's top folder lumoblock-tools/ holds the
# programs, the font files, README.txt, LICENSE.txt and licenses/ with the licence texts of
# the fonts, in that order, with fixed modes (folders and programs 755, the rest 644), so the
# same files give the same bytes.
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib/common.sh"

TOP=lumoblock-tools
tool_programs "$BUILD/linux"

# stage_programs FOLDER STAGE ENDING: a fresh STAGE/lumoblock-tools/ with the programs (their
# names with ENDING) and the font files of the tool folder FOLDER; ENTRIES lists them, the
# top folder first.
stage_programs() {
  local folder=$1 stage=$2 ending=$3 p f
  mkdir -p "$stage/$TOP/licenses"
  ENTRIES=("$TOP/")
  for p in "${PROGRAMS[@]}"; do ENTRIES+=("$TOP/${p##*/}$ending"); done
  for f in "${FONTS[@]}"; do ENTRIES+=("$TOP/$f"); done
  for f in "${ENTRIES[@]:1}"; do cp "$folder/${f#$TOP/}" "$stage/$f"; done
}

# stage_texts STAGE TEXT: LICENSE.txt and the licence texts of the fonts, each through the
# filter TEXT (stdin to stdout), beside README.txt, which the caller writes; ENTRIES gets
# them in their order.
stage_texts() {
  local stage=$1 text=$2 f
  "$text" <"$ROOT/LICENSE" >"$stage/$TOP/LICENSE.txt"
  font_licences "$stage/licenses"
  for f in "${FONT_LICENCES[@]}"; do
    "$text" <"$stage/licenses/$f" >"$stage/$TOP/licenses/$f"
  done
  ENTRIES+=("$TOP/README.txt" "$TOP/LICENSE.txt" "$TOP/licenses/")
  for f in "${FONT_LICENCES[@]}"; do ENTRIES+=("$TOP/licenses/$f"); done
}

# stage_modes STAGE ENDING: the fixed modes of the staged files, the programs executable.
stage_modes() {
  local stage=$1 ending=$2 p
  find "$stage/$TOP" -type d -exec chmod 755 {} +
  find "$stage/$TOP" -type f -exec chmod 644 {} +
  for p in "${PROGRAMS[@]}"; do chmod 755 "$stage/$TOP/${p##*/}$ending"; done
}
