#!/usr/bin/env bash
# run-fuzzers.sh [SECONDS] [BUILD_DIR] [RECORDSET_SECONDS]: builds the
# libFuzzer targets of fuzz/ with clang and runs each for SECONDS (default
# 10), one after the other; fuzz_recordset, whose faults lie several calls
# deep, runs for RECORDSET_SECONDS (default SECONDS). Each starts from the
# corpus it kept before (BUILD_DIR/corpus/<target>) and the seeds kept in the
# repository (fuzz/corpus/<target>, read only). Prints the executions per
# target; fails when a target finds a fault (its reproducer is left in
# BUILD_DIR/crashes/). SECONDS 0 builds the targets and runs none.
set -euo pipefail
seconds=${1:-10}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${2:-$root/build-fuzz}
recordsetSeconds=${3:-$seconds}

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
ninja -C "$build" -j "${FUZZ_JOBS:-2}" >/dev/null
[[ $seconds == 0 ]] && exit 0

status=0
mkdir -p "$build/crashes"
for target in fuzz_text_conversion fuzz_variant_change_type fuzz_val fuzz_sql_parser fuzz_recordset; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  log="$build/$target.log"
  time=$seconds
  options=()
  if [ -d "$root/fuzz/corpus/$target" ]; then options+=("$root/fuzz/corpus/$target"); fi
  if [ "$target" = fuzz_recordset ]; then
    time=$recordsetSeconds
    # Inputs of up to 96 calls from the start: a fault needs a row added,
    # reached, deleted, added again and moved from, and libFuzzer would
    # otherwise let inputs grow a few bytes a minute.
    options+=(-len_control=0 -max_len=288)
  fi
  if "$build/$target" "$corpus" "${options[@]}" -max_total_time="$time" -print_final_stats=1 \
       -artifact_prefix="$build/crashes/$target-" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$target: ${runs:-?} executions in ${time}s, no fault"
  else
    echo "$target: FAULT, see $log and $build/crashes/"
    grep -m5 -E "ERROR|SUMMARY|recordset fuzz" "$log" || true
    status=1
  fi
done
exit $status
