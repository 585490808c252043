#!/usr/bin/env bash
# Runs every test: installs what is missing, builds in build/release, runs ctest.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release
cd "$root/build/release"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j2
