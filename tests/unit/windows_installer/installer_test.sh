#!/usr/bin/env bash
# One case of the installer's test under Wine:
#
#   installer_test.sh CASE SOURCE_DIR BUILD_DIR
#
# The installer that tools/package-windows.sh makes of this build tree, put
# through msiexec as a user would, in a Wine prefix of the case's own (its
# own Wine server too, so that no other test's copy of the program is seen),
# with HOME and the XDG folders inside the case's folder and Wine's menu
# builder off: nothing reaches the caller's home or desktop.
#
#   install    the programs and the Start-menu shortcut are there, the
#              uninstall entry names the version and the publisher; the
#              program started from the shortcut keeps its settings beside
#              itself in the installed folder
#   upgrade    an installer of a higher version replaces the installed one in
#              place, one entry remains, the settings are kept
#   older      an older installer does not replace a newer installation
#   uninstall  msiexec /x leaves no file of the program and no entry, and the
#              user's settings stay
#
# Exits 0 when the case holds, 77 (skipped, saying why) when a tool is
# missing, 1 with the reason when it fails.
set -euo pipefail
case=$1 source=$2 build=$3

skip() {
  echo "SKIPPED: $*"
  exit 77
}
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
command -v wine >/dev/null || skip "Wine is not installed (Debian packages wine, wine64)"
command -v wixl >/dev/null || skip "wixl is not installed (Debian package wixl)"
command -v socat >/dev/null || skip "socat is not installed: the program needs a COM port to read"
[ -f "$build/penrelay.exe" ] || skip "the tree has no penrelay.exe"

mkdir -p "$build/installer-test"
scratch=$(mktemp -d "$build/installer-test/$case.XXXXXX")
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  WINEPREFIX=$scratch/prefix wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

export HOME=$scratch/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine's null display driver: windows that exist without any X server.
export DISPLAY=
unset WAYLAND_DISPLAY

log=$scratch/wine.log
quiet() { "$@" </dev/null >>"$log" 2>&1; }

# ---- the prefix, with COM1 on a pty whose other side the test holds ----
ports=$scratch/ports
mkdir -p "$ports"
quiet wineboot --init || fail "wineboot failed: $(tail -5 "$log")"
quiet wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
quiet wine reg add 'HKLM\Software\Wine\Ports' /v COM1 /d "$ports/com1" /f
quiet wineserver -w

socat pty,raw,echo=0,link="$ports/com1" pty,raw,echo=0,link="$ports/device" </dev/null >>"$log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do
  [ -e "$ports/com1" ] && [ -e "$ports/device" ] && break
  sleep 0.05
done
[ -e "$ports/com1" ] && [ -e "$ports/device" ] || fail "socat made no ptys"
# The program's side is held, so that the line outlives the program's
# closing it; the device's side is read into a file.
sleep infinity 3<>"$ports/com1" </dev/null >/dev/null 2>&1 &
pids+=($!)
cat "$ports/device" >"$scratch/device.bytes" 2>/dev/null &
pids+=($!)

