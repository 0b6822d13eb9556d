#!/usr/bin/env bash
# Fails when a source file (the program's, the tests', the benchmarks') is
# not in the style written down in .clang-format (clang-format --dry-run
# reports it); skips (77) when clang-format is not installed.
#
#   check_style.sh SOURCE_DIR
set -u
src=${1:?usage: $0 SOURCE_DIR}
cd "$src" || exit 2
if ! command -v clang-format >/dev/null; then
  echo "check_style: SKIPPED: clang-format is not installed (Debian package clang-format)"
  exit 77
fi
mapfile -t files < <(git ls-files 'app/*' 'dialogs/*' 'serial/*' 'vcl/*' 'platform/*' 'resources/*' 'tools/*' 'tests/*' 'bench/*' |
  grep -E '\.(cpp|h|c)$')
status=0
for f in "${files[@]}"; do
  if ! clang-format --dry-run -Werror "$f" > /dev/null 2>&1; then
    echo "check_style: $f is not in the style of .clang-format (clang-format -i $f mends it)"
    status=1
  fi
done
[ $status -eq 0 ] && echo "check_style: ${#files[@]} files in the style of .clang-format"
exit $status
