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

# The cases that pack need wixl where the tree has penrelay.exe.
if [ "$case" != no_trace_program ] && [ -f "$build/penrelay.exe" ] && ! command -v wixl >/dev/null; then
  echo "SKIPPED: wixl is not installed (Debian package wixl; tools/install-deps.sh installs it)"
  exit 77
fi

# Packs the tree (by default the test's) into a folder of the scratch area;
# the paths of the files made, one a line, the zip first.
pack() {
  bash "$source/tools/package-windows.sh" "${1:-$build}" "$scratch/dist" 2>"$scratch/pack.err" ||
    fail "package-windows.sh failed: $(cat "$scratch/pack.err")"
}
zip_of() { sed -n 1p <<<"$1"; }

# One table of an MSI as msiinfo exports it, without its three header lines.
msi_table() { msiinfo export "$1" "$2" | tail -n +4 | tr -d '\r'; }
# The value of a property of the MSI's Property table.
msi_property() { msi_table "$1" Property | awk -F'\t' -v name="$2" '$1 == name { print $2 }'; }

unpack() {
  local zip=$1
  mkdir -p "$scratch/unpacked"
  (cd "$scratch/unpacked" && cmake -E tar xf "$zip")
}

case $case in
contents)
  made=$(pack)
  zip=$(zip_of "$made")
  [ "$zip" = "$scratch/dist/penrelay-$version-windows-x64.zip" ] || fail "the zip is $zip"
  [ -f "$zip" ] || fail "no $zip"
  expected="LICENSE.txt README.txt penrelay-trace.exe"
  [ -f "$build/penrelay.exe" ] && expected="LICENSE.txt README.txt penrelay-trace.exe penrelay.exe"
  listed=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ' | sed 's/ $//')
  [ "$listed" = "$expected" ] || fail "the zip holds '$listed', not '$expected'"
  unpack "$zip"
  for program in penrelay-trace.exe penrelay.exe; do
    [ -f "$build/$program" ] || continue
    cmp -s "$build/$program" "$scratch/unpacked/$program" || fail "$program in the zip is not the one built"
  done
  ;;
readme)
  unpack "$(zip_of "$(pack)")"
  for text_file in README.txt LICENSE.txt; do
    file=$scratch/unpacked/$text_file
    lines=$(wc -l <"$file")
    crlf=$(grep -c $'\r$' "$file" || true)
    [ "$lines" -gt 0 ] && [ "$crlf" -eq "$lines" ] || fail "$text_file: $crlf of $lines lines end in CR LF"
    if grep -q $'\r\r' "$file"; then fail "$text_file: a line ends in two carriage returns"; fi
    [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$text_file: the last line has no CR LF"
  done
  readme=$scratch/unpacked/README.txt
  while IFS= read -r text; do
    grep -qF -- "$text" "$readme" || fail "README.txt does not say '$text'"
  done <<EOF_TEXTS
Penrelay $version for Windows
penrelay-$version-x64.msi
penrelay-$version-windows-x64.zip
%LOCALAPPDATA%\Programs\Penrelay
penrelay.INI
Port=COM1
BaudRate=57600
ScalingFactor=1
Device Manager
Ports (COM & LPT)
folder of your own
penrelay-trace --port COM3
LICENSE.txt
OK opens the
Windows protected your PC
"Run anyway"
Removing Penrelay
%LOCALAPPDATA%\Penrelay (type
EOF_TEXTS
  if grep -q '@VERSION@' "$readme"; then fail "README.txt still has @VERSION@"; fi
  if grep -qi 'switches reading to them at once' "$readme"; then fail "README.txt still says OK only switches"; fi
  cmp -s <(tr -d '\r' <"$scratch/unpacked/LICENSE.txt") "$source/LICENSE" || fail "LICENSE.txt is not the licence"
  ;;
sizes)
  # The packaging step says how large each program and package is.
  made=$(pack)
  unpack "$(zip_of "$made")"
  for file in "$scratch"/unpacked/*.exe $made; do
    name=$(basename "$file")
    bytes=$(stat -c %s "$file")
    grep -qE "^package-windows: $name +$bytes bytes \([0-9]+ KiB\)\$" "$scratch/pack.err" ||
      fail "no size given for $name ($bytes bytes) in: $(cat "$scratch/pack.err")"
  done
  ;;
msi)
  # The installer: its name, the files it installs (those of the zip, the
  # same bytes), where it puts them and how it is listed.
  [ -f "$build/penrelay.exe" ] || { echo "SKIPPED: the tree has no penrelay.exe, so no installer is made"; exit 77; }
  command -v msiinfo >/dev/null && command -v msiextract >/dev/null ||
    { echo "SKIPPED: msiinfo and msiextract are not installed (Debian package msitools)"; exit 77; }
  made=$(pack)
  msi=$(sed -n 2p <<<"$made")
  [ "$msi" = "$scratch/dist/penrelay-$version-x64.msi" ] || fail "the installer is '$msi'"
  [ "$(wc -l <<<"$made")" -eq 2 ] || fail "made: $made"
  listed=$(msi_table "$msi" File | cut -f3 | sort | tr '\n' ' ' | sed 's/ $//')
  [ "$listed" = "LICENSE.txt README.txt penrelay-trace.exe penrelay.exe" ] || fail "the installer holds '$listed'"
  unpack "$(zip_of "$made")"
  mkdir -p "$scratch/msi"
  msiextract -C "$scratch/msi" "$msi" >/dev/null || fail "msiextract failed"
  for file in penrelay.exe penrelay-trace.exe README.txt LICENSE.txt; do
    installed=$(find "$scratch/msi" -name "$file" -type f)
    case $installed in */Programs/Penrelay/"$file") ;; *) fail "$file goes to '$installed'" ;; esac
    cmp -s "$installed" "$scratch/unpacked/$file" || fail "$file in the installer differs from the zip's"
  done
  want() { [ "$(msi_property "$msi" "$1")" = "$2" ] || fail "$1 is '$(msi_property "$msi" "$1")', not '$2'"; }
  want ProductName Penrelay
  want ProductVersion "$version"
  want Manufacturer "The Penrelay developers"
  want UpgradeCode "{C86E399D-A86E-4DB9-8B0C-A755910B5AEB}"
  want ARPPRODUCTICON penrelay.ico
  want ALLUSERS ""
  # Word count: compressed (2) and needing no elevation (8).
  words=$(msiinfo suminfo "$msi" | sed -n 's/^Source: \([0-9]*\).*/\1/p')
  [ $((words & 10)) -eq 10 ] || fail "summary word count $words: not per user without elevation"
  msiinfo suminfo "$msi" | grep -q '^Template: x64;' || fail "not an x64 package: $(msiinfo suminfo "$msi")"
  directories=$(msi_table "$msi" Directory | sort | tr '\t\n' ', ')
  for d in "INSTALLDIR,UserProgramsFolder,Penrelay" "UserProgramsFolder,LocalAppDataFolder,Programs"; do
    grep -qF "$d" <<<"$directories" || fail "no directory row $d in $directories"
  done
  shortcut=$(msi_table "$msi" Shortcut)
  [ "$(cut -f2,3,5,9 <<<"$shortcut")" = $'ProgramMenuFolder\tPenrelay\t[INSTALLDIR]penrelay.exe\tpenrelay.ico' ] ||
    fail "the shortcut is: $shortcut"
  ;;
