# shellcheck shell=bash source-path=SCRIPTDIR
# The checks' library, sourced by check-boards: the checks' lines, the scratch tool folder,
# the tools' command lines from tests/expected/ and running them, both through tool_step.
# The image inspection of the RISC-V boards is riscv.sh, the glyphs and frames glyphs.sh.

CHECKS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BOARDS=$(cd "$CHECKS/.." && pwd)

# --- Checks ------------------------------------------------------------------------------
# check NAME COMMAND...: one line, "ok" or "FAILED" with what the command printed.
# CHECK_VERBOSE=1 also shows what passing commands printed (compiler and linker warnings).
passed=0
failed=0
# shellcheck disable=SC2034  # added to by the board files
sizes=""  # the summary lines of the boards, printed before the count
pass() { passed=$((passed + 1)); echo "ok      $1"; }
fail() {
  failed=$((failed + 1))
  echo "FAILED  $1"
  if [ -s "$log" ]; then sed 's/^/        | /' "$log" | head -40; fi
}
check() {
  local name=$1
  shift
  if "$@" >"$log" 2>&1; then pass "$name"; else fail "$name"; fi
  if [ -n "${CHECK_VERBOSE:-}" ] && [ -s "$log" ]; then sed 's/^/        : /' "$log"; fi
}

# --- The scratch tool folder -------------------------------------------------------------
# tool_folder SRC FOLDER...: a scratch folder, removed at exit, with a tool folder $dir that
# holds copies of those trees of SRC. $T is the tool folder as the tools see it, ending in
# the separator; $DESKTOP stands for the desktop folder.
tool_folder() {
  local src=$1 folder
  shift
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  dir=$scratch/tools
  T=$dir/
  DESKTOP=$dir/desktop
  log=$scratch/log
  mkdir -p "$dir" "$DESKTOP"
  for folder in "$@"; do cp -a "$src/$folder" "$dir/"; done
}

# --- The tools' lines, run by the tools' own code -----------------------------------------
# $TOOL_STEP (boards/tool_step.cc, set by check-boards) reads the lines from tests/expected/
# with the C++ tests' reader and runs them through the Linux tools' step code, so the checks
# split, look up and start programs by the rules the tools have, not by a copy of them.

# expected TOOL NAME: entry NAME of tests/expected/TOOL.txt, {T} filled by $T and {D} by
# $DESKTOP. A missing file or entry, an entry written twice or a line that is no entry ends
# check-boards (tool_step names it): no check may run a line that is not there.
expected() { "$TOOL_STEP" line "$1" "$2" "$T" "$DESKTOP"; }

# run_in FOLDER LINE: the line as a Linux tool runs a step started in FOLDER: split by the
# Windows rules, backslashes made slashes, the program looked up as the tools look it up and
# started by the name they give it; its output and its errors come as one stream on stdout,
# as a tool's capture has them.
run_in() { (cd "$1" && "$TOOL_STEP" run "$2"); }

# run LINE: a line of the tools that run their steps in the tool folder.
run() { run_in "$dir" "$1"; }

# run_each LINE...: the lines in turn, up to the first that fails, which is named.
run_each() {
  local line
  for line in "$@"; do run "$line" || { echo "failed: $line"; return 1; }; done
}

# hand_off FILE: a file opened as voiceprog hands off to it, from the tool folder.
hand_off() { (cd "$dir" && "$TOOL_STEP" open "$1"); }

# hex_at FILE OFFSET COUNT: COUNT bytes of FILE as hex; word_at FILE OFFSET: the 32-bit word
# there as hex, most significant digit first (little-endian host).
hex_at() { od -An -tx1 -v -j "$(($2))" -N "$3" "$1" | tr -d ' \n'; }
word_at() { od -An -tx4 -j "$(($2))" -N 4 "$1" | tr -d ' \n'; }

# shellcheck source=glyphs.sh
. "$CHECKS/glyphs.sh"
# shellcheck source=riscv.sh
. "$CHECKS/riscv.sh"
