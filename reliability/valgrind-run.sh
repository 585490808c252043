#!/usr/bin/env bash
# valgrind-run.sh PROGRAM [ROWS]: one headless run of a program under
# valgrind's memcheck, in a fresh folder. Fails on any memory error and on
# any definite leak.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
program=$(realpath "$1")
rows=${2:-2000}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
QT_QPA_PLATFORM=offscreen valgrind --quiet --error-exitcode=99 --leak-check=full \
  --errors-for-leak-kinds=definite --show-leak-kinds=definite \
  --suppressions="$here/valgrind.supp" \
  "$program" --headless --records "$rows" --no-limit
echo "valgrind: $(basename "$program") with $rows rows: no memory errors, no definite leaks"
