#!/usr/bin/env bash
# Prints the "Windows program under Wine" section of BENCHMARKS.md.
# Usage: run.sh BUILD_DIR
#
# The program is penrelay.exe of the cross build (BENCH_WIN_BUILD, which
# make bench sets; BUILD_DIR/../build-win otherwise). BENCH_WINE_IDLE_SECONDS
# (10) and BENCH_WINE_STREAM_SECONDS (15) set the lengths of the runs.
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
bin=$build/bench/bin/bench_wine
win=${BENCH_WIN_BUILD:-$build/../build-win}
exe=$win/penrelay.exe
idle_s=${BENCH_WINE_IDLE_SECONDS:-10}
stream_s=${BENCH_WINE_STREAM_SECONDS:-15}

echo "## The Windows program under Wine"
echo
if [ ! -e "$exe" ]; then
  echo "Not measured: there is no $(basename "$exe") in $win yet (the cross build, \`make test-wine\`,"
  echo "makes it once the Windows program is written)."
  exit 0
fi
if ! command -v wine >/dev/null; then
  echo "Not measured: Wine is not installed (Debian packages wine, wine64)."
  exit 0
fi
if [ ! -x "$bin" ]; then
  echo "Not measured: $bin is missing (configure with -DPENRELAY_BENCH=ON, with Qt)."
  exit 0
fi

status=0
out=$("$bin" "$exe" "$build/wine-bench" "$idle_s" "$stream_s") || status=$?
while IFS='=' read -r key value; do
  [ -n "$key" ] && printf -v "w_${key}" '%s' "$value"
done <<< "$out"
if [ "$status" -eq 77 ]; then
  echo "Not measured: Xvfb is not installed."
  exit 0
elif [ -z "${w_stream_wine_ms_per_s:-}" ]; then
  echo "**Not measured**: bench_wine failed (status $status)."
  exit 0
fi

echo "\`bench_wine\`: \`penrelay.exe\` under Wine with its X11 driver on a private Xvfb server, COM1 a pty"
echo "(the registry's port mapping) whose master plays the device. The stream is the whole program's:"
echo "packets paced as a 115200 baud line carries them, in pieces of 20. Wine's CPU is user + system of"
echo "every process of the benchmark's prefix ($w_processes)."
echo
echo "| Measure | ms CPU per s |"
echo "|---|---:|"
echo "| Idle (${w_idle_seconds} s): Wine / the X server | $w_idle_wine_ms_per_s / $w_idle_server_ms_per_s |"
echo "| Stream of $w_stream_packets packets at $w_stream_rate_per_s/s: Wine | $w_stream_wine_ms_per_s |"
echo "| Stream: the X server | $w_stream_server_ms_per_s |"
echo
echo "Wine's processes during the stream, ms CPU per s: ${w_stream_by_process:-}."
if [ "${w_pointer_follows:-}" != yes ]; then
  echo
  echo "The X pointer did not follow Wine's cursor, so whether every packet arrived was not checked."
elif [ "$status" -ne 0 ]; then
  echo
  echo "**Packets were lost**: every packet arrived: ${w_all_arrived:-unknown}."
fi
