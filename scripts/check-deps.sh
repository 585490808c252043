#!/usr/bin/env bash
# scripts/check-deps.sh <input>...: fails when a Debian package whose files
# the build, the tests or the programs read is missing from scripts/deps.sh.
# Each input is
#   - a list that scripts/trace-reads.sh wrote: every file that a traced run
#     (configure, build, tests, scripts) opened or ran, or
#   - a build folder: the shared libraries that every program and library
#     built there loads, as ldd finds them.
# Each file's owner (dpkg-query -S) must be a listed package or one that a
# fresh Debian machine has with them: the Essential packages, apt, and what
# they all need by Depends or Pre-Depends (the first alternative, as apt
# installs it), never by Recommends. How many more packages this machine has
# changes nothing. Files that no package owns (the checkout, /etc/ld.so.cache,
# /proc) are not checked.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[[ $# -gt 0 ]] || { echo "usage: check-deps.sh <reads list | build folder>..." >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mapfile -t listed < <(bash "$root/scripts/deps.sh" --list)

# Every package whose files are on the machine: name, status, Essential,
# Depends, Pre-Depends, Provides. Besides "installed", a package may be
# half-configured or wait for a trigger while apt works at the same time.
dpkg-query -W -f='${Package}\t${db:Status-Status}\t${Essential}\t${Depends}\t${Pre-Depends}\t${Provides}\n' |
  awk -F'\t' '$2 != "not-installed" && $2 != "config-files"' >"$work/installed"
not_installed=()
for p in "${listed[@]}"; do
  awk -F'\t' -v p="$p" '$1 == p { found = 1 } END { exit !found }' "$work/installed" || not_installed+=("$p")
