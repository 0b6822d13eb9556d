#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, for ctest and for
# GoogleTest's test discovery (CMAKE_CROSSCOMPILING_EMULATOR).
#
#   wine-run.sh --dir DIR PROGRAM.exe [ARGUMENTS...]
#   wine-run.sh --dir DIR --prepare      (only make the prefix)
#
# DIR (in the build tree) holds a Wine prefix of its own, made on first use
# and shared by every later run; its creation is serialised with flock, so
# parallel ctest runs wait for it instead of racing.
#
# Serial ports: the prefix maps COM1..COM16 to fixed paths DIR/ports/comN
# through HKLM\Software\Wine\Ports (Wine resets a com1 link made by hand in
# dosdevices). Each run takes a free group of two pairs (COM1..COM4,
# COM5..COM8, ...), points each pair's paths at two ptys that socat links,
# and tells the program which pairs it has, program's side first:
# PENRELAY_WINE_PORT_PAIRS="COM1:COM2 COM3:COM4". Without socat nothing is
# set and the serial tests say that they are skipped. A pair is socat and a
# holder of its slaves (tools/wine-port-pair.sh); through the X agent a test
# can take a pair's device away (its ptys hang up) and plug a new one in.
#
# Display: Wine's X11 driver on the X server named by PENRELAY_WINE_DISPLAY
# (tools/test-wine.sh starts a private Xvfb for the whole run), so that its
# windows are X windows that X tools find and XTEST input reaches; without
# it, Wine's null driver (no windows to see). The prefix asks for "x11,null":
# the X11 driver where a display opens, else the null one. With a display
# each run also gets an X agent (tools/wine-x-agent.sh) through which the
# program runs xdotool and the like on the host, named in
# PENRELAY_WINE_X_AGENT (a Windows path).
#
# The exit status is the program's (77 is a skipped test).
set -euo pipefail

