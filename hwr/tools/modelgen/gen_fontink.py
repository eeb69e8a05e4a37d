#!/usr/bin/env python3
"""Validation ink of the letters from the traced font forms only
(fontstrokes.json), with the variation of gen_validation.py: shows what
the font forms add to the models. Never the held-out ink.

usage: gen_fontink.py <output ink file> [samples per form] [strength] [joined] [jitter]
"""
import os
import random
import sys

import fontstrokes
import gen_validation as gv

# The fonts whose forms are written: all traced ones, or those named in
# FONTINK_FONTS (comma separated).
FONTS = tuple(os.environ.get("FONTINK_FONTS", ",".join(f[0] for f in fontstrokes.FONTS)).split(","))


def main():
    path = sys.argv[1]
    samples = int(sys.argv[2]) if len(sys.argv) > 2 else 6
    gv.HARD = float(sys.argv[3]) if len(sys.argv) > 3 else 1.0
    gv.JOINED = float(sys.argv[4]) if len(sys.argv) > 4 else 0.0
    gv.JITTER = float(sys.argv[5]) if len(sys.argv) > 5 else 0.0
    rng = random.Random(gv.SEED + 1)
    with open(path, "w") as out:
        out.write("# Validation ink of the traced font forms; made by gen_fontink.py.\n")
        for ch in "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ":
            for form in fontstrokes.forms(ord(ch), FONTS):
                for _ in range(samples):
                    ink = gv.write(form, rng)
                    if len(ink) > 6:
                        continue
                    out.write("char letters %d %d\n" % (ord(ch), len(ink)))
                    for s in ink:
                        out.write(" ".join("%d %d" % p for p in s) + "\n")


if __name__ == "__main__":
    main()
