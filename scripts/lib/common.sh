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

# Wine never touches the user's home: its HOME and prefix are folders of the build.
wine_env() {
  local prefix=$1
  export HOME="$BUILD/wine/home"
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

# A fresh prefix copied from the template, with its own running wineserver.
start_wine_prefix() {
  local prefix=$1
  rm -rf "$prefix"
  cp -a "$WINE_TEMPLATE" "$prefix"
  wine_env "$prefix"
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
start_display() {
  local n
  for n in $(seq 90 119); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
    export DISPLAY=":$n"
    return 0
  done
  echo "no free X display number" >&2
  return 1
}

stop_display() {
  if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
}
