#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Penrelay need.
# Safe to run again: apt-get skips what is already there.
#
#   tools/install-deps.sh [--bench]
#
# --bench adds what only the benchmarks use (make bench): the X.Org server
# with its dummy video and serial mouse drivers, and XInput 2's headers.
set -euo pipefail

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
  jq                  # reads ctest's list of tests (every test's label and limit)
  libxml2-utils       # xmllint, for the pictures of penrelay-trace
  x11-apps            # xwd, for the screenshots of the main window
  # the Debian package and its checks (make deb)
  dpkg-dev fakeroot lintian appstream mandoc man-db file
  # fonts for the forms (offscreen and Xvfb)
  fonts-dejavu-core fontconfig
  fonts-liberation2   # metric-compatible stand-in for the forms' Windows sans fonts
)

if [ "${1:-}" = --bench ]; then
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
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
