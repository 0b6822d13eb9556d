#!/usr/bin/env bash
# Prints the "Decoder throughput" section of BENCHMARKS.md. Usage: run.sh BUILD_DIR
set -euo pipefail
build=${1:?build dir}
bin=$build/bench/bin/bench_decoder
reps=${BENCH_REPETITIONS:-5}

echo "## Decoder throughput"
echo
if [ ! -x "$bin" ]; then
  echo "Not measured: $bin is missing (configure with -DPENRELAY_BENCH=ON)."
  exit 0
fi
echo "\`bench_decoder\`: a 300000-byte stream handed to the decoder in chunks of the given size"
echo "(3: one packet per poll; 96: a 5 ms poll at 115200 baud; larger: a reader that fell behind),"
echo "each packet injected into a null injector and its trace line made and discarded."
echo "Median of $reps runs. For scale: 115200 baud carries 11520 bytes (3840 packets) a second."
echo
echo "| Stream | Chunk (bytes) | MB/s | Million events/s | ns per byte |"
echo "|---|---:|---:|---:|---:|"
"$bin" --benchmark_format=csv --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true 2>/dev/null |
  awk -F, '
    $1 ~ /_median"$/ {
      name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
      split(name, part, "/")
      stream = part[1] == "BM_DecodeValidPackets" ? "valid packets" : "random bytes"
      printf "| %s | %s | %.1f | %.2f | %.1f |\n", stream, part[2], $6 / 1e6, $11 / 1e6, 1e9 / $6
    }'
