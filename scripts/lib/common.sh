# Sourced by the scripts in scripts/: paths of the build and the Wine set-up.
# Everything the scripts make lives under build/ and dist/; nothing goes to $HOME.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD="$ROOT/build"
DIST="$ROOT/dist"
WINE_TEMPLATE="$BUILD/wine/template"
JOBS=$(nproc 2>/dev/null || echo 2)

# The programs that go into the tool folders, by their build paths without the ending:
# tool_programs BUILD sets PROGRAMS as the build tree BUILD lists them (programs.txt, written
# by CMakeLists.txt from its lumo_program calls; every tree lists the same).
PROGRAMS=()
tool_programs() {
  local list="$1/programs.txt"
  [ -s "$list" ] || { echo "no list of the programs at $list: run scripts/build" >&2; return 1; }
  mapfile -t PROGRAMS <"$list"
}
FONTS=(hzk.bin ziku3.bin HZK32)
# The licence texts of the fonts the glyph data comes from, as the packages name them.
FONT_LICENCES=(Noto-Sans-CJK-SC.txt WenQuanYi-Bitmap-Song.txt)

# fill FOLDER BUILD ENDING: a fresh tool folder with the programs of that build and the
# font files.
fill() {
  local folder=$1 build=$2 ending=$3
  tool_programs "$build"
  rm -rf "$folder"
  mkdir -p "$folder"
  for p in "${PROGRAMS[@]}"; do cp "$build/$p$ending" "$folder/"; done
  for f in "${FONTS[@]}"; do cp "$BUILD/fonts/$f" "$folder/"; done
}

# The licence text of a font that the glyph data comes from, out of its Debian package's
# copyright file: what the file holds for the font itself, not for the packaging.
font_licence() {
  local package=$1 font=$2 use=$3
  echo "$font: $use"
  echo "From the Debian package $package $(dpkg-query -W -f='${Version}' "$package")," \
    "/usr/share/doc/$package/copyright."
  echo
  awk -f "$ROOT/package/font-licence.awk" "/usr/share/doc/$package/copyright" \
    "/usr/share/doc/$package/copyright"
}

# font_licences FOLDER: the files of FONT_LICENCES in FOLDER, as Unix text; the Windows
# package converts them for Notepad.
font_licences() {
  local folder=$1
  mkdir -p "$folder"
  font_licence fonts-noto-cjk "Noto Sans CJK SC" \
    "the glyphs of 24 px (ziku3.bin) and 32 px (HZK32) are rendered from this font." \
    >"$folder/Noto-Sans-CJK-SC.txt"
  {
    font_licence xfonts-wqy "WenQuanYi Bitmap Song" \
      "the glyphs of 11 px (hzk.bin), 12 and 16 px (ziku3.bin) are taken from this font."
    echo
    echo "The complete text of version 2 of the GNU General Public License follows."
    echo
    cat /usr/share/common-licenses/GPL-2
  } >"$folder/WenQuanYi-Bitmap-Song.txt"
}

# Wine never touches the user's home: its HOME and prefix are folders of the build (HOME
# $BUILD/wine/home unless a second argument names another).
wine_env() {
  local prefix=$1
  export HOME="${2:-$BUILD/wine/home}"
  export WINEPREFIX="$prefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="winemenubuilder.exe=d"
  export WINEARCH=win64
  mkdir -p "$HOME"
}

# The Wine packages a prefix is made with: a prefix made before 32-bit Wine was installed
# no longer starts a program once it is ("could not load kernel32.dll").
wine_packages() {
  dpkg-query -W -f='${Package}:${Architecture} ${db:Status-Abbrev} ${Version}\n' \
    wine64 wine32:i386 2>/dev/null || true
}

# Makes the template prefix once, and again when the Wine packages change; later runs copy
# it (cp -a takes well under a second).
make_wine_template() {
  [ -f "$WINE_TEMPLATE/system.reg" ] &&
    [ "$(cat "$WINE_TEMPLATE/lumo-wine-packages" 2>/dev/null)" = "$(wine_packages)" ] && return 0
  echo "== making the Wine prefix template (first time, or the Wine packages changed)"
  rm -rf "$WINE_TEMPLATE"
  mkdir -p "$(dirname "$WINE_TEMPLATE")"
  (
    wine_env "$WINE_TEMPLATE"
    wineboot -i >/dev/null 2>&1
    wineserver -w
    # No window manager under a headless display: undecorated, unmanaged windows.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    wineserver -k 2>/dev/null; wineserver -w
  )
  [ -f "$WINE_TEMPLATE/system.reg" ] || { echo "could not make the Wine prefix" >&2; return 1; }
  wine_packages >"$WINE_TEMPLATE/lumo-wine-packages"
}

