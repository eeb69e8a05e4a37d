#!/usr/bin/env bash
# Shows the sync agent kvdmobex at work: it starts under a temporary root,
# prepares its store, takes the router's start and stop signals and is
# stopped again.  Usage: bash tests/demo.sh <build-dir>
set -euo pipefail

build=${1:?usage: demo.sh <build-dir>}
bin=$(find "$build" -type f -name kvdmobex -perm -u+x 2>/dev/null | head -n 1)
if [ -z "$bin" ]; then
  echo "kvdmobex not found under $build: build it first (./run build)" >&2
  exit 1
fi

root=$(mktemp -d /tmp/kvdmobex-demo.XXXXXX)
log=$root/kvdmobex.log
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$root"
}
trap cleanup EXIT

say() { printf '\n== %s\n' "$*"; }
shown=0
show_new() {  # prints the log lines not shown yet
  local total
  total=$(wc -l <"$log")
  if [ "$total" -gt "$shown" ]; then sed -n "$((shown + 1)),${total}p" "$log" | sed 's/^/   | /'; fi
  shown=$total
}
wait_for() {  # waits up to 5 s for a log line
  local i
  for i in $(seq 1 500); do
    grep -qF -- "$1" "$log" 2>/dev/null && return 0
    sleep 0.01
  done
  echo "timed out waiting for: $1" >&2
  return 1
}

mkdir -p "$root/data"
: >"$log"
say "starting $bin"
echo "   HANDSET_ROOT=$root (the agent's /data lives there), HANDSET_LOG=$log"
HANDSET_ROOT=$root HANDSET_LOG=$log "$bin" >/dev/null &
pid=$!
wait_for "task Start"
echo "   running as pid $pid; its log so far (on a first start every store file is"
echo "   missing, logged as error 0x1026 = \"Common = 26\", and is created with its defaults):"
show_new
say "store files it prepared in $root/data/Syncml"
ls -l "$root/data/Syncml" | sed 's/^/   /'

say "SIGUSR1: the router asks for a sync session"
kill -USR1 "$pid"
wait_for "tncObexAdapterEventHandler param1:10"
show_new

say "SIGUSR2: the router ended the session"
kill -USR2 "$pid"
wait_for "ok......SIGUSR2"
show_new

say "stopping it with SIGTERM"
echo "   (the task loop ends only on message 0x2008, which nothing sends, so the"
echo "    agent runs until it is killed; SIGTERM ends the process)"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
if [ "$status" -eq $((128 + 15)) ]; then echo "   kvdmobex ended by SIGTERM"; else echo "   kvdmobex ended with status $status"; fi

say "the whole log of the run"
sed 's/^/   | /' "$log"
say "done; $root removed"
