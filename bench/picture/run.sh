#!/usr/bin/env bash
# Prints the "Pictures of the pointer's path" section of BENCHMARKS.md.
# Usage: run.sh BUILD_DIR
set -euo pipefail
build=${1:?build dir}
bin=$build/bench/bin/bench_picture

echo "## Pictures of the pointer's path"
echo
if [ ! -x "$bin" ]; then
  echo "Not measured: $bin is missing (configure with -DPENRELAY_BENCH=ON)."
  exit 0
fi
out=$("$bin")
signature=$(sed -n '1,/^--$/p' <<< "$out" | grep =)
streams=$(sed -n '/^--$/,/^--$/p' <<< "$out" | grep '^|')
tool=$(sed -n '/^--$/,$p' <<< "$out" | sed '1,/^--$/d' | grep = || true)
val() { sed -n "s/^$1=//p" <<< "$2"; }

echo "\`bench_picture\`: \`penrelay-trace --picture\`'s own code (the decoder's events into the path, the"
echo "layout, the SVG and the PNG), and the built tool. Median of 5 runs."
echo
echo "The simulator's signature (\`penrelay-sim --write sig.bin signature && penrelay-trace --picture sig.svg sig.bin\`):"
echo
echo "| Factor | SVG | PNG | Points kept |"
echo "|---:|---:|---:|---:|"
for f in 1 3; do
  echo "| $f | $(val signature_svg_$f "$signature") bytes | $(val signature_png_$f "$signature") bytes | $(val signature_points_$f "$signature") |"
done
echo
echo "Ten minutes of a full 115200 baud line (3840 packets a second), at factor 1. *Decoding* is"
echo "the decoder alone on the stream in pieces of one 5 ms poll, for scale; *following* is the"
echo "picture taking the decoder's events (the path, its runs, its extent); *writing* is from the"
echo "end of the input to the file written. Straight runs are kept as their ends; past 1000000"
echo "points the path is cut (the picture says so)."
echo
echo "| Stream | Events | Points kept | Decoding, ms | Following, ms | Writing the SVG, ms | SVG, kB | Writing the PNG, ms | PNG, kB |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
echo "$streams"
echo
echo "The built tool on the first stream's file (2304000 packets), its 2304000 lines to /dev/null:"
echo
echo "| Run | Wall time |"
echo "|---|---:|"
echo "| \`penrelay-trace FILE\` | $(val tool_plain_ms "$tool") ms |"
echo "| \`penrelay-trace --picture p.svg FILE\` | $(val tool_svg_ms "$tool") ms ($(val tool_svg_bytes "$tool") bytes) |"
echo "| \`penrelay-trace --picture p.png FILE\` | $(val tool_png_ms "$tool") ms |"