# copy_wine_prefix FROM TO: a prefix as a copy of another, whose program images (1.3 GB of
# DLLs, programs, drivers and code page tables, which Wine only reads) are hard links to the
# other's, so that a dozen prefixes side by side take no more room than one. Every other
# file (the registry, the .ini files, the manifests) is a copy of its own, as Wine may write
# to it in place; a symbolic link is made anew, not changed, when it changes.
copy_wine_prefix() {
  local from=$1 to=$2
  cp -al "$from" "$to"
  find "$to" -type f ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys' \
    -o -iname '*.ocx' -o -iname '*.cpl' -o -iname '*.acm' -o -iname '*.tlb' -o -iname '*.ax' \
    -o -iname '*.ds' -o -iname '*.com' -o -iname '*.vxd' -o -iname '*.nls' \) \
    -exec sh -c 'for f; do cp -p "$f" "$f.copy" && mv "$f.copy" "$f"; done' sh {} +
}

# A fresh prefix copied from the template, with its own running wineserver and its own HOME
# (PREFIX.home). The user folders that Wine links to HOME (the desktop among them) are
# linked to that HOME, so that no two prefixes share a desktop.
start_wine_prefix() {
  local prefix=$1 link
  rm -rf "$prefix" "$prefix.home"
  copy_wine_prefix "$WINE_TEMPLATE" "$prefix"
  mkdir -p "$prefix.home"
  for link in "$prefix"/drive_c/users/*/*; do
    [ -L "$link" ] && ln -sfn "$prefix.home" "$link"
  done
  wine_env "$prefix" "$prefix.home"
  wineserver -p </dev/null >/dev/null 2>&1
  # The first program starts Wine's services, which keep the standard handles they were
  # given: start them here with none, so that no later pipe stays open behind a test.
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  # Windows' own dialog fonts hold no Chinese; a Chinese Windows draws message boxes (their
  # OK button says 确定) with a CJK font: let Wine take WenQuanYi Zen Hei for them.
  local font
  for font in "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" "Microsoft Sans Serif"; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$font" /t REG_SZ \
      /d "WenQuanYi Zen Hei" /f </dev/null >/dev/null 2>&1 || true
  done
  # The caption buttons are glyphs of the Marlett symbol font; a prefix without it draws the
  # close button as the letter "r". Wine's own copy goes into the prefix's fonts folder.
  if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
    cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts' /v 'Marlett (TrueType)' \
      /t REG_SZ /d marlett.ttf /f /reg:64 </dev/null >/dev/null 2>&1 || true
  fi
}

stop_wine_prefix() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

# A headless X display for the Windows window programs under Wine, on the first free number.
# Displays are taken one at a time (a lock under /tmp), so that runs side by side never pick
# the same number.
start_display() {
  local n lock
  exec {lock}>/tmp/.lumo-display-lock
  flock "$lock"
  for n in $(seq 90 199); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    # Without the lock's descriptor, or the server would hold the lock for as long as it runs.
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 {lock}>&- &
    XVFB_PID=$!
    for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
    # A server started elsewhere without the lock may have taken the number: then this one
    # has ended.
    if ! kill -0 "$XVFB_PID" 2>/dev/null || [ ! -e "/tmp/.X11-unix/X$n" ]; then
      kill "$XVFB_PID" 2>/dev/null || true
      continue
    fi
    export DISPLAY=":$n"
    exec {lock}>&-
    return 0
  done
  exec {lock}>&-
  echo "no free X display number" >&2
  return 1
}

stop_display() {
  if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
}

# The unit tests (ctest names) that time waits of a few milliseconds
# (ProgressDlg.ShortWaitsEndOnTime), which failed beside the builds and the Wine runs: run
# apart from the other unit tests, with nothing busy beside them.
TIMED_UNIT='^window_tests$'

# The end-to-end tests whose result depends on time: bounds on how long a run or its ending
# takes (a hung step ended at its limit, a tool that ends within seconds of a close, a
# Ctrl+C or a pulled adapter, a host's start that must not wait), the runs against the
# simulated board, whose replies come late or not at all on purpose and whose failures the
# tools see by their own read times, a console's titles read from the display every 100 ms
# while they change, and the release runs of ch32drive, which restart the wineserver for the
# drive letters and start the tool at once through Wine's start (seen to fail, "ShellExecuteEx
# failed", when the machine was busy). They run after the shards, not beside them.
E2E_TIMED='*ConsoleTools.HungStepIsEndedAtItsLimit/*'
E2E_TIMED+=':ConsoleTitleLinux.CtrlCDuringAStepGivesTheTitleBackAndEndsTheTool:*/ConsoleTitle.*'
E2E_TIMED+=':*Ch32DriveRun.*'
E2E_TIMED+=':*HostStart.*:*CloseDuringDownload.*:*CloseDuringStep.*:*CloseDuringHandOff.*'
E2E_TIMED+=':KilledTool.*'
E2E_TIMED+=':*DownloadRun.*:DownloadLinux.*:*ModalLoopDuringDownload.*'
E2E_TIMED+=':*EndingRun.*:*EndingRunInCodePage.*'
E2E_TIMED+=':*StcprogRun.*:*VoiceprogRun.*:*Ch57BuildRun.*'

# The shards of an end-to-end run: twice the cores (most of a test is waiting for a child),
# at most 12 (each shard with a wineserver, a display and its programs); E2E_SHARDS overrides.
e2e_shard_count() {
  local n=${E2E_SHARDS:-$((JOBS * 2))}
  [ "$n" -gt 12 ] && [ -z "${E2E_SHARDS:-}" ] && n=12
  [ "$n" -lt 1 ] && n=1
  echo "$n"
}

# The number of tests the filter selects.
e2e_count() {
  "$1" --gtest_filter="$2" --gtest_list_tests | grep -c '^  '
}

# Runs the program with SIGINT as a program normally gets it: a background job of a script
# starts with SIGINT ignored, and a test that sends Ctrl+C to a tool needs it.
with_sigint() {
  python3 -c 'import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.execvp(sys.argv[1], sys.argv[1:])' "$@"
}

# The full names of the tests that the filter selects, one a line.
e2e_names() {
  "$1" --gtest_filter="$2" --gtest_list_tests |
    awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }'
}

