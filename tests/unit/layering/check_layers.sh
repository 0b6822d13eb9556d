#!/usr/bin/env bash
# Fails when code above the layers reaches past them: app/, dialogs/ and
# serial/ must see no toolkit (Qt) and no operating system (Win32, POSIX)
# headers, and no test of which system they are on. Only vcl/ and platform/
# may.
#
#   check_layers.sh SOURCE_DIR
set -u
src=${1:?usage: $0 SOURCE_DIR}
cd "$src" || exit 2

folders=(app dialogs serial)
rules=(
  '#include *[<"](Q[A-Za-z]*|ui_[A-Za-z_]*\.h)[>"]|Q_OBJECT|Q_PROPERTY|\bsignals:|\bslots:'  # Qt
  '#include *[<"](windows|winbase|winuser|commctrl|shellapi|wincodec|objbase)\.h[>"]'      # Win32
  '#include *[<"](unistd|fcntl|termios|pthread|poll|dlfcn)\.h[>"]|#include *<sys/'            # POSIX
  '#if(def|ndef)? .*(_WIN32|__linux__|__unix__|_MSC_VER|__MINGW)|defined\((_WIN32|__linux__|__unix__)\)'
)
names=("Qt" "Win32 headers" "POSIX headers" "a test of the system")

status=0
for i in "${!rules[@]}"; do
  hits=$(grep -rnE "${rules[$i]}" "${folders[@]}" --include='*.cpp' --include='*.h' 2>/dev/null)
  if [ -n "$hits" ]; then
    echo "check_layers: ${names[$i]} above the layers (only vcl/ and platform/ may):"
    echo "$hits"
    status=1
  fi
done
[ $status -eq 0 ] && echo "check_layers: app/, dialogs/ and serial/ see only vcl/ and platform/"
exit $status
