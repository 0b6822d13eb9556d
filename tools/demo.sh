#!/usr/bin/env bash
# make demo: penrelay-sim plays the device on a pseudo-terminal and a copy of
# penrelay, in a temporary folder with a settings file that points it there,
# moves this desktop's pointer along the figure. Closing the window (or
# Ctrl-C here) ends both and removes the folder.
#
# Usage: tools/demo.sh [--seconds N] BUILD_DIR [FIGURE]
#   FIGURE     one of penrelay-sim's figures (default: $FIGURE, else signature)
#   --seconds  for runs without a person: close the program as soon as the
#              whole figure has been sent, or after N seconds at the latest
# Environment: SCALE, the ScalingFactor to use (default 2; the figure is shrunk
# where it would leave the screen from the pointer); DELAY, the seconds
# counted down between the program's start and the first stroke, to put the
# pointer over a canvas (default 5); the program's own variables (DISPLAY,
# PENRELAY_POINTER, ...) pass through.
# Exit status: the program's; 1 when something could not start, or with
# --seconds when the figure was not sent in time; 2 for bad arguments;
# 128+N when signal N interrupted the demo.
set -euo pipefail

usage() {
  echo "usage: tools/demo.sh [--seconds N] BUILD_DIR [FIGURE]" >&2
  exit 2
}
say() { echo "demo: $*"; }
fail() {
  echo "demo: $*" >&2
  exit 1
}

seconds=""
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) [ $# -ge 2 ] || usage; seconds=$2; shift 2 ;;
    --seconds=*) seconds=${1#--seconds=}; shift ;;
    --help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    --) shift; break ;;
    -*) echo "demo: unknown option $1" >&2; usage ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] && [ $# -le 2 ] || usage
if [ -n "$seconds" ] && ! [[ $seconds =~ ^[1-9][0-9]{0,4}$ ]]; then
  echo "demo: --seconds needs a whole number of seconds, 1 or more" >&2
  usage
fi
build=$1
figure=${2:-${FIGURE:-signature}}
scale=${SCALE:-2}
delay=${DELAY:-5}
baud=57600
[[ $scale =~ ^([1-9]|10)$ ]] || fail "SCALE must be 1 to 10, not '$scale'"
[[ $delay =~ ^([0-9]|[1-5][0-9]|60)$ ]] || fail "DELAY must be 0 to 60 seconds, not '$delay'"

program=$build/penrelay
sim=$build/penrelay-sim
for file in "$program" "$sim"; do
  [ -x "$file" ] || fail "$file is not built (make demo builds it)"
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  fail "no desktop to draw on: neither DISPLAY nor WAYLAND_DISPLAY is set"
fi

folder=$(mktemp -d "${TMPDIR:-/tmp}/penrelay-demo.XXXXXX")
sim_pid=""
app_pid=""
tee_pid=""

# Ends what is still running, politely first: the program closes its window
# on SIGTERM as on its close box.
finish() {
  local pid
  for pid in "$app_pid" "$sim_pid"; do
    [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "$app_pid" "$sim_pid" "$tee_pid"; do
    [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
  done
  rm -rf "$folder"
}
interrupted() {
  trap - INT TERM HUP
  echo >&2
  say "interrupted; ending penrelay and penrelay-sim" >&2
  finish
  exit $((128 + $1))
}
trap 'finish' EXIT
trap 'interrupted 2' INT
trap 'interrupted 15' TERM
trap 'interrupted 1' HUP

# The simulator prints its pty's path on its first line; what it says on
# standard error goes to the terminal and to a log that tells when the
# figure has been sent.
: > "$folder/sim.log"
mkfifo "$folder/sim.err"
tee -a "$folder/sim.log" < "$folder/sim.err" >&2 &
tee_pid=$!
# The figure stays on the screen from wherever the pointer is when drawing
# starts: the simulator shrinks it, and says so, where ScalingFactor would
# take it off.
"$sim" --hold --baud "$baud" --delay "$delay" --fit-screen --scale "$scale" "$figure" > "$folder/sim.path" 2> "$folder/sim.err" &
sim_pid=$!

port=""
deadline=$((SECONDS + 30))
while [ -z "$port" ]; do
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    status=0
    wait "$sim_pid" || status=$?
    sim_pid=""
    fail "penrelay-sim ended before it opened a pseudo-terminal (status $status)"
  fi
  [ $SECONDS -lt $deadline ] || fail "penrelay-sim named no pseudo-terminal within 30 s"
  if [ "$(wc -l < "$folder/sim.path")" -ge 1 ]; then
    port=$(head -n 1 "$folder/sim.path")
  else
    sleep 0.05
  fi
done

cp "$program" "$folder/penrelay"
printf '[config]\r\nPort=%s\r\nBaudRate=%s\r\nScalingFactor=%s\r\n' "$port" "$baud" "$scale" > "$folder/penrelay.INI"

say "penrelay-sim plays the device on $port and draws '$figure'."
say "penrelay runs from $folder with Port=$port, BaudRate=$baud, ScalingFactor=$scale."
if [ -z "$seconds" ]; then
  say "The figure is drawn with the left button held, as a pen: when the Penrelay window shows,"
  say "put the pointer over a drawing program's canvas (or an empty place) within $delay s."
  say "Close the Penrelay window (or press Ctrl-C here) to end the demo."
fi

"$folder/penrelay" &
app_pid=$!

sent() { grep -q '^penrelay-sim: sent' "$folder/sim.log"; }
woken() { grep -q '^penrelay-sim: sending' "$folder/sim.log"; }

timed_out=no
if [ -n "$seconds" ]; then
  deadline=$((SECONDS + seconds))
  while kill -0 "$app_pid" 2>/dev/null && ! sent; do
    if [ $SECONDS -ge $deadline ]; then
      timed_out=yes
      break
    fi
    sleep 0.1
  done
  kill -TERM "$app_pid" 2>/dev/null || true
fi

status=0
wait "$app_pid" || status=$?
app_pid=""
if ! woken; then
  say "penrelay ended (status $status) before it read from $port. Only one copy of penrelay runs at a time: is another one running?" >&2
  [ "$status" -ne 0 ] || status=1
elif [ "$timed_out" = yes ]; then
  say "the figure was not completely sent within $seconds s" >&2
  [ "$status" -ne 0 ] || status=1
else
  say "penrelay ended (status $status); ending penrelay-sim."
fi
exit "$status"