# e2e_run NAME SHARDS WINE BINARY FILTER [QUEUE]: the tests of the GoogleTest filter in
# SHARDS shards side by side, each with a temporary folder of its own (TMPDIR, where every
# scratch folder of its tests is made) and, with WINE=1, its own Wine prefix (and so its own
# drives, COM links, registry, desktop and services) and its own X display. Without QUEUE the
# shards are GoogleTest's (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX: a fixed share each); with
# QUEUE=1 each shard takes the next test from a common list whenever it is done with one, one
# test program run a test, so that a long test holds up no shard's other tests. Each shard's
# output goes to $BUILD/e2e/NAME/SHARD.log; the log of a failed shard is printed. Non-zero
# when a shard fails.
e2e_run() {
  local name=$1 shards=$2 wine=$3 binary=$4 filter=$5 queue=${6:-0}
  local logs="$BUILD/e2e/$name" i
  rm -rf "$logs"
  mkdir -p "$logs"
  [ "$queue" -eq 1 ] && e2e_names "$binary" "$filter" >"$logs/queue"
  local displays=() xvfbs=() pids=()
  if [ "$wine" -eq 1 ]; then
    for ((i = 0; i < shards; i++)); do
      start_display
      displays+=("$DISPLAY")
      xvfbs+=("$XVFB_PID")
    done
  fi
  for ((i = 0; i < shards; i++)); do
    (
      TMPDIR=$(mktemp -d "/tmp/lumo-$name-$i-XXXXXX")
      export TMPDIR
      if [ "$wine" -eq 1 ]; then
        export DISPLAY=${displays[$i]}
        start_wine_prefix "$BUILD/wine/$name-$i"
      fi
      status=0
      if [ "$queue" -eq 1 ]; then
        while next=$(e2e_next "$logs/queue") && [ -n "$next" ]; do
          with_sigint "$binary" --gtest_filter="$next" >>"$logs/$i.log" 2>&1 </dev/null ||
            status=1
        done
      else
        GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i with_sigint "$binary" \
          --gtest_filter="$filter" >"$logs/$i.log" 2>&1 </dev/null || status=$?
      fi
      [ "$wine" -eq 1 ] && stop_wine_prefix
      rm -rf "$TMPDIR"
      exit "$status"
    ) &
    pids+=($!)
  done
  local failed=0 passed=0 skipped=0 status
  for ((i = 0; i < shards; i++)); do
    status=0
    wait "${pids[$i]}" || status=$?
    passed=$((passed + $(e2e_sum PASSED "$logs/$i.log")))
    skipped=$((skipped + $(e2e_sum SKIPPED "$logs/$i.log")))
    if [ "$status" -ne 0 ]; then
      failed=1
      echo "-- $name, shard $((i + 1)) of $shards: FAILED (status $status), its log:"
      cat "$logs/$i.log"
      echo "-- end of $logs/$i.log"
    fi
  done
  for i in "${xvfbs[@]}"; do kill "$i" 2>/dev/null || true; done
  echo "   $name: $passed tests passed, $skipped skipped, in $shards shard(s)"
  return "$failed"
}

