#!/usr/bin/env python3
"""Writes the held-out evaluation ink of the handwriting engine.

Its sources are ones the templates never saw: the Roman simplex and script
simplex Hershey faces for Latin letters, digits and symbols, the complex
Greek and the second Cyrillic face (their serifs left out), and gestures
drawn anew from their descriptions. Its variation is a generator of its
own, written apart from the template generator: a random affine frame,
smoothing with uneven pen speed, tremor, and overshoot or early lift at
stroke ends. Inks the engine cannot take as one character (more than six
strokes once the serifs are gone) are left out.

usage: gen_heldout.py <output ink file> [samples per code]
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "modelgen"))
import hershey  # noqa: E402

SEED = 7310

GESTURES = {  # drawn from the gesture descriptions, 0..100, y down
    1: [(50, 95), (50, 5)],
    3: [(95, 10), (5, 90)],
    4: [(5, 95), (50, 5), (95, 95)],
    5: [(5, 95), (95, 5)],
    6: [(90, 95), (90, 10), (5, 10)],
    7: [(95, 90), (5, 90), (5, 5)],
    8: [(95, 50), (5, 50)],
    9: [(10, 95), (10, 10), (95, 10)],
    10: [(5, 50), (95, 50), (5, 52)],
    12: [(5, 95), (25, 10), (45, 90), (65, 15), (85, 85), (95, 5)],
    13: [(70, 5), (70, 90), (5, 90)],
    14: [(95, 95), (5, 5)],
    15: [(20, 95), (70, 5), (35, 90)],
    31: [(5, 90), (95, 90), (95, 5)],
    32: [(5, 50), (95, 50)],
}


def strokes_of(font, ch, serifs=False):
    glyph = hershey.load_font(font)[ch]
    if not serifs:
        glyph = [s for s in glyph if len(s) == 1 or
                 sum(abs(b[0] - a[0]) + abs(b[1] - a[1]) for a, b in zip(s, s[1:])) >= 5]
    return glyph


def sources():
    """(mode, code, strokes) of every held-out shape."""
    out = []
    for font in ("rowmans", "scripts"):
        for ch in "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ":
            out.append(("letters", ord(ch), strokes_of(font, ch, True)))
    for ch in "0123456789":
        out.append(("digits", ord(ch), strokes_of("rowmans", ch, True)))
    for ch in "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~":
        out.append(("symbols", ord(ch), strokes_of("rowmans", ch, True)))
    caps = "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ"
    small = "αβγδεζηθικλμνξοπρστυφχψω"
    for i, ch in enumerate(caps):
        out.append(("greek", ord(ch), strokes_of("greeks", chr(ord("A") + i))))
    for i, ch in enumerate(small):
        out.append(("greek", ord(ch), strokes_of("greeks", chr(ord("a") + i))))
    caps = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩ"
    for i, ch in enumerate(caps):
        out.append(("cyrillic", ord(ch), strokes_of("cyrilc_1", chr(ord("A") + i))))
        out.append(("cyrillic", ord(ch.lower()), strokes_of("cyrilc_1", chr(ord("a") + i))))
    for code, path in sorted(GESTURES.items()):
        out.append(("gestures", code, [[(x / 5.0, y / 5.0) for x, y in path]]))
    return out


def smooth(points, rng):
    """Points along a polyline with pen speed that rises and falls."""
    if len(points) < 2:
        return points
    out = []
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        d = math.hypot(x1 - x0, y1 - y0)
        n = max(2, int(d / rng.uniform(0.6, 1.6)))
        eased = rng.random() < 0.5  # the pen slows at both ends of this segment
        for i in range(n):
            t = i / n
            t = t * t * (3 - 2 * t) if eased else t
            out.append((x0 + (x1 - x0) * t, y0 + (y1 - y0) * t))
    out.append(points[-1])
    return out


def write_ink(strokes, rng):
    a, b = 1 + rng.uniform(-0.15, 0.15), rng.uniform(-0.3, 0.3)
    c, d = rng.uniform(-0.12, 0.12), 1 + rng.uniform(-0.15, 0.15)
    size = rng.uniform(3.0, 5.5)
    ink = []
    for s in strokes:
        s = [(a * x + b * y, c * x + d * y) for x, y in s]
        if len(s) >= 2 and rng.random() < 0.3:
            (x0, y0), (x1, y1) = s[-2], s[-1]
            k = rng.uniform(-0.2, 0.15)  # early lift or overshoot
            s[-1] = (x1 + (x1 - x0) * k, y1 + (y1 - y0) * k)
        pts = smooth(s, rng)
        phase = rng.uniform(0, 6.3)
        pts = [(x + 0.25 * math.sin(i * 0.9 + phase), y + 0.25 * math.cos(i * 0.7 + phase))
               for i, (x, y) in enumerate(pts)]
        ink.append([(int(round(120 + x * size)), int(round(120 + y * size))) for x, y in pts])
    return ink


def main():
    path = sys.argv[1]
    samples = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    rng = random.Random(SEED)
    with open(path, "w") as f:
        f.write("# Held-out ink of the handwriting engine (synthetic); made by gen_heldout.py.\n")
        f.write("# char <mode> <code> <strokes>, then one line of \"x y ...\" per stroke.\n")
        for mode, code, strokes in sources():
            if not strokes or len(strokes) > 6:
                continue
            for _ in range(samples):
                ink = write_ink(strokes, rng)
                f.write("char %s %d %d\n" % (mode, code, len(ink)))
                for s in ink:
                    f.write(" ".join("%d %d" % p for p in s) + "\n")


if __name__ == "__main__":
    main()
