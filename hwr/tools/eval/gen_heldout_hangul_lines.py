#!/usr/bin/env python3
"""Held-out Hangul lines (synthetic): lines of 2 or 3 Hangul words of 2 to 5
syllables each, and mixed lines of Hangul words and held-out Latin words.

The Hangul words are a seeded sample of Debian's hunspell-ko dictionary
(see HANGUL-WORDS-NOTICE): its stems in NFC, Hangul syllables of KS X 1001
only. Each syllable is written in the held-out hand of
gen_heldout_hangul.py (its own jamo shapes, layout and joins); a line has
one frame (size, lean, a slight rise), syllables follow with gaps from a
slight overlap to a fifth of their size and a little variation each, words
with a gap of one to one and a half syllables. The Latin words of the mixed lines are the held-out words
of gen_heldout_words.py (heldout_words.txt), written in its held-out faces
at the line's height.

Needs hunspell-ko and hershey-fonts-data.
usage: gen_heldout_hangul_lines.py <output ink> [<seed>]
"""
import math
import os
import random
import re
import sys
import unicodedata

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "modelgen"))
import gen_heldout_hangul as hand  # noqa: E402
import gen_heldout_words as latin  # noqa: E402

DICT = "/usr/share/hunspell/ko.dic"
HANGUL_LINES = 60
MIXED_LINES = 40
MAX_STROKES = 99
MAX_POINTS = 2500


def ksx1001(word):
    try:
        word.encode("euc_kr")
    except UnicodeEncodeError:
        return False
    return True


def hangul_words():
    words = set()
    with open(DICT, encoding="utf-8") as f:
        next(f)
        for line in f:
            w = unicodedata.normalize("NFC", line.split("/")[0].strip())
            if 2 <= len(w) <= 5 and all(0xAC00 <= ord(c) <= 0xD7A3 for c in w) and ksx1001(w):
                words.add(w)
    return sorted(words)


def latin_words():
    path = os.path.join(here, "heldout_words.txt")
    return [w.strip() for w in open(path, encoding="utf-8")
            if not w.startswith("#") and re.fullmatch(r"[A-Za-z]{2,8}", w.strip())]


def place(strokes, size, ox, oy, lean, rise, rng):
    """Unit-square strokes (0..100) scaled to size and moved to (ox, oy)."""
    k = size / 100 * rng.uniform(0.94, 1.06)
    dy = rng.uniform(-0.05, 0.05) * size
    out = []
    for s in strokes:
        out.append([(ox + k * x + lean * k * (50 - y), oy + dy + k * y + rise * (ox + k * x))
                     for x, y in s])
    return out


def digitise(strokes, rng):
    """Integer points at a pen speed, with a little tremor."""
    gap = rng.uniform(2.0, 3.5)
    ink = []
    for s in strokes:
        dense = [s[0]]
        for (ax, ay), (bx, by) in zip(s, s[1:]):
            n = max(1, int(math.hypot(bx - ax, by - ay) / gap))
            dense += [(ax + (bx - ax) * i / n, ay + (by - ay) * i / n) for i in range(1, n + 1)]
        wob = rng.uniform(0.0, 0.6)
        out = []
        for x, y in dense:
            p = (int(round(x + rng.uniform(-wob, wob))), int(round(y + rng.uniform(-wob, wob))))
            if not out or out[-1] != p:
                out.append(p)
        ink.append(out)
    return ink


def latin_strokes(face, word, size, x, top, rng):
    """A Latin word at the line's cap height, its left edge at x."""
    strokes, _ = latin.layout(face, [word], rng)
    left = min(px for s in strokes for px, _ in s)
    scale = size / (latin.CAP * 3.1)
    return [[(x + (px - left) * scale, top + (py - 40) * scale) for px, py in s] for s in strokes]


def line(words, faces, rng):
    """Strokes of one line of words and each word's stroke count; Latin
    words are those in ASCII."""
    size = rng.uniform(50, 80)
    lean = rng.uniform(-0.15, 0.1)
    rise = rng.uniform(-0.03, 0.03)
    x, top = 20.0, 40.0
    strokes, counts = [], []
    for wi, w in enumerate(words):
        if wi > 0:
            x += size * rng.uniform(1.0, 1.6)
        first = len(strokes)
        if w.isascii():
            ws = latin_strokes(rng.choice(faces), w, size, x, top, rng)
            strokes += ws
            x = max(px for s in ws for px, _ in s)
        else:
            for ch in w:
                syl = place(hand.syllable(ch, rng, 0.15), size, x, top, lean, rise, rng)
                strokes += syl
                x = max(px for s in syl for px, _ in s) + size * rng.uniform(-0.03, 0.2)
        counts.append(len(strokes) - first)
    return digitise(strokes, rng), counts


def main():
    out_path = sys.argv[1]
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 6113)
    korean = hangul_words()
    english = latin_words()
    faces = [latin.Face(font) for font in latin.FACES.values()]
    with open(out_path, "w", encoding="utf-8") as out:
        out.write("# Held-out Hangul and mixed lines (synthetic); made by gen_heldout_hangul_lines.py\n")
        out.write("# from a sample of Debian's hunspell-ko (see HANGUL-WORDS-NOTICE).\n")
        out.write("# line <hangul|mixed> <strokes> <strokes per word> <text>, then one line of\n")
        out.write("# \"x y ...\" per stroke.\n")
        for kind, count in (("hangul", HANGUL_LINES), ("mixed", MIXED_LINES)):
            made = 0
            while made < count:
                n = rng.randint(2, 3)
                if kind == "hangul":
                    words = rng.sample(korean, n)
                else:
                    nl = rng.randint(1, n - 1)
                    words = rng.sample(korean, n - nl) + rng.sample(english, nl)
                    rng.shuffle(words)
                ink, counts = line(words, faces, rng)
                if len(ink) > MAX_STROKES or sum(len(s) for s in ink) > MAX_POINTS:
                    continue
                if min(y for s in ink for _, y in s) < 0 or min(x for s in ink for x, _ in s) < 0:
                    continue
                out.write("line %s %d %s %s\n" % (kind, len(ink), ",".join(map(str, counts)),
                                                 " ".join(words)))
                for s in ink:
                    out.write(" ".join("%d %d" % p for p in s) + "\n")
                made += 1


if __name__ == "__main__":
    main()
