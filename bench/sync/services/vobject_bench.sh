#!/bin/sh
# Times the agent's vCalendar and vCard decoders on 1,000 items of each kind
# (made by make_vobjects.py with seeds the committed corpus does not use),
# beside python3-vobject's readOne of the same texts, in one run: rounds of
# the two alternate and each keeps its best.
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
"$PY" - "$WORK/items" "$BUILD/bench/sync/services/vobject_bench" <<'PYEOF'
import glob, json, os, subprocess, sys, time
import vobject

folder, bench = sys.argv[1], sys.argv[2]
ROUNDS = 5


def ours_once():
    env = dict(os.environ, VOBJECT_BENCH_ITEMS=folder)
    out = subprocess.run([bench, "--benchmark_min_time=0.5", "--benchmark_format=json"], env=env,
                         check=True, capture_output=True, text=True).stdout
    return {b["name"]: b["items_per_second"] for b in json.loads(out)["benchmarks"]}


def texts(pattern):
    out = []
    for path in sorted(glob.glob(folder + "/" + pattern)):
        data = open(path, "rb").read()
        try:
            out.append(data.decode("utf-8"))
        except UnicodeDecodeError:
            out.append(data.decode("latin-1"))
    return out


def vobject_once(items):
    """One pass; items vobject refuses (it takes a lower-case quoted-printable
    ENCODING for base64) count with the time they took."""
    refused = 0
    start = time.perf_counter()
    for t in items:
        try:
            vobject.readOne(t, allowQP=True)
        except Exception:
            refused += 1
    return len(items) / (time.perf_counter() - start), refused


# Rounds alternate between the two so that a busy machine slows both alike;
# each side keeps its best round.
kinds = (("BM_DecodevCal", "cal_*.vcs"), ("BM_DecodevCard", "card_*.vcf"))
items = {name: texts(pattern) for name, pattern in kinds}
ours, theirs, refused = {}, {}, {}
for _ in range(ROUNDS):
    for name, rate in ours_once().items():
        ours[name] = max(ours.get(name, 0.0), rate)
    for name, _ in kinds:
        rate, refused[name] = vobject_once(items[name])
        theirs[name] = max(theirs.get(name, 0.0), rate)
for name, _ in kinds:
    print("%-16s %6d items  ours %9.0f items/s (%6.2f us each)  vobject %7.0f items/s "
          "(%d refused)  ratio %5.1fx" % (name, len(items[name]), ours[name], 1e6 / ours[name],
                                          theirs[name], refused[name], ours[name] / theirs[name]))
print("%-16s ours %9.0f items/s (%6.2f us each)" % ("BM_EncodevCard", ours["BM_EncodevCard"],
                                                   1e6 / ours["BM_EncodevCard"]))
PYEOF
