#!/usr/bin/env python3
"""One handwritten character beside zinnia, like for like.

What is compared: the time of one recognition call, five candidates, on the
same held-out inks of the 62 codes 0-9, A-Z and a-z, in one process
(hwr_vs_zinnia): the engine in its letters-and-digits mode with its built-in
models, and zinnia with a 62-class model that zinnia_learn trains here on
the engine's own training ink (the same generated inks the built-in Latin
and digit templates are made from, 400 per code). The held-out files are the
font-derived large file and the natural-form file of hwr/tools/eval. Only
the time is the comparison; each side's top-1 is printed for reference.

  bench/hwr/compare_zinnia.py [build dir] [rounds]   (default: build, 15)

Needs the benchmarks built (HANDSET_BENCH) with libzinnia-dev, zinnia-utils
(zinnia_learn) and the Hershey fonts the training ink is drawn from
(hershey-fonts-data).
"""
import os
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
MODELGEN = ROOT / "hwr" / "tools" / "modelgen"
EVAL = ROOT / "hwr" / "tools" / "eval"
HELDOUT = ["heldout-large.ink", "heldout-natural.ink"]


def read_inks(path):
    """(code, strokes as lists of 'x y ...' lines) of an ink file."""
    lines = Path(path).read_text().split("\n")
    i = 0
    while i < len(lines):
        if lines[i].startswith("char "):
            head = lines[i].split()
            n = int(head[3])
            yield int(head[2]), lines[i + 1:i + 1 + n]
            i += n + 1
        else:
            i += 1


def to_zinnia(code, strokes):
    """One ink as zinnia's S-expression, in the engine's 256-unit box."""
    parts = []
    for s in strokes:
        v = s.split()
        parts.append("(" + "".join("(%s %s)" % (v[j], v[j + 1]) for j in range(0, len(v) - 1, 2)) + ")")
    return "(character (value %s) (width 256) (height 256) (strokes %s))\n" % (chr(code), "".join(parts))


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    rounds = sys.argv[2] if len(sys.argv) > 2 else "15"
    tool = build / "bench" / "hwr" / "hwr_vs_zinnia"
    if not tool.exists():
        sys.exit("build %s first (HANDSET_BENCH)" % tool)
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        ink = work / "train.ink"
        subprocess.run([sys.executable, str(MODELGEN / "gen_training_ink.py"), str(ink), "Alnum"], check=True)
        with open(work / "train.s", "w") as out:
            for code, strokes in read_inks(ink):
                if code < 128 and chr(code).isalnum():
                    out.write(to_zinnia(code, strokes))
        model = work / "alnum.model"
        subprocess.run(["zinnia_learn", str(work / "train.s"), str(model)], check=True,
                       stdout=subprocess.DEVNULL)
        print("zinnia model: 62 classes from %s of the engine's training ink" %
              sum(1 for _ in open(work / "train.s")))
        for name in HELDOUT:
            subprocess.run([str(tool), str(model), str(EVAL / name), rounds], check=True)


if __name__ == "__main__":
    main()
