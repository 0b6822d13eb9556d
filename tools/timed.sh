#!/usr/bin/env bash
# Runs a command and says how long it took (the wall-clock time), for make
# test's account of where its time goes:
#
#   tools/timed.sh NAME COMMAND [ARGUMENTS...]
set -u
name=${1:?usage: $0 NAME COMMAND [ARGUMENTS...]}
shift
start=$(date +%s)
"$@"
status=$?
echo "time: $name: $(($(date +%s) - start)) s (status $status)"
exit $status
