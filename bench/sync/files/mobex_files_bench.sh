#!/bin/sh
# The file area's benchmarks beside their references, in one run:
#   10 MiB download through router and agent / plain 10 MiB GET (pclink_get_bench)
#   folder copy of 1,000 files / cp -r of the same tree
# Usage: bench/sync/files/mobex_files_bench.sh [build-dir]
set -e
build=${1:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$build/bench/sync/files/mobex_files_bench" --benchmark_format=json >"$out/files.json"
"$build/bench/e2e_pclink/pclink_get_bench" --benchmark_filter=10MiB \
  --benchmark_format=json >"$out/get.json"
python3 - "$out/files.json" "$out/get.json" <<'PY'
import json, sys
rows = {}
for f in sys.argv[1:]:
    for b in json.load(open(f))["benchmarks"]:
        rows[b["name"].split("/")[0]] = b
def ms(name): return rows[name]["real_time"]
def mbs(name): return rows[name].get("bytes_per_second", 0) / 1e6
for name in ("BM_Upload10MiB", "BM_Download10MiB", "BM_PcLinkGet10MiB"):
    print("%-24s %8.1f ms  %6.2f MB/s" % (name, ms(name), mbs(name)))
for name in ("BM_FolderCopy1000Files", "BM_CpR1000Files"):
    print("%-24s %8.1f ms" % (name, ms(name)))
print("download / plain GET time: %.2f (limit 1.2)" % (ms("BM_Download10MiB") / ms("BM_PcLinkGet10MiB")))
print("folder copy / cp -r time:  %.2f (limit 2.0)" % (ms("BM_FolderCopy1000Files") / ms("BM_CpR1000Files")))
PY
