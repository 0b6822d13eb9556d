#!/usr/bin/env bash
# Runs X tools on the host for a Windows test program under Wine, which
# cannot do it itself (Wine starts a Linux program detached, without its
# output or exit status). tools/wine-run.sh starts one agent per test
# program when the run has a private X server, and ends it with the program.
#
#   wine-x-agent.sh FOLDER
#
# FOLDER holds two FIFOs that the caller has made. A request on
# FOLDER/requests is one line: a tool and its arguments, separated by the
# unit separator (0x1F). The reply on FOLDER/replies is a line
# "STATUS OUTPUT_BYTES ERROR_BYTES" followed by the tool's standard output
# and its standard error. Only the X tools below run; a missing one answers
# 127, another name 126. The tool talks to the server named by DISPLAY.
# penrelay-x-close-request (tools/x-close-request.c) is found on PATH, where
# tools/test-wine.sh puts the folder it builds it in.
#
# One request is not an X tool: "penrelay-port-pair unplug|plug COMn" takes
# the device of the run's pair whose program's side is COMn away (both its
# ptys hang up, and a new device waits on the pair's other port) or plugs
# it in at COMn (tools/wine-port-pair.sh). Only the pairs of this run
# (PENRELAY_WINE_PORT_PAIRS, in PENRELAY_WINE_PORTS) are taken.
set -uo pipefail
folder=${1:?usage: $0 FOLDER}
allowed=" xdotool xwininfo xprop penrelay-x-close-request "
port_pair=$(dirname "$0")/wine-port-pair.sh

# penrelay-port-pair ACTION COMn: the pair's numbers, then the script.
port_pair_request() {
  local action=${1:-} port=${2:-} pair
  if [ "$action" != unplug ] && [ "$action" != plug ]; then
    echo "wine-x-agent: penrelay-port-pair unplug|plug COMn" >&2
    return 2
  fi
  for pair in ${PENRELAY_WINE_PORT_PAIRS:-}; do
    if [ "${pair%%:*}" = "$port" ] && [ -n "${PENRELAY_WINE_PORTS:-}" ]; then
      bash "$port_pair" "$action" "$PENRELAY_WINE_PORTS" "${port#COM}" "${pair##*:COM}"
      return
    fi
  done
  echo "wine-x-agent: $port is not the program's side of a port pair of this run" >&2
  return 2
}

# Both ends of both FIFOs stay open here, so that the program's opens
# never wait and a reply is never lost for want of a reader.
exec 3<>"$folder/requests" 4<>"$folder/replies"
out=$folder/out
err=$folder/err
export LC_ALL=C
while IFS=$'\x1f' read -r -a argv <&3; do
  status=0
  if [ ${#argv[@]} -gt 0 ] && [ "${argv[0]}" = penrelay-port-pair ]; then
    port_pair_request "${argv[@]:1}" </dev/null >"$out" 2>"$err" 3>&- 4>&- || status=$?
  elif [ ${#argv[@]} -eq 0 ] || [[ "$allowed" != *" ${argv[0]} "* ]]; then
    : >"$out"
    echo "wine-x-agent: not an X tool of this agent: ${argv[0]:-}" >"$err"
    status=126
  elif ! command -v "${argv[0]}" >/dev/null; then
    : >"$out"
    echo "wine-x-agent: ${argv[0]} is not installed" >"$err"
    status=127
  else
    # A backstop for a tool that waits for something that never comes
    # (xdotool search --sync); the test's own deadline is shorter.
    timeout 120 "${argv[@]}" </dev/null >"$out" 2>"$err" || status=$?
  fi
  printf '%d %d %d\n' "$status" "$(stat -c %s "$out")" "$(stat -c %s "$err")" >&4
  cat "$out" "$err" >&4
done
