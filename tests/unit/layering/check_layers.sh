#!/usr/bin/env bash
# Checks the layering of the source tree by its #include lines against the
# table of the layers, cmake/layers.txt, which the build reads too:
#
# - the portable layers (the program above vcl/ and platform/) see no
#   toolkit (Qt), no operating system (Win32, POSIX headers) and ask no
#   question of which system they are on;
# - each file includes only what the table lets its layer include, by the
#   header's path from the top of the tree;
# - no two folders include each other, directly or round a longer cycle;
# - the benchmarks do not link the end-to-end tests' fixture.
#
#   check_layers.sh SOURCE_DIR
set -u
src=${1:?usage: $0 SOURCE_DIR}
cd "$src" || exit 2
status=0

# --- the table -------------------------------------------------------------
# cmake/layers.txt, which the build reads too: the layers by their folders,
# what each may include, the public headers of a layer, the portable layers.
table=cmake/layers.txt
declare -A entries public
folders=()
portable=()
while read -r kind folder rest; do
  case "$kind" in
    '') ;;
    layer | checked)
      [ -n "${entries[$folder]+set}" ] || folders+=("$folder")
      entries[$folder]="${entries[$folder]:-} $rest"
      ;;
    public) public[$folder]="${public[$folder]:-} $rest" ;;
    portable) portable+=("$folder" $rest) ;;
    *)
      echo "check_layers: $table: '$kind' begins no line the table knows"
      exit 2
      ;;
  esac
done < <(sed -e 's/#.*//' "$table")
# The deepest folder first: the first that holds a path is its layer.
mapfile -t folders < <(printf '%s\n' "${folders[@]}" | awk '{ print length($0), $0 }' | sort -rn | cut -d' ' -f2-)

# The layer a file or an included path belongs to, empty for none.
layer_of() {
  local f
  for f in "${folders[@]}"; do
    case "$1" in "$f"/*)
      echo "$f"
      return
      ;;
    esac
  done
  echo ""
}

# Whether a file of layer $1 may include the header $2, of layer $3.
may_include() {
  local from=$1 header=$2 to=$3 entry
  local -
  set -f  # an entry * is a word, not a pattern
  [ "$from" = "$to" ] && return 0
  for entry in ${entries[$from]}; do
    case "$entry" in
      '*' | "$header" | "$to/*") return 0 ;;
      "$to")
        [ -z "${public[$to]:-}" ] && return 0
        case " ${public[$to]} " in *" $header "*) return 0 ;; esac
        ;;
    esac
  done
  return 1
}

# --- no toolkit or system in the portable layers ----------------------------
rules=(
  '#include *[<"](Q[A-Za-z]*|ui_[A-Za-z_]*\.h)[>"]|Q_OBJECT|Q_PROPERTY|\bsignals:|\bslots:'  # Qt
  '#include *[<"](windows|winbase|winuser|commctrl|shellapi|wincodec|objbase)\.h[>"]'      # Win32
  '#include *[<"](unistd|fcntl|termios|pthread|poll|dlfcn|pwd)\.h[>"]|#include *<sys/'        # POSIX
  '#if(def|ndef)? .*(_WIN32|__linux__|__unix__|_MSC_VER|__MINGW)|defined\((_WIN32|__linux__|__unix__)\)'
)
names=("Qt" "Win32 headers" "POSIX headers" "a test of the system")
portable_files=()
while IFS= read -r file; do
  layer=$(layer_of "$file")
  for p in "${portable[@]}"; do [ "$layer" = "$p" ] && portable_files+=("$file"); done
done < <(git ls-files '*.cpp' '*.h' 2>/dev/null)
for i in "${!rules[@]}"; do
  hits=$([ ${#portable_files[@]} -gt 0 ] && grep -nE "${rules[$i]}" "${portable_files[@]}" 2>/dev/null)
  if [ -n "$hits" ]; then
    echo "check_layers: ${names[$i]} in a portable layer (${portable[*]}; only vcl/'s backends and platform/ may):"
    echo "$hits"
    status=1
  fi
done

# --- which folder may include which ----------------------------------------
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
while IFS= read -r file; do
  from=$(layer_of "$file")
  [ -n "$from" ] || continue
  while IFS= read -r included; do
    case "$included" in ../* | */../*)
      echo "check_layers: $file includes $included: a header is included by its path from the top of the tree"
      status=1
      continue
      ;;
    esac
    to=$(layer_of "$included")
    [ -n "$to" ] || continue
    if ! may_include "$from" "$included" "$to"; then
      echo "check_layers: $file includes $included, which $from/ may not (cmake/layers.txt)"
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
