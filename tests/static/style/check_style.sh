#!/usr/bin/env bash
# Fails when a source file (the program's, the tests', the benchmarks') is
# not in the style written down in .clang-format (clang-format --dry-run
# reports it); skips (77) when clang-format is not installed. One run of
# clang-format over all the files: a start per file costs ten times more.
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
if [ ${#files[@]} -eq 0 ]; then
  echo "check_style: no source files found by git ls-files in $src"
  exit 2
fi
report=$(clang-format --dry-run -Werror "${files[@]}" 2>&1 >/dev/null)
status=$?
if [ $status -eq 0 ]; then
  echo "check_style: ${#files[@]} files in the style of .clang-format"
  exit 0
fi
# Each stray place is reported as FILE:LINE:COLUMN: error: ...
mapfile -t strays < <(grep -oE '^[^:]+:[0-9]+:[0-9]+: error: code should be clang-formatted' <<<"$report" |
  cut -d: -f1 | sort -u)
if [ ${#strays[@]} -eq 0 ]; then
  echo "check_style: clang-format failed (status $status):"
  echo "$report"
  exit 1
fi
for f in "${strays[@]}"; do
  echo "check_style: $f is not in the style of .clang-format (clang-format -i $f mends it)"
done
exit 1
