#!/usr/bin/env bash
# Takes the pictures of the three windows of penrelay.exe as Windows draws
# them, under Wine on a private Xvfb server: the main window, Port Settings
# and About, each with its frame, for docs/windows.md.
#
#   tools/screenshots-wine.sh BUILD_WIN_DIR [OUT_DIR]   (default docs/screenshots/windows)
#
# The program runs in Wine's virtual desktop (explorer /desktop=...), where
# Wine draws the frames and title bars itself (without it they are left to a
# window manager); each window is then an X window inside the desktop's,
# frame included, which xdotool finds by its caption and xwd takes. COM1 is
# a pty, so that the program reads and says nothing; the dialogs are opened
# from the keyboard. The Wine prefix is one of its own
# (BUILD_WIN_DIR/wine-screenshots): a copy of the program running in the
# tests' session would keep this one out.
# Exits 77 when Wine, Xvfb, xdotool, socat or the picture tools are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage="usage: tools/screenshots-wine.sh BUILD_WIN_DIR [OUT_DIR]"
build=$(cd "${1:?$usage}" && pwd)
out=${2:-$(cd "$here/.." && pwd)/docs/screenshots/windows}
for tool in wine wineserver Xvfb xdotool xwd xwdtopnm pnmtopng socat; do
  command -v "$tool" >/dev/null || { echo "screenshots-wine: SKIPPED: needs $tool" >&2; exit 77; }
done
program=$build/penrelay.exe
[ -f "$program" ] || { echo "screenshots-wine: $program is not built" >&2; exit 1; }

wine_dir=$build/wine-screenshots
"$here/wine-run.sh" --dir "$wine_dir" --prepare
export WINEPREFIX=$wine_dir/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset WAYLAND_DISPLAY
scratch=$(mktemp -d)
pids=()
cleanup() {
  local pid
  wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap cleanup EXIT
# A server left from an earlier run keeps the display it started on.
wineserver -k 2>/dev/null || true

exec 5< <(exec Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 1280x1024x24 2>"$scratch/xvfb.log")
pids+=($!)
read -r -t 60 -u 5 number || { echo "screenshots-wine: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$number

# COM1 is a pty of a linked pair (the prefix maps it to ports/com1); both
# slaves are held, so that neither end reads as hung up.
rm -f "$wine_dir/ports/com1"
socat pty,raw,echo=0,link="$wine_dir/ports/com1" pty,raw,echo=0,link="$scratch/device" </dev/null \
  >"$scratch/socat.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do
  [ -e "$wine_dir/ports/com1" ] && [ -e "$scratch/device" ] && break
  sleep 0.05
done
sleep infinity 3<>"$wine_dir/ports/com1" 4<>"$scratch/device" </dev/null >/dev/null 2>&1 &
pids+=($!)

# The focused scroll bar shows a blinking caret: steady, so that the
# picture does not depend on the moment it is taken.
wine reg add 'HKCU\Control Panel\Desktop' /v CursorBlinkRate /d -1 /f >/dev/null 2>&1

mkdir "$scratch/program"
cp "$program" "$scratch/program/penrelay.exe"
printf '[config]\r\nPort=COM1\r\nBaudRate=57600\r\nScalingFactor=1\r\n' >"$scratch/program/penrelay.INI"
# Z: is the prefix's drive for the host's root.
windows_path="Z:${scratch//\//\\}\\program\\penrelay.exe"
wine explorer /desktop=penrelay,800x600 "$windows_path" </dev/null >"$scratch/program.log" 2>&1 &
pids+=($!)

# shown CAPTION: waits for the window and prints its X id.
shown() {
  local id
  for _ in $(seq 1 1200); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  echo "screenshots-wine: no window \"$1\" was shown" >&2
  return 1
}

gone() {
  for _ in $(seq 1 1200); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  echo "screenshots-wine: \"$1\" is still shown" >&2
  return 1
}

# keys ID KEY...: typed into the window (which Wine has given the focus
# already; --sync makes sure of it).
keys() {
  local id=$1
  shift
  xdotool windowfocus --sync "$id"
  xdotool key "$@"
}

# shoot ID NAME: the window's picture once two in a row are the same, so
# that everything has been drawn.
shoot() {
  local previous=$scratch/previous.xwd current=$scratch/current.xwd
  xwd -id "$1" -silent >"$previous"
  for _ in $(seq 1 100); do
    sleep 0.1
    xwd -id "$1" -silent >"$current"
    cmp -s "$previous" "$current" && break
    mv "$current" "$previous"
  done
  xwdtopnm "$current" 2>/dev/null | pnmtopng >"$scratch/$2.png"
}

main=$(shown Penrelay)
# The pointer away from every window: no button is drawn as hovered.
xdotool mousemove --sync 790 590
shoot "$main" main-window

keys "$main" F10 Down Return
settings=$(shown "Port Settings")
shoot "$settings" port-settings
keys "$settings" Escape
gone "Port Settings"

keys "$main" F10 Down Down Return
about=$(shown "About Penrelay")
shoot "$about" about
keys "$about" Return
gone "About Penrelay"

keys "$main" alt+F4
gone Penrelay

mkdir -p "$out"
for name in main-window port-settings about; do
  cp "$scratch/$name.png" "$out/$name.png"
  echo "saved $out/$name.png"
done
