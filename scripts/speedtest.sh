#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the speed test
# headless in a fresh temporary folder, printing its result lines.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
QT_QPA_PLATFORM=offscreen "$root/build/release/benchmark/tempix" --headless "$@"