usage() {
  echo "usage: $0 --dir DIR PROGRAM.exe [ARGUMENTS...] | --dir DIR --prepare" >&2
  exit 2
}
[ $# -ge 3 ] && [ "$1" = --dir ] || usage
dir=$2
shift 2
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

if ! command -v wine >/dev/null; then
  echo "wine-run: wine is not installed (Debian packages wine, wine64)" >&2
  exit 127
fi

export WINEPREFIX=$dir/prefix
# A home and XDG folders of the prefix's own, in DIR: Wine links the prefix's
# shell folders into the home it finds and may write there; the caller's
# stays untouched.
export HOME=$dir/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export XDG_STATE_HOME=$HOME/.local/state XDG_RUNTIME_DIR=$dir/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export WINEDEBUG=-all
# No Mono or Gecko installer, no menu entries or file associations on the host.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Never the caller's own X or Wayland display: only the run's private one.
export DISPLAY=${PENRELAY_WINE_DISPLAY:-}
unset WAYLAND_DISPLAY

port_groups=4
ports=$dir/ports
mkdir -p "$ports"

# The wineserver and Wine's own services outlive a single run; they must not
# hold the caller's pipes open (ctest would wait for them), so they start here
# with their output in a log, and without our lock files open (a lock held by
# the server would last as long as the server). The server ends 30 s after
# the last program.
# True when this call started it (false: one was running already).
start_server() {
  wineserver -p30 </dev/null >>"$dir/wineserver.log" 2>&1 8>&- 9>&-
}

make_prefix() {
  rm -rf "$WINEPREFIX"
  start_server || true
  wineboot --init 8>&-
  # Debian's Wine keeps its own fonts (MS Sans Serif, Tahoma, the ones the
  # names "MS Shell Dlg" and DEFAULT_GUI_FONT stand for) in the data folder
  # and does not put them in a new prefix, whose windows would then show
  # every face in a fallback of the host's: copy them in.
  if [ -d /usr/share/wine/fonts ]; then
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
  local reg=(wine reg add)
  "${reg[@]}" 'HKCU\Software\Wine\Drivers' /v Graphics /d x11,null /f 8>&-
  "${reg[@]}" 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f 8>&-
  local n
  for n in $(seq 1 $((port_groups * 4))); do
    "${reg[@]}" 'HKLM\Software\Wine\Ports' /v "COM$n" /d "$ports/com$n" /f 8>&-
  done
  # The port mapping and the driver take effect when Wine next starts.
  wineserver -k || true
  wineserver -w || true
  touch "$WINEPREFIX/.penrelay-ready-x11-fonts"
}

{
  flock 8
  if [ ! -e "$WINEPREFIX/.penrelay-ready-x11-fonts" ]; then
    make_prefix >>"$dir/wineboot.log" 2>&1 </dev/null || {
      echo "wine-run: could not make the Wine prefix $WINEPREFIX (see $dir/wineboot.log)" >&2
      exit 1
    }
  fi
} 8>"$dir/prefix.lock"
[ "$1" = --prepare ] && exit 0

# Wine's services (mount manager and the rest) start with the first program
# of a new server, and its desktop process (explorer.exe /desktop) with the
# first program that uses windows; start them here, away from the caller's
# output: each inherits the Unix descriptors of the program that started it
# and keeps them for the server's life, so one started by a test would hold
# its pipes (a parent waiting for end-of-file would wait for ever) and its
# port group's lock. rundll32 opens a window, which brings the desktop up.
# Under a lock, so that a parallel run does not start its program while they
# are still coming up.
{
  flock 7
  if start_server 7>&-; then
    wine rundll32.exe user32.dll,GetDesktopWindow </dev/null >>"$dir/wineserver.log" 2>&1 7>&- || true
  fi
} 7>"$dir/server.lock"

program_pid=
pair_numbers=()
agent_pid=
agent_dir=
port_pair=$(dirname "$0")/wine-port-pair.sh
cleanup() {
  local pid a
  for pid in $program_pid $agent_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  # After the agent, which may have remade a pair.
  for a in "${pair_numbers[@]}"; do
    bash "$port_pair" stop "$ports" "$a" $((a + 1)) 2>/dev/null || true
  done
  [ -z "$agent_dir" ] || rm -rf "$agent_dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# A group of ports is two pairs (a test may move the program from one device
# to another): group g is COM(4g-3)+COM(4g-2) and COM(4g-1)+COM(4g).
take_port_group() {
  local g
  for g in $(seq 1 $port_groups); do
    exec 9>"$ports/group$g.lock"
    if flock -n 9; then
      group=$g
      return 0
    fi
    exec 9>&-
  done
  # All busy: wait for the first one.
  exec 9>"$ports/group1.lock"
  flock 9
  group=1
}

if command -v socat >/dev/null; then
  take_port_group
  first=$((group * 4 - 3))
  pairs=()
  made=yes
  # Each pair's socat and the holder of its slaves (tools/wine-port-pair.sh).
  for a in $first $((first + 2)); do
    pair_numbers+=("$a")
    if bash "$port_pair" start "$ports" "$a" $((a + 1)); then
      pairs+=("COM$a:COM$((a + 1))")
    else
      made=
    fi
  done
  if [ -n "$made" ]; then
    # program's side:device's side, one pair after the other
    export PENRELAY_WINE_PORT_PAIRS="${pairs[*]}"
    # For the agent, which can take a pair's device away and bring it back.
    export PENRELAY_WINE_PORTS=$ports
  else
    echo "wine-run: socat made no ptys (see $ports/socat.log); serial tests will skip" >&2
  fi
fi

# X tools on the host for the program, on the run's X server.
if [ -n "$DISPLAY" ]; then
  mkdir -p "$dir/x-agents"
  agent_dir=$(mktemp -d "$dir/x-agents/run.XXXXXX")
  mkfifo "$agent_dir/requests" "$agent_dir/replies"
  bash "$(dirname "$0")/wine-x-agent.sh" "$agent_dir" </dev/null >>"$dir/x-agent.log" 2>&1 9>&- &
  agent_pid=$!
  # Z: is the prefix's drive for the host's root.
  export PENRELAY_WINE_X_AGENT="Z:${agent_dir//\//\\}"
fi

# Under parallel load Wine now and then ends with status 1 before the
# program has run at all (about one run in a thousand here, with nothing
# printed). The program's output goes to a file, so such a start can be told
# from a program that failed, and tried again; a program that printed
# anything is never run twice.
output=$(mktemp "$dir/output.XXXXXX")
show_output() {
  [ -n "$output" ] && [ -e "$output" ] && cat "$output" && rm -f "$output"
  output=
}
trap 'show_output; cleanup' EXIT

for attempt in 1 2 3; do
  # In the background, so that a stop (ctest's time-out) reaches the trap at
  # once and ends the program with everything else.
  # Without the port group's lock: a Wine process it starts (the desktop,
  # say) could keep it for the server's life.
  wine "$@" <&0 >"$output" 2>&1 9>&- &
  program_pid=$!
  status=0
  wait $program_pid || status=$?
  program_pid=
  if [ "$status" -eq 0 ] || [ -s "$output" ]; then
    break
  fi
  echo "wine-run: Wine ended with status $status before the program printed anything (attempt $attempt)" >>"$dir/wine-retries.log"
done
exit $status
