#!/bin/busybox sh
# The first process of a test guest. Stage one runs from the initramfs that
# penrelay-vm made: it loads the modules the shares need, mounts the host's
# root read-only under a writable layer in memory, and runs stage two there.
# Stage two (this file again, with the host's /bin/sh, as the first process
# of the host's root) sets up what a system has after its own start and runs
# the command. The machine then powers off; the command's output and status are in the results folder.
if [ "$1" != stage2 ]; then
    bb=/bin/busybox
    say() { echo "penrelay-vm: $*"; }
    $bb mount -t proc proc /proc
    $bb mount -t sysfs sysfs /sys
    $bb mount -t devtmpfs devtmpfs /dev
    . /config
    for module in /modules/*.ko; do
        $bb insmod "$module" || say "cannot load $module"
    done
    # msize: the largest message virtio takes; far fewer round trips for
    # the programs and libraries read from the host.
    $bb mkdir -p /lower /layer /root
    $bb mount -t 9p -o trans=virtio,version=9p2000.L,ro,msize=512000,cache=loose host /lower ||
        say "cannot mount the host's root"
    $bb mount -t tmpfs -o mode=0755 layer /layer
    $bb mkdir -p /layer/upper /layer/work
    $bb mount -t overlay -o lowerdir=/lower,upperdir=/layer/upper,workdir=/layer/work root /root ||
        say "cannot lay the writable layer over the host's root"
    for fs in proc sys dev; do $bb mount --move /$fs /root/$fs; done
    $bb mount -t tmpfs -o mode=0755 run /root/run
    $bb mkdir -p /root/run/penrelay-vm "/root$VM_RESULTS"
    $bb cp /init /config /bin/busybox /root/run/penrelay-vm/
    $bb mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000 results "/root$VM_RESULTS" ||
        say "cannot mount the results folder"
    # Not a chroot: udev and its tools refuse to work in one.
    exec $bb switch_root /root /bin/sh /run/penrelay-vm/init stage2
fi

. /run/penrelay-vm/config
mkdir -p /dev/pts /dev/shm
mount -t devpts -o mode=0620,ptmxmode=0666 devpts /dev/pts
mount -t tmpfs -o mode=1777 shm /dev/shm
ln -sf /proc/self/fd /dev/fd
# modprobe and udev find the modules where a system keeps them.
mkdir -p /lib/modules
ln -s "$VM_KERNEL_MODULES" "/lib/modules/$VM_KERNEL_VERSION"
[ -z "$VM_GUEST_MODULES" ] || modprobe -a $VM_GUEST_MODULES
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/root LANG=C.UTF-8 TMPDIR=/tmp PENRELAY_VM_GUEST=1
cd "$VM_RESULTS"
echo "penrelay-vm: running $VM_COMMAND (uptime $(cut -d' ' -f1 /proc/uptime) s)"
eval "$VM_COMMAND" > "$VM_RESULTS/output.log" 2>&1 < /dev/null
echo $? > "$VM_RESULTS/status"
echo "penrelay-vm: done (uptime $(cut -d' ' -f1 /proc/uptime) s)"
sync
/run/penrelay-vm/busybox poweroff -f
