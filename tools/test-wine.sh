#!/usr/bin/env bash
# Builds the Qt-free part of Penrelay for Windows with MinGW-w64 and runs its
# tests under Wine, with Wine's desktop on one private X server (Xvfb) for
# the whole run. Says SKIPPED, and why, where the tools are missing.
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

# Built for testing: optimised a little and with line tables (half the
# compiling of -O2 -g); make windows builds what is handed out.
test_flags="-O1 -g1 -DNDEBUG"
cmake -S . -B "$build" -G "${GENERATOR:-Ninja}" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DPENRELAY_WITH_QT=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$test_flags" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$test_flags"
bash tools/timed.sh "build $build" cmake --build "$build" -j "$jobs"

if ! command -v wine >/dev/null; then
  echo "test-wine: SKIPPED: built for Windows, but the tests need Wine (Debian packages wine, wine64)"
  exit 0
fi
if ! command -v socat >/dev/null; then
  echo "test-wine: note: no socat, so the serial tests under Wine will be reported as skipped"
fi

prefix=$(cd "$build" && pwd)/wine/prefix
# Wine's desktop keeps the display it started on: a server left from an
# earlier run must not serve this one.
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true

# One X server for every test of the run: -noreset keeps the pointer where
# the tests put it when clients come and go; Xvfb picks a free display
# itself (-displayfd). The tests that use it take turns (RESOURCE_LOCK
# desktop_pointer); the others run beside them.
xvfb_pid=
stop_x_server() {
  [ -z "$xvfb_pid" ] && return
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
}
trap stop_x_server EXIT
if command -v Xvfb >/dev/null; then
  exec 5< <(exec Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 1280x1024x24 2>"$build/xvfb.log")
  xvfb_pid=$!
  if read -r -t 60 -u 5 number; then
    export PENRELAY_WINE_DISPLAY=:$number
  else
    echo "test-wine: note: Xvfb did not start (see $build/xvfb.log)," \
      "so the tests of windows will be reported as skipped"
  fi
else
  echo "test-wine: note: no Xvfb, so the tests of windows under Wine will be reported as skipped"
fi

# The close request of a window manager, for the tests of windows: a small
# X client of the host, on PATH for the X agent (tools/wine-x-agent.sh).
# Without a C compiler or Xlib's headers those tests say they are skipped.
host_tools=$(cd "$build" && pwd)/host-tools
mkdir -p "$host_tools"
if cc -std=c11 -O2 -Wall -Wextra -Werror -o "$host_tools/penrelay-x-close-request" tools/x-close-request.c -lX11 \
  2>"$host_tools/build.log"; then
  export PATH=$host_tools:$PATH
else
  echo "test-wine: note: penrelay-x-close-request did not build (see $host_tools/build.log)," \
    "so the tests of close requests will be reported as skipped"
fi

status=0
bash tests/static/test_limits/check_test_limits.sh "$build" || status=$?
ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=$?
# The wineserver would linger for a while after the last test; end it now.
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
exit $status
