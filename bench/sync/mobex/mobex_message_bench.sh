#!/bin/sh
# The message services' benchmarks beside their references, in one run:
#   1,000 SMS listed / 1,000 contacts listed: time per listing page
#   600 KiB MMS read / plain 600 KiB GET through the same chain (pclink_get_bench)
#   17 MiB MMS write over the 16 MiB body cap: the agent's peak memory growth
# Usage: bench/sync/mobex/mobex_message_bench.sh [build-dir]
set -e
build=${1:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$build/bench/sync/mobex/mobex_contacts_bench" --benchmark_format=json >"$out/mobex.json"
"$build/bench/e2e_pclink/pclink_get_bench" --benchmark_filter=600KiB \
  --benchmark_format=json >"$out/get.json"
python3 - "$out/mobex.json" "$out/get.json" <<'PY'
import json, sys
rows = {}
for f in sys.argv[1:]:
    for b in json.load(open(f))["benchmarks"]:
        rows[b["name"].split("/")[0]] = b
def ms(name): return rows[name]["real_time"]
sms, contacts = rows["BM_SmsListingThroughRouterAndAgent"], rows["BM_ContactsListingThroughRouterAndAgent"]
per_sms_page = 1000.0 / sms["pages/s"]
per_contacts_page = 1000.0 / contacts["pages/s"]
print("SMS listing      %7.2f ms/page  %.2f provider requests/message" % (per_sms_page, sms["requests/message"]))
print("contacts listing %7.2f ms/page" % per_contacts_page)
print("SMS / contacts time per page: %.2f (limit 1.0)" % (per_sms_page / per_contacts_page))
print("MMS read 600 KiB %7.1f ms, plain GET %7.1f ms: %.2f (limit 1.2)" %
      (ms("BM_MmsRead600KiB"), ms("BM_PcLinkGet600KiB"), ms("BM_MmsRead600KiB") / ms("BM_PcLinkGet600KiB")))
w = rows["BM_MmsWrite17MiB"]
print("MMS write 17 MiB: peak %.0f KiB, growth %.0f KiB over a cap of %.0f KiB (margin %.0f KiB)" %
      (w["peak_KiB"], w["growth_KiB"], w["cap_KiB"], w["growth_KiB"] - w["cap_KiB"]))
PY
