#!/usr/bin/env bash
# Packs the Windows programs of a cross build (cmake/mingw-w64-x86_64.cmake)
# for Windows users: OUT_DIR/penrelay-VERSION-windows-x64.zip and, when the
# build has penrelay.exe, the installer OUT_DIR/penrelay-VERSION-x64.msi
# (packaging/windows/penrelay.wxs, built with wixl).
#
#   tools/package-windows.sh BUILD_DIR OUT_DIR
#
# Takes penrelay.exe when the build has it and penrelay-trace.exe, which it
# must have; README.txt is resources/README-windows.txt with the version
# filled in, LICENSE.txt the licence, both with Windows line ends. Prints
# the path of each file it made, the zip first, and on standard error the
# size of each program and package.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: $0 BUILD_DIR OUT_DIR}
out=${2:?usage: $0 BUILD_DIR OUT_DIR}

fail() {
  echo "package-windows: $*" >&2
  exit 1
}

[ -f "$build/CMakeCache.txt" ] || fail "$build is not a CMake build tree"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "$build/CMakeCache.txt names no project version"

[ -f "$build/penrelay-trace.exe" ] || fail "$build/penrelay-trace.exe is missing: build the Windows programs first"
programs=()
if [ -f "$build/penrelay.exe" ]; then
  programs+=(penrelay.exe)
  # Windows Installer versions are three numbers (255.255.65535 at most).
  [[ $version =~ ^([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,5})$ ]] && [ "${BASH_REMATCH[1]}" -le 255 ] &&
    [ "${BASH_REMATCH[2]}" -le 255 ] && [ "${BASH_REMATCH[3]}" -le 65535 ] ||
    fail "the version $version is not one an installer can carry (three numbers, as 1.0.1)"
  command -v wixl >/dev/null || fail "wixl is missing (Debian package wixl; tools/install-deps.sh installs it)"
else
  echo "package-windows: note: $build has no penrelay.exe yet; the zip holds penrelay-trace.exe only, and no installer is made" >&2
fi
programs+=(penrelay-trace.exe)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
for p in "${programs[@]}"; do cp "$build/$p" "$stage/$p"; done
windows_text() { sed -e "s/@VERSION@/$version/g" -e 's/\r$//' -e 's/$/\r/' "$1"; }
windows_text "$here/resources/README-windows.txt" >"$stage/README.txt"
windows_text "$here/LICENSE" >"$stage/LICENSE.txt"
documents=(README.txt LICENSE.txt)

mkdir -p "$out"
out=$(cd "$out" && pwd)
zip=$out/penrelay-$version-windows-x64.zip
rm -f "$zip"
(cd "$stage" && cmake -E tar cf "$zip" --format=zip "${programs[@]}" "${documents[@]}")
made=("$zip")

if [ -f "$stage/penrelay.exe" ]; then
  # The same ProductCode for every build of a version: a UUID (version 5
  # form) from the version's SHA-1.
  hash=$(printf 'Penrelay for Windows, x64, %s' "$version" | sha1sum | cut -c1-32)
  variant=$(printf '%x' $(((0x${hash:16:1} & 3) | 8)))
  product_code=${hash:0:8}-${hash:8:4}-5${hash:13:3}-$variant${hash:17:3}-${hash:20:12}
  cp "$here/resources/penrelay.ico" "$stage/penrelay.ico"
  msi=$out/penrelay-$version-x64.msi
  rm -f "$msi"
  (cd "$stage" && wixl --arch x64 -D "Version=$version" -D "ProductCode=${product_code^^}" -o "$msi" \
    "$here/packaging/windows/penrelay.wxs" >"$stage/wixl.log" 2>&1) ||
    { cat "$stage/wixl.log" >&2; fail "wixl could not build $msi"; }
  made+=("$msi")
fi

for f in "${programs[@]/#/$stage/}" "${made[@]}"; do
  bytes=$(stat -c %s "$f")
  printf 'package-windows: %-34s %9s bytes (%s KiB)\n' "$(basename "$f")" "$bytes" $(((bytes + 512) / 1024)) >&2
done
printf '%s\n' "${made[@]}"
