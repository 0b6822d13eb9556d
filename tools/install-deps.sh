#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Penrelay need.
# Safe to run again: apt-get skips what is already there.
#
#   tools/install-deps.sh [--bench] [--vm-kernel DIR]
#
# --bench adds what only the benchmarks use (make bench): the X.Org server
# with its dummy video and serial mouse drivers, and XInput 2's headers.
# --vm-kernel DIR also puts Debian's current kernel image and its modules
# into DIR (a build tree's vm-kernel), for the test guests of the vm group:
# taken with apt-get download and unpacked there, never installed into /boot.
set -euo pipefail

bench=0
vm_kernel=""
while [ $# -gt 0 ]; do
  case "$1" in
    --bench) bench=1 ;;
    --vm-kernel) vm_kernel=${2:?--vm-kernel needs a folder}; shift ;;
    *) echo "usage: tools/install-deps.sh [--bench] [--vm-kernel DIR]" >&2; exit 2 ;;
  esac
  shift
done

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev clang-format
  # libraries
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-svg-dev         # for tools/draw-pictures, which draws the scalable icon
  libjpeg62-turbo-dev libevdev-dev libx11-dev libxtst-dev libasound2-dev
  libcairo2-dev       # penrelay-trace --picture's PNG
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool x11-utils netpbm desktop-file-utils
  libgl1-mesa-dri     # Mesa's GL drivers, as every desktop has them: the sanitizer trees run with them
  gdb                 # the threads' stacks of a program that missed a test's deadline
  jq                  # reads ctest's list of tests (every test's label and limit)
  libxml2-utils       # xmllint, for the pictures of penrelay-trace
  x11-apps            # xwd, for the screenshots of the main window
  # the Debian package and its checks (make deb)
  dpkg-dev fakeroot lintian appstream mandoc man-db file
  # fonts for the forms (offscreen and Xvfb)
  fonts-dejavu-core fontconfig
  fonts-liberation2   # metric-compatible stand-in for the forms' Windows sans fonts
  # the vm group: test guests (QEMU, an initramfs of busybox, depmod for the
  # kernel's modules), and what runs in them: udev, the kernel's serial mouse
  # for comparison, a Wayland compositor, Qt's Wayland platform, and what a
  # Wayland client of the tests is built with
  qemu-system-x86 busybox-static kmod udev inputattach
  sway qt6-wayland libwayland-dev libwayland-bin wayland-protocols
  weston              # a headless compositor for the end-to-end test of a compositor's end
)

if [ "$bench" = 1 ]; then
  packages+=(xserver-xorg-core xserver-xorg-video-dummy xserver-xorg-input-mouse libxi-dev)
fi

if [ "${PENRELAY_WITH_WINE:-1}" = 1 ]; then
  # the Windows build of the portable core and its run under Wine
  # (fonts-wine: Wine's own MS Sans Serif, Tahoma ..., for the forms' fonts)
  packages+=(g++-mingw-w64-x86-64 wine wine64 fonts-wine socat)
  # the Windows installer (make windows) and its checks
  packages+=(wixl msitools)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
updated=0
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update
  updated=1
  $sudo apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}"
fi

# linux-image-amd64 is only a meta-package: the image is the versioned
# package it depends on, which changes with Debian's point releases.
if [ -n "$vm_kernel" ]; then
  image=$(apt-cache depends linux-image-amd64 2>/dev/null | sed -n 's/^ *Depends: \(linux-image-[0-9][^ ]*\)$/\1/p' | head -n 1)
  if [ -z "$image" ] && [ "$updated" = 0 ]; then
    $sudo apt-get update
    image=$(apt-cache depends linux-image-amd64 2>/dev/null | sed -n 's/^ *Depends: \(linux-image-[0-9][^ ]*\)$/\1/p' | head -n 1)
  fi
  [ -n "$image" ] || { echo "install-deps: cannot tell which kernel linux-image-amd64 stands for" >&2; exit 1; }
  if [ "$(cat "$vm_kernel/package" 2>/dev/null)" != "$image" ]; then
    rm -rf "$vm_kernel"
    mkdir -p "$vm_kernel/download"
    # apt-get's download user must be able to write there; a build tree
    # may be anyone's, so the download runs in a folder of its own.
    (cd "$vm_kernel/download" && apt-get -o APT::Sandbox::User="$(id -un)" download "$image")
    dpkg-deb -x "$vm_kernel"/download/*.deb "$vm_kernel"
    rm -rf "$vm_kernel/download"
    # The package leaves modules.dep to its postinst; the guests' modprobe needs it.
    # depmod lives in sbin, which a user's PATH (or env -i's) may not name.
    PATH=$PATH:/usr/sbin:/sbin depmod -b "$vm_kernel" "${image#linux-image-}"
    echo "$image" > "$vm_kernel/package"
  fi
fi
