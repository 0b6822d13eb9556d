#!/usr/bin/env bash
# Packs the Windows programs of a cross build (cmake/mingw-w64-x86_64.cmake)
# with a README for Windows users into OUT_DIR/penrelay-VERSION-windows-x64.zip.
#
#   tools/package-windows.sh BUILD_DIR OUT_DIR
#
# Takes penrelay.exe when the build has it and penrelay-trace.exe, which it
# must have; README.txt is resources/README-windows.txt with the version
# filled in and Windows line ends. Prints the path of the zip file.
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
else
  echo "package-windows: note: $build has no penrelay.exe yet; the package holds penrelay-trace.exe only" >&2
fi
programs+=(penrelay-trace.exe)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
for p in "${programs[@]}"; do cp "$build/$p" "$stage/$p"; done
sed -e "s/@VERSION@/$version/g" -e 's/\r$//' -e 's/$/\r/' "$here/resources/README-windows.txt" >"$stage/README.txt"

mkdir -p "$out"
zip=$(cd "$out" && pwd)/penrelay-$version-windows-x64.zip
rm -f "$zip"
(cd "$stage" && cmake -E tar cf "$zip" --format=zip "${programs[@]}" README.txt)
echo "$zip"
