#!/usr/bin/env python3
"""Writes the held-out word and line ink of the handwriting engine, and the
word samples it and the validation side draw from.

The words are a seeded sample of Debian's wamerican list (ASCII words of 2
to 10 letters; 60 % written in small letters, 25 % capitalised, 15 % in
capitals) with some digit strings; a second sample, disjoint from it, is
kept for the validation side. Each word is laid out from the held-out faces
(the Roman simplex and script simplex Hershey faces), every letter written
separately with its own strokes on one base line, advanced by the face's
own margins with gaps from a slight overlap to wide; one frame (slant, size)
per word and a little variation per letter, with the held-out generator's
pen speed and tremor. Lines hold 2 to 4 words with word gaps, a third of
them written as two rows.

Needs wamerican and hershey-fonts-data.
usage: gen_heldout_words.py <output folder>
"""
import math
import os
import random
import re
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "modelgen"))
sys.path.insert(0, here)
import hershey  # noqa: E402
from gen_heldout import smooth  # noqa: E402

SEED = 4107
WORD_LIST = "/usr/share/dict/american-english"
FACES = {"printed": "rowmans", "script": "scripts"}
WORDS = 150
DIGIT_STRINGS = 20
LINES = 45
CAP = 21.0  # capital height of the faces, in glyph units


def samples(rng):
    words = sorted({w.strip() for w in open(WORD_LIST, encoding="latin-1")
                    if re.fullmatch(r"[a-z]{2,10}", w.strip())})
    picked = rng.sample(words, 2 * WORDS)
    held, valid = picked[:WORDS], picked[WORDS:]

    def cased(ws):
        out = []
        for w in ws:
            r = rng.random()
            out.append(w if r < 0.60 else (w.capitalize() if r < 0.85 else w.upper()))
        return out
    digits = ["".join(rng.choice("0123456789") for _ in range(rng.randint(2, 6)))
              for _ in range(2 * DIGIT_STRINGS)]
    return cased(held) + digits[:DIGIT_STRINGS], cased(valid) + digits[DIGIT_STRINGS:]


class Face:
    def __init__(self, font):
        self.glyphs = hershey.load_font(font)
        self.margins = hershey.margins(font)

    def letter(self, ch):
        """The strokes of a letter and its left and right margins."""
        return [s for s in self.glyphs[ch] if s], self.margins[ch]


def letter_ink(strokes, x0, base, size, slant, rng):
    """One letter's strokes placed with its own small variation."""
    k = size * rng.uniform(0.95, 1.05)
    dy = rng.uniform(-0.06, 0.06) * CAP * size
    sl = slant + rng.uniform(-0.05, 0.05)
    out = []
    for s in strokes:
        pts = smooth(s, rng) if len(s) >= 2 else s
        pts = [(x0 + k * (x - sl * y), base + dy + k * y) for x, y in pts]
        phase = rng.uniform(0, 6.3)
        out.append([(int(round(x + 0.3 * math.sin(i * 0.9 + phase))),
                     int(round(y + 0.3 * math.cos(i * 0.7 + phase)))) for i, (x, y) in enumerate(pts)])
    return out


def layout(face, rows, rng):
    """Strokes and per-letter stroke counts of rows of words."""
    size = rng.uniform(2.4, 3.8)
    slant = rng.uniform(-0.25, 0.25)
    strokes, counts = [], []
    base = 40 + CAP * size
    for row in rows:
        x = 20.0
        for wi, word in enumerate(row.split(" ")):
            if wi > 0:
                x += size * rng.uniform(14, 24)  # the word gap
            for ch in word:
                glyph, (left, right) = face.letter(ch)
                ink = letter_ink(glyph, x - left * size, base - 9 * size, size, slant, rng)
                strokes += ink
                counts.append(len(ink))
                x += (right - left) * size * (1 + rng.uniform(-0.08, 0.35))
        base += CAP * size * rng.uniform(1.9, 2.3)
    return strokes, counts


def write(f, face_name, kind, text, strokes, counts):
    f.write("word %s %s %d %s %s\n" % (face_name, kind, len(strokes), ",".join(map(str, counts)), text))
    for s in strokes:
        f.write(" ".join("%d %d" % p for p in s) + "\n")


def write_lines(f, face_name, face, letters, rng):
    """Lines of 2 to 4 of the words, every third one in two rows."""
    for i in range(LINES):
        ws = rng.sample(letters, rng.randint(2, 4))
        if i % 3 == 2:
            cut = rng.randint(1, len(ws) - 1)
            rows = [" ".join(ws[:cut]), " ".join(ws[cut:])]
            strokes, counts = layout(face, rows, rng)
            write(f, face_name, "rows", "|".join(rows), strokes, counts)
        else:
            strokes, counts = layout(face, [" ".join(ws)], rng)
            write(f, face_name, "line", " ".join(ws), strokes, counts)


def main():
    out = sys.argv[1]
    rng = random.Random(SEED)
    held, valid = samples(rng)
    for name, ws in (("heldout_words.txt", held), ("validation_words.txt", valid)):
        with open(os.path.join(out, name), "w") as f:
            f.write("# Sample of Debian's wamerican list (see WORDS-NOTICE); made by gen_heldout_words.py.\n")
            f.write("\n".join(ws) + "\n")
    faces = {n: Face(font) for n, font in FACES.items()}
    with open(os.path.join(out, "heldout_words.ink"), "w") as f:
        f.write("# Held-out words and lines of the handwriting engine (synthetic); made by gen_heldout_words.py.\n")
        f.write("# word <face> <word|line|rows> <strokes> <strokes per letter> <text, rows split by |>\n")
        for name, face in faces.items():
            for w in held:
                if name == "script" and not w.isalpha():
                    continue
                strokes, counts = layout(face, [w], rng)
                write(f, name, "word", w, strokes, counts)
            write_lines(f, name, face, [w for w in held if w.isalpha()], rng)


if __name__ == "__main__":
    main()
