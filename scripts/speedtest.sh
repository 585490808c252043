#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the side-by-side
# speed test (Tempix, Rapalo, the best C program, SQLite's C API used
# plainly and three C++ peers), each contender in fresh temporary folders.
# Arguments go to speedtest, e.g.
#   bash scripts/speedtest.sh --records 10000,100000 --runs 5
#   bash scripts/speedtest.sh --instructions    # instructions per row, callgrind
# Tables go to standard output; CSV, JSON and PNG charts (or the instruction
# table) to build/speedtest/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release
mkdir -p "$root/build/speedtest"
QT_QPA_PLATFORM=offscreen "$root/build/release/speedtest/speedtest" --out "$root/build/speedtest" "$@"
