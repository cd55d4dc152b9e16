# shellcheck shell=bash source-path=SCRIPTDIR
# The checks' library, sourced by check-boards: counting checks, the scratch tool folder, the
# tools' command lines from tests/expected/, and running a line as the Linux tools run it.
# The image inspection of the RISC-V boards is riscv.sh, the glyphs and frames glyphs.sh.

CHECKS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BOARDS=$(cd "$CHECKS/.." && pwd)
EXPECTED=$(cd "$BOARDS/../tests/expected" && pwd)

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

# --- The expected command lines ----------------------------------------------------------
# expected TOOL NAME [PORT]: entry NAME of tests/expected/TOOL.txt with its holes filled
# ({T} $T, {D} $DESKTOP, {N} PORT). A missing file or entry, an entry written twice or a line
# that is no entry ends check-boards: no check may run a line that is not there.
expected() {
  local file=$EXPECTED/$1.txt name=$2 port=${3:-0} line text="" found=0 number=0
  [ -r "$file" ] || die "cannot read $file"
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    line=${line%$'\r'}
    [[ $line == '#'* || -z ${line//[[:blank:]]/} ]] && continue
    [[ $line =~ ^([^ ]+)\ +\|(.*)\|$ ]] || die "$file:$number: not an entry NAME |TEXT|: $line"
    [ "${BASH_REMATCH[1]}" = "$name" ] || continue
    [ "$found" = 0 ] || die "$file:$number: entry $name written twice"
    text=${BASH_REMATCH[2]}
    found=1
  done <"$file"
  [ "$found" = 1 ] || die "$file: no entry $name"
  fill_holes "$text" "$port"
}

# fill_holes TEXT PORT: TEXT with each hole replaced once; values are not searched again.
fill_holes() {
  local text=$1 port=$2 out="" head
  while [[ $text == *'{'* ]]; do
    head=${text%%'{'*}
    out+=$head
    text=${text:${#head}}
    case ${text:0:3} in
      '{T}') out+=$T ;;
      '{D}') out+=$DESKTOP ;;
      '{N}') out+=$port ;;
      *) out+='{'; text=${text:1}; continue ;;
    esac
    text=${text:3}
  done
  printf '%s' "$out$text"
}

die() {
  echo "check-boards: $1" >&2
  exit 1
}

# --- Running a line as the tools do ------------------------------------------------------
# split_line LINE: the arguments of a Windows command line in WORDS, by the rules the tools
# split with on Linux: blanks and tabs separate outside quotes; in the program name quotes
# only group; after it 2n backslashes before a quote give n and the quote groups, 2n+1 give
# n and a literal quote, other backslashes are literal, and "" inside quotes is a quote.
split_line() {
  local rest=$1 arg quoted head
  WORDS=()
  rest=${rest#"${rest%%[![:blank:]]*}"}
  [ -n "$rest" ] || return 0
  arg="" quoted=0
  while [ -n "$rest" ]; do
    head=${rest%%[[:blank:]\"]*}
    arg+=$head
    rest=${rest:${#head}}
    case ${rest:0:1} in
      '"') quoted=$((1 - quoted)) ;;
      '') break ;;
      *) [ "$quoted" = 1 ] || break; arg+=${rest:0:1} ;;
    esac
    rest=${rest:1}
  done
  WORDS+=("$arg")
  while :; do
    rest=${rest#"${rest%%[![:blank:]]*}"}
    [ -n "$rest" ] || break
    split_argument
    WORDS+=("$arg")
  done
}

# split_argument: the next argument after the program name, taken from the front of rest
# (split_line's) into arg. Runs of ordinary characters are taken at once.
split_argument() {
  local head slashes quoted=0
  arg=""
  while [ -n "$rest" ]; do
    head=${rest%%[[:blank:]\\\"]*}
    arg+=$head
    rest=${rest:${#head}}
    case ${rest:0:1} in
      \\)
        head=${rest%%[!\\]*}
        slashes=${#head}
        rest=${rest:slashes}
        if [ "${rest:0:1}" = '"' ]; then
          arg+=${head:0:slashes/2}
          if [ $((slashes % 2)) = 1 ]; then arg+='"' rest=${rest:1}; fi
        else
          arg+=$head
        fi
        ;;
      '"')
        if [ "$quoted" = 1 ] && [ "${rest:1:1}" = '"' ]; then
          arg+='"' rest=${rest:2}
        else
          quoted=$((1 - quoted)) rest=${rest:1}
        fi
        ;;
      *)
        [ "$quoted" = 1 ] || return 0
        arg+=${rest:0:1} rest=${rest:1}
        ;;
    esac
  done
}

# find_program NAME: where the tools find a program, in the current folder: NAME, else NAME
# without ".exe"; a name with a slash as a path, any other on PATH.
find_program() {
  local candidate
  for candidate in "$1" "${1%.exe}"; do
    if [[ $candidate == */* ]]; then
      if [ -f "$candidate" ] && [ -x "$candidate" ]; then echo "$candidate"; return 0; fi
    elif type -P "$candidate"; then
      return 0
    fi
  done
  echo "cannot start $1: no such program" >&2
  return 127
}

# run_in FOLDER LINE: the line as the Linux tools run it: split by the Windows rules, every
# backslash of the arguments made a slash, the program looked for as the tools do, started
# in FOLDER with the name it was given as its argument 0.
run_in() {
  local folder=$1 k program
  split_line "$2"
  for k in "${!WORDS[@]}"; do WORDS[k]=${WORDS[k]//\\//}; done
  (
    cd "$folder" || exit 1
    program=$(find_program "${WORDS[0]}") || exit 127
    exec -a "${WORDS[0]}" "$program" "${WORDS[@]:1}"
  )
}

# run LINE: a line of the tools that run their steps in the tool folder.
run() { run_in "$dir" "$1"; }

# run_each LINE...: the lines in turn, up to the first that fails.
run_each() {
  local line
  for line in "$@"; do run "$line" || return 1; done
}

# hex_at FILE OFFSET COUNT: COUNT bytes of FILE as hex; word_at FILE OFFSET: the 32-bit word
# there as hex, most significant digit first (little-endian host).
hex_at() { od -An -tx1 -v -j "$(($2))" -N "$3" "$1" | tr -d ' \n'; }
word_at() { od -An -tx4 -j "$(($2))" -N 4 "$1" | tr -d ' \n'; }

# shellcheck source=glyphs.sh
. "$CHECKS/glyphs.sh"
# shellcheck source=riscv.sh
. "$CHECKS/riscv.sh"
