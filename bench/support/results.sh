# Shell helpers for the benchmark scripts that read a bench program's
# key=value lines. Sourced, not run.

# bench_measure PREFIX COMMAND...: runs COMMAND and sets a shell variable
# PREFIX_KEY for each key=value line it prints, and PREFIX_status to its
# exit status.
bench_measure() {
  local prefix=$1 out status=0
  shift
  out=$("$@") || status=$?
  while IFS='=' read -r key value; do
    [ -n "$key" ] && printf -v "${prefix}_${key}" '%s' "$value"
  done <<< "$out"
  printf -v "${prefix}_status" '%s' "$status"
}
# KiB as MiB with one decimal.
mib() { awk "BEGIN{printf \"%.1f MiB\", $1/1024}"; }
# The value of variable NAME, or "-".
v() { local n=$1; printf '%s' "${!n:--}"; }
