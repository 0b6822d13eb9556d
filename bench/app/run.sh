#!/usr/bin/env bash
# Prints the whole program's section of BENCHMARKS.md. Usage: run.sh BUILD_DIR
#
# BENCH_APP_STARTS (20), BENCH_APP_IDLE_SECONDS (10), BENCH_APP_STREAM_SECONDS
# (15) and SOAK_SECONDS (600) set the lengths of the runs.
set -euo pipefail
. "$(dirname "$0")/../support/results.sh"
build=${1:?build dir}
bin=$build/bench/bin/bench_app
program=$build/penrelay
runs=${BENCH_APP_STARTS:-20}
idle_s=${BENCH_APP_IDLE_SECONDS:-10}
stream_s=${BENCH_APP_STREAM_SECONDS:-15}
soak_s=${SOAK_SECONDS:-600}

echo "## The whole program"
echo
if [ ! -x "$bin" ] || [ ! -x "$program" ]; then
  echo "Not measured: $bin or $program is missing (configure with -DPENRELAY_BENCH=ON, with Qt)."
  exit 0
fi

# One run of bench_app's measure ARGS as variables PREFIX_KEY (bench_measure).
measure() {
  local prefix=$1; shift
  bench_measure "$prefix" "$bin" "$program" "$@"
}
# Rows "| thread | idle | stream |" for the threads of two runs (prefixes).
thread_rows() {
  local idle=$1 busy=$2 names name
  names=$(printf '%s\n' $(v "${idle}_threads") $(v "${busy}_threads") | grep -v '^-$' | sort -u)
  for name in window reader $(echo "$names" | grep -vx -e window -e reader); do
    echo "$names" | grep -qx "$name" || continue
    echo "| $name | $(v "${idle}_thread_$name") | $(v "${busy}_thread_$name") |"
  done
}

measure start startup "$runs"
if [ "$start_status" -eq 77 ]; then
  echo "Not measured: Xvfb is not installed."
  exit 0
fi
measure load load "$idle_s" "$stream_s"
measure peer peer "$idle_s" "$stream_s"
measure soak soak "$soak_s"

echo "\`bench_app\`: the built \`penrelay\`, its port a pty whose master plays the device, pointer"
echo "through XTest. The stream is packets paced as a 115200 baud 8N1 line carries them (3840 a second;"
echo "a pty itself does not pace), one right and one left by turns, so each is a change of movement and"
echo "one injected motion; the pointer waits away from the program's window. CPU time is user + system"
echo "from /proc: of the whole process, and of each thread (the window's thread is the process's first;"
echo "the reader is the one whose priority it raised; the others by their names)."
echo

echo "### Start-up, memory and CPU on Xvfb"
echo
if [ "$start_status" -ne 0 ]; then
  echo "**Start-up not measured**: bench_app startup failed (status $start_status)."
else
  echo "Start-up is from starting the process until the server reports its main window mapped (settings"
  echo "file present, port opened), over $start_runs starts after one warm-up; each copy is ended with SIGTERM."
  echo "Idle for ${load_idle_seconds:-$idle_s} s, then the stream for ${stream_s} s."
  echo
  echo "| Measure | Value |"
  echo "|---|---:|"
  echo "| Start-up to window mapped, median | $start_median_ms ms |"
  echo "| Start-up to window mapped, p90 | $start_p90_ms ms |"
  echo "| Start-up, fastest / slowest | $start_min_ms / $start_max_ms ms |"
fi
if [ -n "${load_idle_rss_kib:-}" ]; then
  echo "| Resident memory, idle | $(mib "$load_idle_rss_kib") |"
  echo "| CPU time, idle | $load_idle_cpu_ms_per_s ms per s |"
  echo "| Resident memory, after the stream | $(mib "$load_stream_rss_kib") |"
  echo "| Resident memory, peak | $(mib "$load_peak_rss_kib") |"
  echo "| CPU time, stream of $load_stream_packets packets at $load_stream_rate_per_s/s | $load_stream_cpu_ms_per_s ms per s |"
  echo "| Last packet written -> pointer moved, after the stream | $load_last_packet_ms ms |"
  echo "| Threads | $load_threads |"
  echo
  echo "CPU per thread, ms per s:"
  echo
  echo "| Thread | Idle | Stream |"
  echo "|---|---:|---:|"
  thread_rows load_idle load_stream
fi
echo
if [ "$load_status" -ne 0 ]; then
  echo "**The load run failed** (status $load_status): every packet arrived: $(v load_all_arrived)."
  echo
fi

