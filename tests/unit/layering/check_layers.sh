#!/usr/bin/env bash
# Checks the layering of the source tree by its #include lines:
#
# - the program above the layers (app/, dialogs/, serial/) sees no toolkit
#   (Qt), no operating system (Win32, POSIX headers) and asks no question of
#   which system it is on: only vcl/ and platform/ may;
# - each folder includes only the folders the design lets it (the table
#   below), and the internal headers of a layer (platform/posix/,
#   platform/win32/, vcl/qt/, vcl/win32/) only from inside that layer;
# - no two folders include each other, directly or round a longer cycle.
#
# Tests (tests/) and benchmarks (bench/) may reach what they measure; the
# benchmarks do not reach the test fixtures of the end-to-end tests.
#
#   check_layers.sh SOURCE_DIR
set -u
src=${1:?usage: $0 SOURCE_DIR}
cd "$src" || exit 2
status=0

# --- no toolkit or system above the layers ---------------------------------
folders=(app dialogs serial)
rules=(
  '#include *[<"](Q[A-Za-z]*|ui_[A-Za-z_]*\.h)[>"]|Q_OBJECT|Q_PROPERTY|\bsignals:|\bslots:'  # Qt
  '#include *[<"](windows|winbase|winuser|commctrl|shellapi|wincodec|objbase)\.h[>"]'      # Win32
  '#include *[<"](unistd|fcntl|termios|pthread|poll|dlfcn)\.h[>"]|#include *<sys/'            # POSIX
  '#if(def|ndef)? .*(_WIN32|__linux__|__unix__|_MSC_VER|__MINGW)|defined\((_WIN32|__linux__|__unix__)\)'
)
names=("Qt" "Win32 headers" "POSIX headers" "a test of the system")
for i in "${!rules[@]}"; do
  hits=$(grep -rnE "${rules[$i]}" "${folders[@]}" --include='*.cpp' --include='*.h' 2>/dev/null)
  if [ -n "$hits" ]; then
    echo "check_layers: ${names[$i]} above the layers (only vcl/ and platform/ may):"
    echo "$hits"
    status=1
  fi
done

# --- which folder may include which ----------------------------------------
# The layer a file or an included path belongs to: its folder, with the
# internal layers told apart.
layer_of() {
  case "$1" in
    platform/posix/*) echo platform/posix ;;
    platform/win32/*) echo platform/win32 ;;
    vcl/qt/*) echo vcl/qt ;;
    vcl/win32/*) echo vcl/win32 ;;
    tools/sim/*) echo tools/sim ;;
    tests/e2e/*) echo tests/e2e ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

# What each layer may include besides itself.
allowed() {
  case "$1" in
    app) echo "dialogs serial vcl platform resources" ;;
    dialogs) echo "vcl platform resources" ;;
    serial) echo "vcl platform" ;;
    vcl) echo "platform" ;;
    vcl/qt | vcl/win32) echo "vcl platform resources" ;;
    platform) echo "" ;;
    platform/posix | platform/win32) echo "platform" ;;
    resources) echo "vcl" ;;
    tools) echo "app serial vcl platform tools/sim" ;;
    tools/sim) echo "tools serial platform" ;;
    bench) echo "app dialogs serial vcl platform resources tools tools/sim tests" ;;
    *) echo "ANY" ;;
  esac
}

# The layers a layer stands on: an internal layer may use its outer one.
is_allowed() {
  local from=$1 to=$2
  [ "$from" = "$to" ] && return 0
  # An internal layer uses the public part of the layer it belongs to.
  case "$from" in "$to"/*) return 0 ;; esac
  local list
  list=$(allowed "$from")
  [ "$list" = ANY ] && return 0
  for a in $list; do [ "$a" = "$to" ] && return 0; done
  return 1
}

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
while IFS= read -r file; do
  from=$(layer_of "$file")
  [ -n "$from" ] || continue
  while IFS= read -r included; do
    to=$(layer_of "$included")
    [ -n "$to" ] || continue
    case "$to" in app | dialogs | serial | vcl | vcl/* | platform | platform/* | resources | tools | tools/* | tests/e2e) ;; *) continue ;; esac
    if ! is_allowed "$from" "$to"; then
      echo "check_layers: $file includes $included: $from/ may not include $to/"
      status=1
    fi
    [ "$from" != "$to" ] && echo "$from $to" >> "$edges"
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$file")
done < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h')

# --- no cycle between folders ----------------------------------------------
# The top-level folders of the program and the layers; tests and benchmarks
# stand outside and are left out.
cycle=$(sort -u "$edges" | awk '
  $1 !~ /^(tests|bench)/ && $2 !~ /^(tests|bench)/ { n[$1] = n[$1] " " $2; nodes[$1]; nodes[$2] }
  function visit(v,   i, list, w) {
    state[v] = 1; path[++depth] = v
    split(n[v], list, " ")
    for (i in list) {
      w = list[i]; if (w == "") continue
      if (state[w] == 1) { s = ""; for (k = 1; k <= depth; k++) if (path[k] == w || s != "") s = s path[k] " -> "; print s w; exit }
      if (state[w] == 0) visit(w)
    }
    state[v] = 2; depth--
  }
  END { for (v in nodes) if (state[v] == 0) visit(v) }')
if [ -n "$cycle" ]; then
  echo "check_layers: folders include each other: $cycle"
  status=1
fi

# --- the benchmarks stand on the shared test support ------------------------
# Their headers are found by name, so what keeps them off the end-to-end
# tests' fixture is what they link.
hits=$(git ls-files 'bench/*CMakeLists.txt' 'bench/*.cmake' 2>/dev/null | xargs -r grep -n 'penrelay_e2e_' 2>/dev/null)
if [ -n "$hits" ]; then
  echo "check_layers: a benchmark links the end-to-end tests' fixture (tests/support has what benchmarks share):"
  echo "$hits"
  status=1
fi

[ $status -eq 0 ] && echo "check_layers: every include keeps to the layers, and no folders include each other"
exit $status
