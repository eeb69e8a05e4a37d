#!/usr/bin/env bash
# System calls of the agent's thread per contact read: one pass of 1,000
# contacts of 2 KB under strace (the provider's own thread is not traced).
#   bench/sync/services/syscalls_per_item.sh [path/to/sync_services_bench]
set -euo pipefail
bench=${1:-build/bench/sync/services/sync_services_bench}
items=1000
command -v strace >/dev/null || { echo "strace is not installed" >&2; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
strace -c -o "$out" "$bench" --benchmark_filter=Once >/dev/null 2>&1
awk -v items="$items" '
  $NF == "total" { total = $4 }
  $NF == "sendto" || $NF == "recvfrom" || $NF == "send" || $NF == "recv" { net += $4 }
  $NF == "write" { logw += $4 }
  END {
    printf "system calls per item: %.2f (provider connection %.2f, log writes %.2f)\n",
           total / items, net / items, logw / items
  }' "$out"