# e2e_sum WORD LOG: the tests of GoogleTest's summary lines "[  WORD  ] N tests." (or
# "N tests, listed below:") in the log.
e2e_sum() {
  sed -n "s/^\[ *$1 *\] \([0-9]*\) tests\?[.,].*/\1/p" "$2" 2>/dev/null |
    awk '{ n += $1 } END { print n + 0 }'
}

# e2e_next QUEUE: takes the first line out of the file QUEUE and prints it (nothing when it is
# empty), under a lock, as the shards take their tests from it at the same time.
e2e_next() {
  local queue=$1 lock
  exec {lock}>"$queue.lock"
  flock "$lock"
  head -1 "$queue"
  sed -i 1d "$queue"
  exec {lock}>&-
}

# e2e_shards NAME WINE BINARY [NEGATIVE]: every test of the binary but those of the NEGATIVE
# filter patterns and the timed ones, in shards. Before anything runs, the shards and the
# timed group are checked to hold every selected test between them, each once.
e2e_shards() {
  local name=$1 wine=$2 binary=$3 negative=${4:-}
  local all="*${negative:+-$negative}"
  local shard_filter="*-${negative:+$negative:}$E2E_TIMED"
  local timed_filter="$E2E_TIMED${negative:+-$negative}"
  local total shard_n timed_n shards start=$SECONDS status=0
  total=$(e2e_count "$binary" "$all")
  shard_n=$(e2e_count "$binary" "$shard_filter")
  timed_n=$(e2e_count "$binary" "$timed_filter")
  if [ $((shard_n + timed_n)) -ne "$total" ] || [ "$timed_n" -eq 0 ]; then
    echo "-- $name: the shards ($shard_n) and the timed group ($timed_n) do not make the $total tests"
    return 1
  fi
  shards=$(e2e_shard_count)
  echo "   $name: $total tests, $shard_n in $shards shards, $timed_n timed ones alone"
  e2e_run "$name" "$shards" "$wine" "$binary" "$shard_filter" || status=1
  echo "   $name: the shards took $((SECONDS - start)) s"
  return "$status"
}

# The streams of a timed group: a third of the cores, at most 4; E2E_TIMED_SHARDS overrides.
# Their tests spend their time waiting for the tools' own timers (a watchdog, a step's limit,
# a board that answers late), so a few streams on an otherwise idle machine leave each test
# the time it has alone; on 2 cores the group runs as one stream.
e2e_timed_count() {
  local n=${E2E_TIMED_SHARDS:-$((JOBS / 3))}
  [ "$n" -gt 4 ] && [ -z "${E2E_TIMED_SHARDS:-}" ] && n=4
  [ "$n" -lt 1 ] && n=1
  echo "$n"
}

# e2e_timed NAME WINE BINARY [NEGATIVE]: the timed tests of the binary but those of the
# NEGATIVE filter patterns, in e2e_timed_count streams that take the next test when done with
# one (the longest, a download's watchdogs, takes nearly 3 minutes alone), with none of the
# other tests, no build and no fuzzing beside them.
e2e_timed() {
  local name=$1 wine=$2 binary=$3 negative=${4:-} start=$SECONDS status=0
  e2e_run "$name-timed" "$(e2e_timed_count)" "$wine" "$binary" \
    "$E2E_TIMED${negative:+-$negative}" 1 || status=1
  echo "   $name: the timed group took $((SECONDS - start)) s"
  return "$status"
}

# e2e_suite NAME WINE BINARY [NEGATIVE]: the shards, then the timed group alone.
e2e_suite() {
  local status=0
  e2e_shards "$@" || status=1
  e2e_timed "$@" || status=1
  return "$status"
}
