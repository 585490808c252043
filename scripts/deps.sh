#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests and the
# programs need and the machine lacks. A second call installs nothing.
# `deps.sh --list` prints the list, one package a line: the one list that
# scripts/check-deps.sh holds every file the build, the tests and the
# programs read against.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest  # GTest's CMake package reads GMock's when it is there
  libsqlite3-dev sqlite3
  libicu-dev
  unixodbc-dev unixodbc odbc-postgresql libsqliteodbc postgresql libpq-dev  # ODBC sources and drivers; a throw-away server for their tests and the speed test; its C library
  libsodium-dev  # passwords kept as Argon2id hashes
  qt6-base-dev libqt6opengl6-dev libqt6sql6-sqlite qt6-charts-dev libsqlitecpp-dev
  libsoci-dev libboost-dev  # SOCI for the speed test; Debian's SOCI headers include Boost's
  fonts-liberation xvfb xauth
  valgrind clang libclang-rt-14-dev
  dpkg-dev file  # cpack -G DEB: dpkg-shlibdeps, and file to find the ELF files
  strace         # scripts/trace-reads.sh, for scripts/check-deps.sh
)

if [[ ${1:-} == --list ]]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}" >&2
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
