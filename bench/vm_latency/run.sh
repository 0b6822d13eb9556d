#!/usr/bin/env bash
# Prints the vm_latency section of BENCHMARKS.md. Usage: run.sh BUILD_DIR
#
# BENCH_VM_ROUNDS (200) sets the number of packets for each of the two paths.
set -euo pipefail
build=${1:?build dir}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bench/bin/bench_vm_latency
vm=$build/tests/bin/penrelay-vm
rounds=${BENCH_VM_ROUNDS:-200}

echo "## Latency on a real UART: the uinput path beside the kernel's serial mouse"
echo
if [ ! -x "$bin" ] || [ ! -x "$vm" ]; then
  echo "Not measured: $bin or $vm is missing (configure with -DPENRELAY_BENCH=ON, with Qt)."
  exit 0
fi
bash "$here/../../tools/install-deps.sh" --vm-kernel "$build/vm-kernel" > /dev/null
status=0
out=$("$vm" --kernel "$build/vm-kernel" --device --modules uinput,evdev,serport,sermouse --limit 170 -- "$bin" "$rounds") ||
  status=$?
if [ "$status" -eq 77 ]; then
  echo "Not measured: ${out#SKIPPED: }"
  exit 0
fi
if [ "$status" -ne 0 ]; then
  echo "**Not measured**: bench_vm_latency failed (status $status)."
  exit 0
fi
while IFS='=' read -r key value; do
  case "$key" in *[!a-z0-9_]* | "") continue ;; esac
  printf -v "r_${key}" '%s' "$value"
done <<< "$out"
boot=$(sed -n 's/.*(boot \([0-9.]*\) s by its clock).*/\1/p' <<< "$out")
ran=$(sed -n 's/.*the guest ran \([0-9.]*\) s.*/\1/p' <<< "$out")

echo "\`bench_vm_latency\` in a test guest (QEMU's TCG emulator, Debian's kernel; $ran s in all, boot $boot s"
echo "by the guest's clock), the device's far end played by the host on the guest's /dev/ttyS1, a"
echo "16550A at 1200 baud. Each packet (40 01 00, one step right) is sent once the one before has come"
echo "out; the time runs from the UART's last interrupt before the event (the kernel's tracer, on the"
echo "monotonic clock) to the event's own stamp on the evdev device. First the built \`penrelay\` (Qt"
echo "offscreen, its virtual pointer through uinput), then, in the same boot on the same UART, the kernel's"
echo "serial mouse: \`inputattach --microsoft\` with serport and sermouse. $r_rounds packets each; the"
echo "emulated machine is slower than a real one, the kernel's path included."
echo
echo "| Path | median | p99 | fastest | slowest |"
echo "|---|---:|---:|---:|---:|"
echo "| Penrelay, uinput | $r_penrelay_median_ms ms | $r_penrelay_p99_ms ms | $r_penrelay_min_ms ms | $r_penrelay_max_ms ms |"
echo "| inputattach + sermouse | $r_sermouse_median_ms ms | $r_sermouse_p99_ms ms | $r_sermouse_min_ms ms | $r_sermouse_max_ms ms |"
echo
echo "Penrelay polls the port every 5 ms, as its reader is described: a packet waits for the next poll,"
echo "2.5 ms on average and up to the period and the sleep's overshoot; the kernel's driver decodes it in"
echo "the UART's interrupt."
