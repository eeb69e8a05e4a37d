#!/bin/sh
# Times the agent's WBXML decoder and encoder on a 7 KB SyncML message with
# 50 items, beside wbxml2xml and xml2wbxml (libwbxml2-utils) on the same
# message, in one run.
#   bench/sync/syncml_codec_bench.sh [build dir] [tool runs]
set -eu
BUILD=${1:-build}
RUNS=${2:-200}
BIN=$BUILD/bench/sync
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

"$BIN/syncml_bench_write" "$WORK/message.wbxml"
echo "message: $(wc -c <"$WORK/message.wbxml") bytes"
"$BIN/syncml_codec_bench" --benchmark_min_time=0.5

if ! command -v wbxml2xml >/dev/null 2>&1; then
  echo "wbxml2xml/xml2wbxml not installed (libwbxml2-utils): tool timings skipped"
  exit 0
fi
wbxml2xml -o "$WORK/message.xml" "$WORK/message.wbxml" >/dev/null 2>&1
# Whole-process timings: each run includes the tool's start-up.
time_runs() {  # label, command...
  label=$1
  shift
  start=$(date +%s%N)
  i=0
  while [ $i -lt "$RUNS" ]; do
    "$@" >/dev/null 2>&1
    i=$((i + 1))
  done
  end=$(date +%s%N)
  echo "$label: $(((end - start) / RUNS / 1000)) us per run ($RUNS runs, process start included)"
}
time_runs "wbxml2xml" wbxml2xml -o "$WORK/out.xml" "$WORK/message.wbxml"
time_runs "xml2wbxml" xml2wbxml -o "$WORK/out.wbxml" "$WORK/message.xml"
time_runs "true (process start alone)" true
