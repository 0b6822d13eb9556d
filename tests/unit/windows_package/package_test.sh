#!/usr/bin/env bash
# One case of the packaging test: package_test.sh CASE SOURCE_DIR BUILD_DIR VERSION OBJDUMP
# Exits 0 when the case holds, 1 with the reason when it does not.
set -euo pipefail
case=$1 source=$2 build=$3 version=$4 objdump=$5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Packs the tree into a folder of the scratch area; the zip's path.
pack() {
  bash "$source/tools/package-windows.sh" "$build" "$scratch/dist" 2>"$scratch/pack.err" ||
    fail "package-windows.sh failed: $(cat "$scratch/pack.err")"
}

unpack() {
  local zip=$1
  mkdir -p "$scratch/unpacked"
  (cd "$scratch/unpacked" && cmake -E tar xf "$zip")
}

case $case in
contents)
  zip=$(pack)
  [ "$zip" = "$scratch/dist/penrelay-$version-windows-x64.zip" ] || fail "the zip is $zip"
  [ -f "$zip" ] || fail "no $zip"
  expected="README.txt penrelay-trace.exe"
  [ -f "$build/penrelay.exe" ] && expected="README.txt penrelay-trace.exe penrelay.exe"
  listed=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ' | sed 's/ $//')
  [ "$listed" = "$expected" ] || fail "the zip holds '$listed', not '$expected'"
  unpack "$zip"
  for program in penrelay-trace.exe penrelay.exe; do
    [ -f "$build/$program" ] || continue
    cmp -s "$build/$program" "$scratch/unpacked/$program" || fail "$program in the zip is not the one built"
  done
  ;;
readme)
  unpack "$(pack)"
  readme=$scratch/unpacked/README.txt
  lines=$(wc -l <"$readme")
  crlf=$(grep -c $'\r$' "$readme" || true)
  [ "$lines" -gt 0 ] && [ "$crlf" -eq "$lines" ] || fail "$crlf of $lines lines end in CR LF"
  if grep -q $'\r\r' "$readme"; then fail "a line ends in two carriage returns"; fi
  [ "$(tail -c 2 "$readme" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "the last line has no CR LF"
  for text in "Penrelay $version for Windows" "penrelay.INI" "Port=COM1" "BaudRate=57600" "ScalingFactor=1" \
              "Device Manager" "Ports (COM & LPT)" "folder of your own" "penrelay-trace --port COM3"; do
    grep -qF "$text" "$readme" || fail "README.txt does not say '$text'"
  done
  if grep -q '@VERSION@' "$readme"; then fail "README.txt still has @VERSION@"; fi
  ;;
self_contained)
  # MinGW's runtime DLLs and shared libraries of ours are all lib*.dll; a
  # program that needs one cannot run from the zip alone.
  unpack "$(pack)"
  for program in "$scratch"/unpacked/*.exe; do
    imports=$("$objdump" -p "$program" | sed -n 's/^\s*DLL Name: //p')
    [ -n "$imports" ] || fail "$(basename "$program"): no imports found by $objdump"
    if grep -qi '^lib' <<<"$imports"; then
      fail "$(basename "$program") needs DLLs that Windows lacks: $(grep -i '^lib' <<<"$imports" | tr '\n' ' ')"
    fi
  done
  ;;
no_trace_program)
  # A tree that has not built the programs: the script must refuse, saying why.
  mkdir -p "$scratch/tree"
  echo "CMAKE_PROJECT_VERSION:STATIC=$version" >"$scratch/tree/CMakeCache.txt"
  status=0
  bash "$source/tools/package-windows.sh" "$scratch/tree" "$scratch/dist" >"$scratch/out" 2>"$scratch/err" ||
    status=$?
  [ "$status" -ne 0 ] || fail "it succeeded: $(cat "$scratch/out")"
  grep -q "penrelay-trace.exe is missing" "$scratch/err" || fail "it said: $(cat "$scratch/err")"
  [ ! -e "$scratch/dist/penrelay-$version-windows-x64.zip" ] || fail "it left a zip file"
  ;;
*)
  fail "no case $case"
  ;;
esac