echo "### Beside the X server's own serial mouse driver"
echo
if [ "$peer_status" -eq 77 ]; then
  echo "Not measured: the X.Org server, its dummy video driver or its mouse driver is not installed"
  echo "(tools/install-deps.sh --bench installs them)."
elif [ -z "${peer_by20_ratio:-}" ]; then
  echo "**Not measured**: bench_app peer failed (status $peer_status)."
else
  echo "One X.Org server (dummy video driver): its own serial mouse driver (\`mouse\`, protocol Microsoft,"
  echo "acceleration off, the core pointer) reads one pty, and the program reads another and injects"
  echo "through XTest into the same server. Each is fed the stream for $peer_by20_stream_seconds s in turn"
  echo "($peer_by20_stream_packets packets), and the server's CPU is measured during each. The program's whole"
  echo "cost is its own CPU and the server's during its run. How the bytes arrive matters to the driver,"
  echo "which wakes for each piece, and not to the program, which polls every 5 ms: so both are fed twice,"
  echo "in pieces of 20 packets (60 bytes, about 5 ms of the line, as a USB serial adapter hands them over)"
  echo "and one packet at a time (as from a UART at its most eager)."
  echo
  echo "| Measure, ms CPU per s | 20 packets a piece | 1 packet a piece |"
  echo "|---|---:|---:|"
  echo "| Peer: the server, its driver fed | $peer_by20_peer_server_ms_per_s | $peer_by1_peer_server_ms_per_s |"
  echo "| Peer: the server's input thread / main thread | $(v peer_by20_peer_server_thread_InputThread) / $(v peer_by20_peer_server_thread_main) | $(v peer_by1_peer_server_thread_InputThread) / $(v peer_by1_peer_server_thread_main) |"
  echo "| Penrelay: its own | $peer_by20_program_own_ms_per_s | $peer_by1_program_own_ms_per_s |"
  echo "| Penrelay: the server's share | $peer_by20_program_server_ms_per_s | $peer_by1_program_server_ms_per_s |"
  echo "| Penrelay: whole cost | $peer_by20_program_total_ms_per_s | $peer_by1_program_total_ms_per_s |"
  echo "| **Penrelay's whole cost / the peer's** | **$(awk "BEGIN{printf \"%.2f\", $peer_by20_ratio}")x** | **$(awk "BEGIN{printf \"%.2f\", $(v peer_by1_ratio)}")x** |"
  echo
  echo "Penrelay's CPU per thread on this server, ms per s (stream: 20 packets a piece):"
  echo
  echo "| Thread | Idle | Stream |"
  echo "|---|---:|---:|"
  thread_rows peer_idle peer_by20_program
  echo
  echo "Idle for ${peer_idle_seconds} s: Penrelay $peer_idle_program_ms_per_s ms per s, the server $peer_idle_server_ms_per_s ms per s."
  if [ "$peer_status" -ne 0 ]; then
    echo
    echo "**Packets were lost**: peer: $(v peer_by20_peer_all_arrived) / $(v peer_by1_peer_all_arrived), Penrelay: $(v peer_by20_program_all_arrived) / $(v peer_by1_program_all_arrived)."
  fi
fi
echo

echo "### Soak on Xvfb"
echo
if [ -z "${soak_packets:-}" ]; then
  echo "**Not measured**: bench_app soak failed (status $soak_status)."
else
  echo "The stream through the program for $soak_seconds s; every injected motion counted at the server"
  echo "(XInput 2 raw motion on the root window), memory and CPU sampled as it went."
  echo
  echo "| Measure | Value |"
  echo "|---|---:|"
  echo "| Packets sent (at $soak_rate_per_s/s) | $soak_packets |"
  echo "| Motions that reached the server | $soak_events_at_server |"
  echo "| Resident memory after the first minute, lowest / highest | $(mib "$soak_rss_level_low_kib") / $(mib "$soak_rss_level_high_kib") |"
  echo "| CPU time, whole run | $soak_cpu_ms_per_s ms per s |"
  echo
  echo "| Minute | CPU, ms per s |"
  echo "|---:|---:|"
  for ((i = 0; i < soak_minutes; i++)); do
    echo "| $((i + 1)) | $(v "soak_minute_${i}_cpu_ms_per_s") |"
  done
  echo
  echo "| At | Resident memory |"
  echo "|---:|---:|"
  for ((i = 0; i < soak_samples; i++)); do
    s=soak_sample_${i}_seconds r=soak_sample_${i}_rss_kib
    echo "| ${!s} s | $(mib "${!r}") |"
  done
  if [ "$soak_status" -ne 0 ]; then
    echo
    echo "**The soak failed**: every packet arrived as one motion: $(v soak_all_arrived)."
  fi
fi
