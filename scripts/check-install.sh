#!/usr/bin/env bash
# scripts/check-install.sh <build folder> [package folder]: what a user of the
# installed libraries and programs gets. Installs the build into a temporary
# prefix and makes the Debian package (cpack -G DEB, into the package folder,
# build/package by default); then, with the build folder moved away so that
# nothing can come from it:
#  - compiles each installed header alone: each must stand on its own, and
#    none may need SQLite's header;
#  - builds examples/ with find_package(Tempix) against the prefix and runs it;
#  - runs the installed tempix, rapalo and speedtest, which must find the
#    installed engine with no setting (a fresh HOME, no OLE_CLASS_REGISTRY).
# The build folder is put back at the end, whatever happens.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath "$1")
packages=$(realpath -m "${2:-$root/build/package}")
work=$(mktemp -d)
prefix=$work/prefix
away=$build.moved-away
restore() {
  [[ -d $away ]] && mv "$away" "$build"
  rm -rf "$work"
}
trap restore EXIT

echo "== Install into $prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
tail -1 "$work/install.log"

echo "== Debian package"
mkdir -p "$packages"
(cd "$build" && cpack -G DEB -B "$packages" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls -t "$packages"/*.deb | head -1)
depends=$(dpkg-deb -f "$deb" Depends)
echo "$(basename "$deb"): Depends: $depends"
for needed in libsqlite3-0 libqt6widgets6 libqt6sql6-sqlite libstdc++6; do
  [[ $depends == *"$needed"* ]] || { echo "check-install: the package does not depend on $needed" >&2; exit 1; }
done
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./postinst | grep -q "oleregsvr" ||
  { echo "check-install: the package's postinst does not register the engine" >&2; exit 1; }

mv "$build" "$away"
echo "== Installed headers, each alone ($build moved away)"
headers=0
while IFS= read -r header; do
  if ! printf '#include "%s"\n' "$header" |
       c++ -std=c++20 -fsyntax-only -Wall -Wextra -Werror -H -I"$prefix/include/tempix" -x c++ - \
       >"$work/header.log" 2>&1; then
    echo "check-install: $header does not compile on its own:" >&2
    grep -v '^\.' "$work/header.log" >&2
    exit 1
  fi
  if grep -E '^\.+ .*sqlite3\.h' "$work/header.log" >&2 || grep -F " $root/" "$work/header.log" >&2; then
    echo "check-install: $header reaches the headers above (SQLite's, or the checkout's)" >&2
    exit 1
  fi
  headers=$((headers + 1))
done < <(cd "$prefix/include/tempix" && find . -name '*.h' | sed 's|^\./||' | sort)
echo "$headers headers compile alone, none reaching SQLite's header"

echo "== The example, built against the installed tree"
cmake -S "$root/examples" -B "$work/example" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/example" >/dev/null
if ldd "$work/example/phonebook" | grep -F -e "$root" -e "not found"; then
  echo "check-install: the example loads libraries from the checkout, or misses some" >&2
  exit 1
fi

# A user's session: a fresh home, no registry named, run from a fresh folder.
mkdir -p "$work/home" "$work/run"
as_user() { (cd "$work/run" && env -u OLE_CLASS_REGISTRY -u XDG_DATA_HOME HOME="$work/home" QT_QPA_PLATFORM=offscreen "$@"); }
as_user "$work/example/phonebook" people.mdb Ada Grace >/dev/null
as_user "$work/example/phonebook" people.mdb Edsger | tee "$work/phonebook.out"
printf '1 Ada\n2 Grace\n3 Edsger\n' | diff - "$work/phonebook.out" ||
  { echo "check-install: the example printed other rows than it added" >&2; exit 1; }

echo "== The installed programs, with no setting"
as_user "$prefix/bin/tempix" --headless --records 1000 >/dev/null
as_user "$prefix/bin/rapalo" --headless --records 1000 >/dev/null
as_user "$prefix/bin/speedtest" --records 1000 --runs 1 --out "$work/speedtest" >"$work/speedtest.log" 2>&1 ||
  { cat "$work/speedtest.log"; exit 1; }
echo "tempix, rapalo and speedtest ran from $prefix/bin"
