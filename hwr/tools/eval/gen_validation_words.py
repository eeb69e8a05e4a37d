#!/usr/bin/env python3
"""Writes validation words and lines of the handwriting engine: the
validation sample of validation_words.txt laid out as the held-out words
are (gen_heldout_words.py: one frame per word, each letter written
separately on one base line, gaps from a slight overlap to wide, lines of
2 to 4 words, a third of them in two rows), but from the templates' own
sources (the training faces, hand-written strokes and variant forms of
modelgen/shapes.py) under a seed of its own. Settings of the word and line
recognisers are chosen on this ink, never on the held-out one.

usage: gen_validation_words.py <output ink file>
"""
import os
import random
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "modelgen"))
sys.path.insert(0, here)
import shapes  # noqa: E402
from gen_heldout_words import layout, write, write_lines  # noqa: E402

SEED = 52231
MARGIN = 2.0  # side bearing of a training shape, in Hershey units


class TrainingFace:
    """The training shapes of each letter, one form drawn per use."""

    def __init__(self, rng):
        self.rng = rng
        self.forms = {}

    def _forms(self, ch):
        if ch not in self.forms:
            code = ord(ch)
            self.forms[ch] = [f for f in [shapes.shape(code)] + shapes.variants(code) if f]
        return self.forms[ch]

    def letter(self, ch):
        strokes = [s for s in self.rng.choice(self._forms(ch)) if s]
        x0, _, x1, _ = shapes.bbox(strokes)
        return strokes, (x0 - MARGIN, x1 + MARGIN)


def main():
    path = sys.argv[1]
    rng = random.Random(SEED)
    with open(os.path.join(here, "validation_words.txt")) as f:
        words = [w.strip() for w in f if w.strip() and not w.startswith("#")]
    face = TrainingFace(rng)
    with open(path, "w") as f:
        f.write("# Validation words and lines of the handwriting engine (synthetic, training faces); "
                "made by gen_validation_words.py.\n")
        f.write("# word <face> <word|line|rows> <strokes> <strokes per letter> <text, rows split by |>\n")
        for w in words:
            strokes, counts = layout(face, [w], rng)
            write(f, "training", "word", w, strokes, counts)
        write_lines(f, "training", face, [w for w in words if w.isalpha()], rng)

if __name__ == "__main__":
    main()
