#!/usr/bin/env bash
# Renders each dialog on a private Xvfb server and saves PNGs of them.
# Usage: tools/screenshot-dialogs.sh BUILD_DIR [OUT_DIR]   (default BUILD_DIR/screenshots)
# Exits 77 when Xvfb is not installed.
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
out=${2:-$build/screenshots}
bin="$build/tests/bin"
for tool in penrelay-with-xvfb dialog_screenshots; do
  [ -x "$bin/$tool" ] || { echo "screenshot-dialogs: $bin/$tool is not built" >&2; exit 1; }
done
mkdir -p "$out"
QT_QPA_PLATFORM=xcb exec "$bin/penrelay-with-xvfb" -- "$bin/dialog_screenshots" "$out"