# The user's profile that wineboot made: the one folder under drive_c/users
# besides Public. Read from the prefix rather than asked of a Wine process
# (cmd /c echo %LOCALAPPDATA%), whose answer came back empty now and then on
# a loaded machine.
profiles=()
for profile in "$WINEPREFIX"/drive_c/users/*/; do
  [ "$(basename "$profile")" = Public ] || profiles+=("${profile%/}")
done
[ ${#profiles[@]} -eq 1 ] || fail "not one user profile in the prefix: ${profiles[*]:-none}"
local_app_data=${profiles[0]}/AppData/Local
app_data=${profiles[0]}/AppData/Roaming
[ -d "$local_app_data" ] && [ -d "$app_data" ] || fail "no user folders in the prefix: '$local_app_data' '$app_data'"
installed=$local_app_data/Programs/Penrelay
shortcut=$app_data/Microsoft/Windows/Start\ Menu/Programs/Penrelay.lnk
program_files="penrelay.exe penrelay-trace.exe README.txt LICENSE.txt"
# The per-user settings of a copy in a folder the user cannot write.
user_settings=$local_app_data/Penrelay/penrelay.INI

# ---- installers ----
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
# The installer of this tree, or of its programs under another version.
installer_of() {
  local at_version=$1 tree=$build
  if [ "$at_version" != "$version" ]; then
    tree=$scratch/tree-$at_version
    mkdir -p "$tree"
    cp "$build"/penrelay.exe "$build"/penrelay-trace.exe "$tree/"
    echo "CMAKE_PROJECT_VERSION:STATIC=$at_version" >"$tree/CMakeCache.txt"
  fi
  bash "$source/tools/package-windows.sh" "$tree" "$scratch/dist-$at_version" 2>>"$log" | sed -n 2p
}
newer_version=$(awk -F. -v OFS=. '{ $3 = $3 + 1; print }' <<<"$version")

# msiexec ACTION MSI: its exit status.
msiexec() {
  local status=0
  local windows_path="Z:${2//\//\\}" # drive Z: is the Unix root in every prefix
  quiet wine msiexec "$1" "$windows_path" /qn || status=$?
  quiet wineserver -w
  return $status
}

# The uninstall entries of Penrelay, as "VALUE=DATA" lines of each, in
# either hive (Wine keeps a per-user installation's in the machine's).
uninstall_entries() {
  local hive
  for hive in HKCU HKLM; do
    wine reg query "$hive\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s 2>/dev/null | tr -d '\r'
  done | awk '
    /^HK/ { key = $0; next }
    $1 == "DisplayName" && $3 == "Penrelay" { found[key] = 1 }
    { sub(/^ +/, ""); split($0, f, /    /); value[key] = value[key] f[1] "=" f[3] "\n" }
    END { for (k in found) printf "%s--\n", value[k] }'
}
entry_value() { sed -n "s/^$1=//p" <<<"$2"; }

# ---- the program ----
# Starts it from the Start-menu shortcut, waits until it reads its port (the
# carriage return reaches the device), then closes its windows as Windows
# does at log-off and waits until it has ended.
# Wine's start.exe, which opens the shortcut as Explorer would, now and then
# exited with an error and said nothing (twice in many runs, both right after
# an installation on a loaded machine); its status goes to the log, and it
# is tried once more after Wine's server has settled.
start_shortcut() {
  local status=0
  quiet wine start /unix "$shortcut" || status=$?
  [ $status -eq 0 ] && return 0
  echo "installer_test: wine start exited with status $status and said nothing; once more" >>"$log"
  quiet wineserver -w
  quiet wine start /unix "$shortcut"
}

run_from_shortcut() {
  : >"$scratch/device.bytes"
  start_shortcut || fail "the shortcut does not start: $(tail -5 "$log")"
  local woke=no
  for _ in $(seq 1 600); do
    if grep -q $'\r' "$scratch/device.bytes"; then
      woke=yes
      break
    fi
    sleep 0.1
  done
  [ $woke = yes ] || fail "the program started from the shortcut never read COM1"
  for _ in $(seq 1 60); do
    quiet wine taskkill /im penrelay.exe || true
    if ! wine tasklist 2>/dev/null | grep -qi '^penrelay\.exe'; then return 0; fi
    sleep 1
  done
  fail "the program did not end when its windows were closed"
}

expect_installed() {
  local f
  for f in $program_files; do [ -f "$installed/$f" ] || fail "no $f in $installed"; done
  [ -f "$shortcut" ] || fail "no Start-menu shortcut $shortcut"
  cmp -s "$installed/penrelay.exe" "$build/penrelay.exe" || fail "the installed penrelay.exe is not the one built"
}

expect_entry() {
  local entries=$1 at_version=$2
  [ "$(grep -c '^--$' <<<"$entries")" -eq 1 ] || fail "not one uninstall entry: $entries"
  [ "$(entry_value DisplayVersion "$entries")" = "$at_version" ] || fail "the entry is not at $at_version: $entries"
  [ "$(entry_value Publisher "$entries")" = "The Penrelay developers" ] || fail "no publisher: $entries"
}

user_settings_text='[config]\r\nPort=COM7\r\n'
keep_user_settings() {
  mkdir -p "$(dirname "$user_settings")"
  printf "$user_settings_text" >"$user_settings"
}
expect_user_settings_kept() {
  [ "$(cat "$user_settings" 2>/dev/null)" = "$(printf "$user_settings_text")" ] ||
    fail "the per-user settings $user_settings changed"
}

first=$(installer_of "$version")
[ -f "$first" ] || fail "no installer made: $(tail -5 "$log")"
keep_user_settings

case $case in
install)
  start=$(date +%s.%N)
  msiexec /i "$first" || fail "msiexec /i failed"
  echo "msiexec /i took $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }') s under Wine"
  expect_installed
  entries=$(uninstall_entries)
  expect_entry "$entries" "$version"
  [ ! -e "$installed/penrelay.INI" ] || fail "the installer made a settings file"
  run_from_shortcut
  settings=$(tr -d '\r' <"$installed/penrelay.INI" 2>/dev/null) || fail "no settings beside the installed program"
  for line in '[config]' 'Port=COM1' 'BaudRate=57600' 'ScalingFactor=1'; do
    grep -qxF "$line" <<<"$settings" || fail "the settings lack $line: $settings"
  done
  expect_user_settings_kept
  ;;
upgrade)
  msiexec /i "$first" || fail "msiexec /i of $version failed"
  run_from_shortcut
  printf '[config]\r\nPort=COM1\r\nBaudRate=9600\r\nScalingFactor=7\r\n' >"$installed/penrelay.INI"
  newer=$(installer_of "$newer_version")
  msiexec /i "$newer" || fail "msiexec /i of $newer_version failed"
  expect_installed
  grep -q "^Penrelay $newer_version for Windows" "$installed/README.txt" || fail "README.txt is not $newer_version's"
  expect_entry "$(uninstall_entries)" "$newer_version"
  [ "$(tr -d '\r' <"$installed/penrelay.INI")" = $'[config]\nPort=COM1\nBaudRate=9600\nScalingFactor=7' ] ||
    fail "the upgrade changed the settings: $(cat "$installed/penrelay.INI")"
  [ "$(find "$local_app_data/Programs" -mindepth 1 -maxdepth 1 | wc -l)" -eq 1 ] ||
    fail "another folder beside the installed one: $(ls "$local_app_data/Programs")"
  run_from_shortcut
  grep -q 'ScalingFactor=7' "$installed/penrelay.INI" || fail "the upgraded program lost the settings"
  expect_user_settings_kept
  ;;
older)
  newer=$(installer_of "$newer_version")
  msiexec /i "$newer" || fail "msiexec /i of $newer_version failed"
  if msiexec /i "$first"; then fail "the older installer ($version) replaced $newer_version"; fi
  expect_entry "$(uninstall_entries)" "$newer_version"
  grep -q "^Penrelay $newer_version for Windows" "$installed/README.txt" || fail "README.txt is not $newer_version's"
  ;;
uninstall)
  msiexec /i "$first" || fail "msiexec /i failed"
  run_from_shortcut
  settings_before=$(cat "$installed/penrelay.INI")
  msiexec /x "$first" || fail "msiexec /x failed"
  for f in $program_files; do [ ! -e "$installed/$f" ] || fail "$f is left in $installed"; done
  [ ! -e "$shortcut" ] || fail "the shortcut is left"
  [ -z "$(uninstall_entries)" ] || fail "the uninstall entry is left: $(uninstall_entries)"
  [ "$(cat "$installed/penrelay.INI" 2>/dev/null)" = "$settings_before" ] || fail "the settings beside the program went"
  [ "$(ls "$installed")" = penrelay.INI ] || fail "left in $installed: $(ls "$installed")"
  expect_user_settings_kept
  ;;
*)
  fail "no case $case"
  ;;
esac
[ -z "$(find "$HOME" -mindepth 1 -not -type d -print -quit)" ] || fail "Wine wrote into HOME: $(find "$HOME" -type f)"
