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

Every char line ends with the source face (printed, script, greek,
cyrillic, drawn). With --large the file is the second held-out set: a seed
of its own, 20 inks per code of the letters, digits and symbols, and the
accented Latin letters (Latin-1 and Latin Extended-A), made by a diacritic
composer of this generator's own on the two Latin faces.

usage: gen_heldout.py <output ink file> [samples per code]
       gen_heldout.py --large <output ink file>
"""
import math
import os
import random
import sys
import unicodedata

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "modelgen"))
import hershey  # noqa: E402

SEED = 7310
LARGE_SEED = 90412
LARGE_SAMPLES = 20
ACCENTED_SAMPLES = 3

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


LATIN_FACES = (("rowmans", "printed"), ("scripts", "script"))


def sources():
    """(mode, code, strokes, face) of every held-out shape."""
    out = []
    for font, face in LATIN_FACES:
        for ch in "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ":
            out.append(("letters", ord(ch), strokes_of(font, ch, True), face))
    for ch in "0123456789":
        out.append(("digits", ord(ch), strokes_of("rowmans", ch, True), "printed"))
    for ch in "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~":
        out.append(("symbols", ord(ch), strokes_of("rowmans", ch, True), "printed"))
    caps = "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ"
    small = "αβγδεζηθικλμνξοπρστυφχψω"
    for i, ch in enumerate(caps):
        out.append(("greek", ord(ch), strokes_of("greeks", chr(ord("A") + i)), "greek"))
    for i, ch in enumerate(small):
        out.append(("greek", ord(ch), strokes_of("greeks", chr(ord("a") + i)), "greek"))
    caps = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩ"
    for i, ch in enumerate(caps):
        out.append(("cyrillic", ord(ch), strokes_of("cyrilc_1", chr(ord("A") + i)), "cyrillic"))
        out.append(("cyrillic", ord(ch.lower()), strokes_of("cyrilc_1", chr(ord("a") + i)),
                    "cyrillic"))
    for code, path in sorted(GESTURES.items()):
        out.append(("gestures", code, [[(x / 5.0, y / 5.0) for x, y in path]], "drawn"))
    return out


# Marks in glyph units (y down), drawn from (0, 0) at the middle of the
# space above the letter (below it for the marks under the letter).
MARKS = {
    0x300: [[(-2, -2), (1.5, 1)]],                         # grave
    0x301: [[(2, -2), (-1.5, 1)]],                         # acute
    0x302: [[(-3, 1.5), (0, -1.5), (3, 1.5)]],             # circumflex
    0x303: [[(-3.5, 1), (-2, -1), (0, 0), (2, 1), (3.5, -1)]],  # tilde
    0x304: [[(-3, 0), (3, 0)]],                            # macron
    0x306: [[(-3, -1.5), (-2, 0.5), (0, 1.5), (2, 0.5), (3, -1.5)]],  # breve
    0x307: [[(0, 0), (0.3, 0.3)]],                         # dot above
    0x308: [[(-2, 0), (-1.7, 0.3)], [(2, 0), (2.3, 0.3)]],  # dieresis
    0x30A: [[(0, -1.5), (-1.5, 0), (0, 1.5), (1.5, 0), (0, -1.5)]],  # ring
    0x30B: [[(0, -2), (-2, 1)], [(3.5, -2), (1.5, 1)]],    # double acute
    0x30C: [[(-3, -1.5), (0, 1.5), (3, -1.5)]],            # caron
    0x326: [[(0.5, 0), (0.5, 1.5), (-1, 3)]],              # comma below
    0x327: [[(0, -1), (0, 1), (2, 2), (1, 3.5), (-1.5, 3.5)]],  # cedilla
    0x328: [[(1, -1), (-1, 1.5), (0, 3.5), (2, 3.5)]],     # ogonek
}
BELOW = (0x326, 0x327, 0x328)


def accented_codes():
    """Latin-1 and Latin Extended-A letters that are a base letter and
    marks this composer draws."""
    out = []
    for code in list(range(0xC0, 0x100)) + list(range(0x100, 0x180)):
        d = unicodedata.normalize("NFD", chr(code))
        if len(d) < 2 or not d[0].isascii() or not d[0].isalpha():
            continue
        if all(ord(m) in MARKS for m in d[1:]):
            out.append((code, d[0], [ord(m) for m in d[1:]]))
    return out


def compose(base, marks, rng):
    """The base glyph's strokes with the marks drawn above or below it."""
    strokes = [list(s) for s in base]
    if marks and all(m not in BELOW for m in marks):
        # i and j lose their dot under a mark above.
        strokes = [s for s in strokes if len(strokes) < 2 or max(y for _, y in s) > -8 or
                   max(x for x, _ in s) - min(x for x, _ in s) > 3]
    xs = [x for s in strokes for x, _ in s]
    ys = [y for s in strokes for _, y in s]
    cx, top, bottom = (min(xs) + max(xs)) / 2.0, min(ys), max(ys)
    for m in marks:
        scale = rng.uniform(0.8, 1.25)
        if m in BELOW:
            dx, dy = (max(xs) - 2 if m == 0x328 else cx), bottom + 1.0
        else:
            dx, dy = cx + rng.uniform(-0.8, 0.8), top - rng.uniform(3.0, 4.5)
        for s in MARKS[m]:
            strokes.append([(dx + x * scale, dy + y * scale) for x, y in s])
    return strokes


def large_sources():
    """The second held-out set: the letters, digits and symbols, and the
    accented letters in mode "accented"."""
    out = [s for s in sources() if s[0] in ("letters", "digits", "symbols")]
    for font, face in LATIN_FACES:
        glyphs = hershey.load_font(font)
        for code, base, marks in accented_codes():
            out.append(("accented", code, (glyphs[base], marks), face))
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
    large = sys.argv[1] == "--large"
    path = sys.argv[2] if large else sys.argv[1]
    samples = int(sys.argv[2]) if not large and len(sys.argv) > 2 else 3
    rng = random.Random(LARGE_SEED if large else SEED)
    with open(path, "w") as f:
        f.write("# Held-out ink of the handwriting engine (synthetic); made by gen_heldout.py%s.\n"
                % (" --large" if large else ""))
        f.write("# char <mode> <code> <strokes> <face>, then one line of \"x y ...\" per "
                "stroke.\n")
        for mode, code, strokes, face in (large_sources() if large else sources()):
            n = samples
            if large:
                n = ACCENTED_SAMPLES if mode == "accented" else LARGE_SAMPLES
            for _ in range(n):
                shape = compose(strokes[0], strokes[1], rng) if mode == "accented" else strokes
                if not shape or len(shape) > 6:
                    break
                ink = write_ink(shape, rng)
                f.write("char %s %d %d %s\n" % (mode, code, len(ink), face))
                for s in ink:
                    f.write(" ".join("%d %d" % p for p in s) + "\n")


if __name__ == "__main__":
    main()
