#!/usr/bin/env bash
# Runs the Windows table of the settings' places under Wine with folders
# that the user may not write: the test program makes them (with the files
# the cases expect there), and this script protects them for the run. Wine
# as root writes every folder of its host but an immutable one (chattr +i);
# as another user, a folder without write bits will do. Without either the
# run's cases of such folders say that they are skipped, and so does this
# test.
#
#   with_unwritable_folders.sh FOLDER EMULATOR... PROGRAM.exe
set -uo pipefail
folder=${1:?usage: $0 FOLDER EMULATOR... PROGRAM.exe}
shift

protect() {
  if [ "$(id -u)" = 0 ]; then
    chattr +i "$folder/empty" "$folder/shipped" 2>/dev/null
  else
    chmod a-w "$folder/empty" "$folder/shipped"
  fi
}
release() {
  [ -d "$folder" ] || return 0
  chattr -R -i "$folder" 2>/dev/null
  chmod -R u+w "$folder" 2>/dev/null
  rm -rf "$folder"
}
# A run that was killed may have left its folders protected.
release
trap release EXIT
mkdir -p "$folder"
# Wine's drive Z: is the host's root.
windows_folder="Z:${folder//\//\\}"

if ! "$@" "--make-unwritable-folders=$windows_folder"; then
  echo "with_unwritable_folders: the program did not make its folders in $folder"
  exit 1
fi
protected=yes
if ! protect || touch "$folder/empty/probe" 2>/dev/null; then
  protected=
  rm -f "$folder/empty/probe"
  echo "with_unwritable_folders: cannot make $folder unwritable here (chattr +i as root, on a file system that has it)"
fi

status=0
if [ -n "$protected" ]; then
  PENRELAY_TEST_UNWRITABLE=$windows_folder "$@" || status=$?
else
  "$@" || status=$?
fi
if [ $status -eq 0 ] && [ -z "$protected" ]; then
  echo "with_unwritable_folders: SKIPPED: the cases of unwritable folders did not run"
  exit 77
fi
exit $status
