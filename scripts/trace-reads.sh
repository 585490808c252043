#!/usr/bin/env bash
# scripts/trace-reads.sh <list> <command> [arguments...]: runs the command
# under strace and writes to <list> every absolute path that the command and
# its children opened or ran, one "<path><TAB><program>" line each (the
# program that opened it first), for scripts/check-deps.sh. Exits with the
# command's status.
#
# Only opens, opens' relatives and execs are traced (seccomp-bpf), so the
# command runs at close to its normal speed.
set -euo pipefail
list=$1; shift
[[ $# -gt 0 ]] || { echo "usage: trace-reads.sh <list> <command> [arguments...]" >&2; exit 2; }
command -v strace >/dev/null || { echo "trace-reads.sh: strace is missing; run scripts/deps.sh" >&2; exit 2; }
if ! strace -f -qq -e trace=openat -o /dev/null -- true 2>/dev/null; then
  echo "trace-reads.sh: strace cannot trace here (ptrace is not permitted), so the files read cannot be listed" >&2
  exit 2
fi
mkdir -p "$(dirname "$list")"
list=$(realpath "$list")

# strace's lines: '<pid> execve("/path", ...' and '<pid> openat(AT_FDCWD, "/path", ...'.
filter='
  match($0, /^[0-9]+ +(execve|execveat|open|openat|openat2)\(/) {
    pid = $1
    call = substr($0, RSTART + length(pid), RLENGTH - length(pid) - 1); gsub(/ /, "", call)
    rest = substr($0, RSTART + RLENGTH)
    if (call != "execve" && call != "open") sub(/^[^,]*, /, "", rest)
    if (substr(rest, 1, 2) != "\"/") next
    path = substr(rest, 2); sub(/".*/, "", path)
    if (call ~ /^exec/) program[pid] = path
    if (!(path in seen)) { seen[path] = 1; print path "\t" (pid in program ? program[pid] : "?") }
  }'
status=0
strace -f -qq --seccomp-bpf -e trace=execve,execveat,open,openat,openat2 -e status=successful -e signal=none \
  -s 4096 -o "|awk '$filter' > '$list'" -- "$@" || status=$?
exit $status