done
if [[ ${#not_installed[@]} -gt 0 ]]; then
  echo "check-deps: listed in scripts/deps.sh but not installed: ${not_installed[*]} (run scripts/deps.sh)" >&2
  exit 1
fi

# The closure: the listed packages, the Essential ones and apt, and their
# Depends and Pre-Depends, first alternatives, recursively. A package not
# installed here is read from apt's cache; a virtual one stands for its
# installed providers.
printf '%s\n' "${listed[@]}" apt >"$work/seeds"
awk -F'\t' '
  function first_alternatives(field, out,   n, i, parts, name) {
    n = split(field, parts, ",")
    for (i = 1; i <= n; i++) {
      name = parts[i]; sub(/\|.*/, "", name); sub(/\(.*/, "", name); sub(/:.*/, "", name); gsub(/ /, "", name)
      if (name != "") out[name] = 1
    }
  }
  function needs(p, out,   line, fields, cmd) {
    if (p in depends) { first_alternatives(depends[p], out); return }
    cmd = "apt-cache show --no-all-versions " p " 2>/dev/null"
    while ((cmd | getline line) > 0)
      if (line ~ /^(Pre-)?Depends: /) { sub(/^[^:]*: /, "", line); first_alternatives(line, out) }
    close(cmd)
  }
  FILENAME == ARGV[1] {
    depends[$1] = $4 ", " $5
    if ($3 == "yes") queue[++tail] = $1
    n = split($6, provided, ",")
    for (i = 1; i <= n; i++) { v = provided[i]; sub(/\(.*/, "", v); gsub(/ /, "", v); providers[v] = providers[v] " " $1 }
    next
  }
  { queue[++tail] = $1 }
  END {
    for (head = 1; head <= tail; head++) {
      p = queue[head]
      if (p in closure) continue
      closure[p] = 1
      if (!(p in depends) && (p in providers)) {
        split(providers[p], names, " ")
        for (i in names) if (names[i] != "") queue[++tail] = names[i]
        continue
      }
      delete next_ones
      needs(p, next_ones)
      for (q in next_ones) if (!(q in closure)) queue[++tail] = q
    }
    for (p in closure) print p
  }' "$work/installed" "$work/seeds" | sort >"$work/closure"

# The files: "<path>\t<who read it>".
for input in "$@"; do
  if [[ -f $input ]]; then
    label="$(basename "$input" .reads)"
    awk -F'\t' -v label="$label" '{ print $1 "\t" $2 " in step \"" label "\"" }' "$input"
  elif [[ -d $input ]]; then
    while IFS= read -r -d '' file; do
      [[ $(head -c 4 "$file" | od -An -c | tr -d ' ') == '177ELF' ]] || continue
      ldd "$file" 2>/dev/null | awk -v who="$file" '
        / => not found/ { print "not found: " $1 "\t" who; next }
        / => \// { print $3 "\tneeded by " who }' || true
    done < <(find "$input" -type f \( -perm -u+x -o -name '*.so*' \) -print0)
  else
    echo "check-deps: $input is neither a reads list nor a build folder" >&2
    exit 2
  fi
done | awk -F'\t' '!seen[$1]++' >"$work/files"

if grep -q '^not found: ' "$work/files"; then
  echo "check-deps: libraries that no installed package provides:" >&2
  grep '^not found: ' "$work/files" | sed 's/^not found: /  /; s/\t/, /' >&2
  exit 1
fi

# Reads that a machine without the file answers just as well, left out:
#  - pkg-config, asked for a module that it lacks, reads every *.pc to
#    suggest another; a module that it finds shows in the headers and
#    libraries that the compile and the link open.
#  - whatever reads /etc/ld.so.conf reads every file in /etc/ld.so.conf.d/.
#  - the C library reads the locale aliases (locales) and the time zone
#    (/etc/localtime, tzdata) when they are there, and does without them;
#    dpkg's Perl modules use Locale::gettext (liblocale-gettext-perl) so.
#  - CMake takes clang's archiver (llvm) and asks clang's linker (lld) when
#    they are there, else binutils' ar and ld, which clang needs anyway.
optional_packages=(locales tzdata liblocale-gettext-perl llvm lld)

# Regular files that some package may own; the checkout, build folders and
# temporary files are nobody's.
awk -F'\t' -v root="$root" '
  $1 !~ "^(/proc|/sys|/dev|/run|/tmp|/var/tmp|/etc/ld\\.so\\.conf\\.d)/" && index($1, root "/") != 1 &&
  !($1 ~ /\.pc$/ && $2 ~ /\/([a-z0-9_-]+-)?pkg(-config|conf) /)' "$work/files" |
  while IFS=$'\t' read -r path who; do
    [[ -f $path ]] && printf '%s\t%s\n' "$path" "$who"
  done >"$work/candidates"

# Owners, by the path as read, else by the path it resolves to, else by its
# other name across the merged /usr (/lib and /usr/lib are one folder).
owners() { xargs -r -d '\n' dpkg-query -S -- 2>/dev/null | grep -v '^diversion by ' || true; }
cut -f1 "$work/candidates" | owners >"$work/owned"
aliases() {
  awk -F'\t' 'NR == FNR { sub(/^[^\/]*: /, ""); owned[$0] = 1; next } !($1 in owned) { print $1 }' \
    "$work/owned" "$work/candidates" |
    while IFS= read -r path; do
      real=$(realpath -e "$path" 2>/dev/null || true)
      for alias in "$real" "${path#/usr}" "/usr$path" "${real#/usr}" "/usr$real"; do
        [[ -n $alias && $alias != "$path" && $alias == /* && $alias != /usr ]] && printf '%s\t%s\n' "$path" "$alias"
      done
    done
}
aliases >"$work/aliases"
cut -f2 "$work/aliases" | sort -u | owners >"$work/owned-aliases"

# Each path's owners ("pkg1, pkg2" without architecture), then the verdict.
awk -F'\t' '
  function record(line, path,   names, n, i, owners) {
    names = line; sub(/: \/.*$/, "", names)
    path = substr(line, length(names) + 3)
    n = split(names, parts, ", ")
    for (i = 1; i <= n; i++) { sub(/:.*/, "", parts[i]); owners = owners (owners == "" ? "" : " ") parts[i] }
    return path "\t" owners
  }
  FILENAME == ARGV[1] { split(record($0), r, "\t"); owner[r[1]] = r[2]; next }
  FILENAME == ARGV[2] { split(record($0), r, "\t"); alias_owner[r[1]] = r[2]; next }
  FILENAME == ARGV[3] { if ($2 in alias_owner && !($1 in owner)) owner[$1] = alias_owner[$2]; next }
  FILENAME == ARGV[4] { in_closure[$1] = 1; next }
  FILENAME == ARGV[5] { in_closure[$1] = 1; next }
  {
    if (!($1 in owner)) next
    n = split(owner[$1], names, " "); ok = 0
    for (i = 1; i <= n; i++) if (names[i] in in_closure) ok = 1
    if (!ok) print names[1] "\t" $1 "\t" $2
  }' "$work/owned" "$work/owned-aliases" "$work/aliases" "$work/closure" <(printf '%s\n' "${optional_packages[@]}") \
    "$work/candidates" |
  sort -t$'\t' -k1,1 -s >"$work/missing"

checked=$(wc -l <"$work/candidates")
if [[ -s $work/missing ]]; then
  echo "check-deps: scripts/deps.sh lacks packages whose files the build, the tests or the programs read" >&2
  echo "(neither listed nor a Depends/Pre-Depends of a listed or Essential package):" >&2
  awk -F'\t' '
    $1 != last { if (last != "") more(); last = $1; shown = 0; extra = 0; printf "  %s:\n", $1 }
    { if (shown < 3) { printf "      %s, read by %s\n", $2, $3; shown++ } else extra++ }
    function more() { if (extra > 0) printf "      and %d more files\n", extra }
    END { more() }' "$work/missing" >&2
  exit 1
fi
echo "check-deps: every package whose files were read ($checked files) is in scripts/deps.sh or a hard dependency;" \
  "${#listed[@]} listed, $(wc -l <"$work/closure") with their dependencies and the Essential packages"
