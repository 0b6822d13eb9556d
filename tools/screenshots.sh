#!/usr/bin/env bash
# Takes the pictures of the three windows that README.md shows, each on a
# private Xvfb server: the main window (through the end-to-end screenshot
# test), and the Port Settings and About dialogs (tools/screenshot-dialogs.sh).
# Usage: tools/screenshots.sh BUILD_DIR [OUT_DIR]   (default docs/screenshots)
# Exits 77 when Xvfb or the picture tools are not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: tools/screenshots.sh BUILD_DIR [OUT_DIR]}" && pwd)
out=${2:-$(cd "$here/.." && pwd)/docs/screenshots}
shooter=$build/tests/bin/e2e_screenshot_tests
[ -x "$shooter" ] || { echo "screenshots: $shooter is not built" >&2; exit 1; }
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Qt wants a private runtime folder, as a desktop session has.
mkdir -m 700 "$scratch/runtime"
status=0
XDG_RUNTIME_DIR=$scratch/runtime bash "$here/screenshot-dialogs.sh" "$build" "$scratch" > /dev/null || status=$?
[ "$status" -eq 0 ] || exit "$status"

# The test saves into the build tree's screenshots/ folder; a skipped test
# (xwd or netpbm missing) saves nothing.
main=$build/screenshots/main-window.png
rm -f "$main"
"$shooter" --gtest_filter=ScreenshotTest.MainWindow --gtest_brief=1 > "$scratch/main.log" 2>&1 || {
  cat "$scratch/main.log" >&2
  exit 1
}
if [ ! -s "$main" ]; then
  grep -i skip "$scratch/main.log" >&2 || cat "$scratch/main.log" >&2
  exit 77
fi

cp "$main" "$out/main-window.png"
cp "$scratch/commsettings.png" "$out/port-settings.png"
cp "$scratch/about.png" "$out/about.png"
for name in main-window port-settings about; do echo "saved $out/$name.png"; done
