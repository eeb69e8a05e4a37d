#!/bin/sh
# Times the agent's vCalendar and vCard decoders on 1,000 items of each kind
# (made by make_vobjects.py with seeds the committed corpus does not use),
# beside python3-vobject's readOne of the same texts, in one run.
#   bench/sync/services/vobject_bench.sh [build dir] [items]
set -eu
BUILD=${1:-build}
COUNT=${2:-1000}
HERE=$(dirname "$0")
ROOT=$HERE/../../..
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
PY=/usr/bin/python3
[ -x "$PY" ] || PY=python3

"$PY" "$ROOT/sync/services/tests/fixtures/make_vobjects.py" --bench "$COUNT" "$WORK/items"
VOBJECT_BENCH_ITEMS="$WORK/items" "$BUILD/bench/sync/services/vobject_bench" \
  --benchmark_min_time=1 --benchmark_format=json >"$WORK/ours.json"

"$PY" - "$WORK/items" "$WORK/ours.json" <<'PYEOF'
import glob, json, sys, time
import vobject

folder, ours = sys.argv[1], json.load(open(sys.argv[2]))
rate = {b["name"]: b["items_per_second"] for b in ours["benchmarks"]}


def texts(pattern):
    out = []
    for path in sorted(glob.glob(folder + "/" + pattern)):
        data = open(path, "rb").read()
        try:
            out.append(data.decode("utf-8"))
        except UnicodeDecodeError:
            out.append(data.decode("latin-1"))
    return out


def vobject_rate(items):
    """Best of three passes; items vobject refuses (it takes a lower-case
    quoted-printable ENCODING for base64) count with the time they took."""
    best, refused = 0.0, 0
    for _ in range(3):
        refused = 0
        start = time.perf_counter()
        for t in items:
            try:
                vobject.readOne(t, allowQP=True)
            except Exception:
                refused += 1
        best = max(best, len(items) / (time.perf_counter() - start))
    return best, refused


for name, pattern in (("BM_DecodevCal", "cal_*.vcs"), ("BM_DecodevCard", "card_*.vcf")):
    items = texts(pattern)
    theirs, refused = vobject_rate(items)
    print("%-16s %6d items  ours %9.0f items/s (%6.2f us each)  vobject %7.0f items/s "
          "(%d refused)  ratio %5.1fx" % (name, len(items), rate[name], 1e6 / rate[name], theirs,
                                          refused, rate[name] / theirs))
print("%-16s ours %9.0f items/s (%6.2f us each)" % ("BM_EncodevCard", rate["BM_EncodevCard"],
                                                   1e6 / rate["BM_EncodevCard"]))
PYEOF