msi_versions)
  # Every build of a version is the same product; another version is another
  # product of the same upgrade family, which replaces older ones.
  [ -f "$build/penrelay.exe" ] || { echo "SKIPPED: the tree has no penrelay.exe, so no installer is made"; exit 77; }
  command -v msiinfo >/dev/null || { echo "SKIPPED: msiinfo is not installed (Debian package msitools)"; exit 77; }
  first=$(sed -n 2p <<<"$(pack)")
  mv "$first" "$scratch/first.msi"
  again=$(sed -n 2p <<<"$(pack)")
  mkdir -p "$scratch/newer"
  cp "$build"/*.exe "$scratch/newer/"
  newer_version=$(awk -F. -v OFS=. '{ $3 = $3 + 1; print }' <<<"$version")
  echo "CMAKE_PROJECT_VERSION:STATIC=$newer_version" >"$scratch/newer/CMakeCache.txt"
  newer=$(sed -n 2p <<<"$(pack "$scratch/newer")")
  [ "$(basename "$newer")" = "penrelay-$newer_version-x64.msi" ] || fail "the newer installer is $newer"
  code=$(msi_property "$scratch/first.msi" ProductCode)
  [[ $code =~ ^\{[0-9A-F]{8}-[0-9A-F]{4}-5[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\}$ ]] || fail "ProductCode $code"
  [ "$(msi_property "$again" ProductCode)" = "$code" ] || fail "a second build of $version is another product"
  [ "$(msi_property "$newer" ProductCode)" != "$code" ] || fail "$newer_version has the ProductCode of $version"
  [ "$(msi_property "$newer" UpgradeCode)" = "$(msi_property "$again" UpgradeCode)" ] || fail "another UpgradeCode"
  upgrade=$(msi_table "$newer" Upgrade | sort)
  grep -qP "^\{C86E399D-A86E-4DB9-8B0C-A755910B5AEB\}\t0\.0\.0\t$newer_version\t\t256\t\tPENRELAY_REPLACED\$" <<<"$upgrade" ||
    fail "older versions are not replaced: $upgrade"
  grep -qP "\t$newer_version\t\t\t2\t\tPENRELAY_NEWER_INSTALLED\$" <<<"$upgrade" || fail "newer ones not detected: $upgrade"
  msi_table "$newer" InstallExecuteSequence | grep -qP '^RemoveExistingProducts\t' || fail "nothing removes the old product"
  ;;
self_contained)
  # MinGW's runtime DLLs and shared libraries of ours are all lib*.dll; a
  # program that needs one cannot run from the zip alone.
  unpack "$(zip_of "$(pack)")"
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
  [ ! -e "$scratch/dist/penrelay-$version-x64.msi" ] || fail "it left an installer"
  ;;
*)
  fail "no case $case"
  ;;
esac
