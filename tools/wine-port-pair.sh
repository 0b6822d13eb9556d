#!/usr/bin/env bash
# One COM port pair of a run under Wine (tools/wine-run.sh): two ptys that
# socat links, at the paths PORTS/comA and PORTS/comB that the prefix maps
# COMa and COMb to, the program's side first. A device can also go away and
# come back, as a USB adapter pulled out and plugged in again does:
#
#   wine-port-pair.sh start  PORTS A B   both sides linked (the run's start)
#   wine-port-pair.sh unplug PORTS A B   the device goes: socat ends, so both
#                                        ptys hang up; a new device is made at
#                                        COMb, and COMa names nothing for now
#   wine-port-pair.sh plug   PORTS A B   the new device comes in at COMa
#   wine-port-pair.sh stop   PORTS A B   the pair ends (the run's end)
#
# A pty whose slave nobody holds reads as hung up on its master, and socat
# ends at that: a holder process keeps both slaves of the pair open, so that
# the program and the test can close and reopen their ports. The processes'
# ids are kept in PORTS/pairA.pids ("SOCAT HOLDER"), for the next command.
# What socat says goes to PORTS/socat.log.
set -euo pipefail
[ $# -eq 4 ] || {
  echo "usage: $0 start|unplug|plug|stop PORTS A B" >&2
  exit 2
}
command=$1
ports=$2
a=$3
b=$4
pids_file=$ports/pair$a.pids
program_side=$ports/com$a
device_side=$ports/com$b
# The program's side while the device is out: no COM port maps to it.
unplugged=$ports/com$a.unplugged

# Whether PID is still the process of this pair that we started (its
# command line names the pair's path), so that a reused id is left alone.
ours() {
  local pid=$1 cmdline
  cmdline=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) || return 1
  [[ "$cmdline" == *"$device_side"* || "$cmdline" == "sleep infinity"* ]]
}

# Whether PID still runs: a process that has ended but that no parent has
# reaped yet has closed its ptys all the same.
running() {
  local state
  state=$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null) || return 1
  [ "$state" != Z ]
}

# Ends the pair's processes and waits until they have gone, so that the
# ptys have hung up when this returns.
end_processes() {
  [ -e "$pids_file" ] || return 0
  local pid pids
  read -r -a pids <"$pids_file" || true
  for pid in "${pids[@]}"; do
    if ours "$pid"; then kill "$pid" 2>/dev/null || true; fi
  done
  for pid in "${pids[@]}"; do
    # Not always our child (the agent may have started it): watched, not waited for.
    for _ in $(seq 1 200); do
      running "$pid" || break
      sleep 0.05
    done
  done
  rm -f "$pids_file" "$program_side" "$unplugged" "$device_side"
}

# socat and the holder for both ptys; the program's side at `first_link`.
begin_processes() {
  local first_link=$1
  rm -f "$program_side" "$unplugged" "$device_side"
  # None of the caller's descriptors (lock files, the agent's FIFOs): these
  # processes may outlive it.
  socat pty,raw,echo=0,link="$first_link" pty,raw,echo=0,link="$device_side" \
    </dev/null >>"$ports/socat.log" 2>&1 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- &
  local socat_pid=$!
  for _ in $(seq 1 200); do
    [ -e "$first_link" ] && [ -e "$device_side" ] && break
    sleep 0.05
  done
  if ! [ -e "$first_link" ] || ! [ -e "$device_side" ]; then
    kill "$socat_pid" 2>/dev/null || true
    echo "wine-port-pair: socat made no ptys for COM$a:COM$b (see $ports/socat.log)" >&2
    return 1
  fi
  # A child of ours, never a session leader: the ptys do not become its
  # controlling terminal.
  sleep infinity 3<>"$first_link" 4<>"$device_side" </dev/null >/dev/null 2>&1 5>&- 6>&- 7>&- 8>&- 9>&- &
  echo "$socat_pid $!" >"$pids_file"
}

case $command in
  start)
    end_processes
    begin_processes "$program_side"
    ;;
  unplug)
    end_processes
    begin_processes "$unplugged"
    ;;
  plug)
    [ -e "$unplugged" ] || {
      echo "wine-port-pair: COM$a is not unplugged" >&2
      exit 1
    }
    mv -T "$unplugged" "$program_side"
    ;;
  stop)
    end_processes
    ;;
  *)
    echo "usage: $0 start|unplug|plug|stop PORTS A B" >&2
    exit 2
    ;;
esac
