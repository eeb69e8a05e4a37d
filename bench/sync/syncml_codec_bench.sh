#!/bin/sh
# Times the agent's WBXML decoder and encoder on a 7 KB SyncML message with
# 50 items beside libwbxml2 (libwbxml2-dev) on the same bytes, in one process:
#   decode: our message to records, each handed to a handler and released,
#           against libwbxml2's parse to its tree and the tree's destruction;
#   encode: our records built and written, against libwbxml2 writing the
#           tree it parsed from the message.
# No process start or file I/O is timed; the ratios ours/libwbxml2 of the
# mean CPU times are printed last (below 1: ours is faster).
#   bench/sync/syncml_codec_bench.sh [build dir] [minimum seconds per benchmark]
set -eu
BUILD=${1:-build}
MIN_TIME=${2:-0.5}
BIN=$BUILD/bench/sync
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

if [ ! -x "$BIN/syncml_codec_bench" ]; then
  echo "syncml_codec_bench not built (libwbxml2-dev missing?)" >&2
  exit 1
fi
"$BIN/syncml_bench_write" "$WORK/message.wbxml"
echo "message: $(wc -c <"$WORK/message.wbxml") bytes"
"$BIN/syncml_codec_bench" --benchmark_min_time="$MIN_TIME"
