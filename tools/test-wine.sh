#!/usr/bin/env bash
# Builds the Qt-free part of Penrelay for Windows with MinGW-w64 and runs its
# tests under Wine. Says SKIPPED, and why, where the tools are missing.
#
#   tools/test-wine.sh BUILD_DIR [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: $0 BUILD_DIR [JOBS]}
jobs=${2:-$(nproc)}

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "test-wine: SKIPPED: the Windows build needs MinGW-w64 (Debian package g++-mingw-w64-x86-64)"
  exit 0
fi

cmake -S . -B "$build" -G "${GENERATOR:-Ninja}" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DPENRELAY_WITH_QT=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"

if ! command -v wine >/dev/null; then
  echo "test-wine: SKIPPED: built for Windows, but the tests need Wine (Debian packages wine, wine64)"
  exit 0
fi
if ! command -v socat >/dev/null; then
  echo "test-wine: note: no socat, so the serial tests under Wine will be reported as skipped"
fi

status=0
ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$jobs" || status=$?
# The wineserver would linger for a while after the last test; end it now.
WINEPREFIX=$(cd "$build" && pwd)/wine/prefix wineserver -k 2>/dev/null || true
exit $status
