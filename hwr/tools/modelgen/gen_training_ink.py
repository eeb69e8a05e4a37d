#!/usr/bin/env python3
"""Writes the inks a model set is trained on, as the generator makes them
(same seed, same order), in the ink format of the evaluation tools, for
khwr_marks. Each ink names the source of its form (its face): "main" for
the code's own shape, "variant" for the common other forms, "hand" for the
hand-drawn forms and the font name for the traced ones, so that a mark can
be held to gain on every face.

usage: gen_training_ink.py <output ink file> [set name] [samples per code]
"""
import sys

import fontstrokes
import gen_models
import handforms
import shapes


def mode_of(code):
    if 0x100 <= code <= 0x17F:
        return "latin"
    if 0x370 <= code <= 0x3FF:
        return "greek"
    if 0x400 <= code <= 0x4FF:
        return "cyrillic"
    if ord("0") <= code <= ord("9"):
        return "digits"
    if code < 128:
        return "letters" if chr(code).isalpha() else "symbols"
    return "letters" if 0xC0 <= code <= 0xFF and code not in (0xD7, 0xF7) else "symbols"


def faces_of(shape_code):
    """The face of each form of a code, in the order of its forms."""
    if shape_code < 0:
        return ["main"]
    names = ["main"] + ["variant"] * len(shapes.variants(shape_code))
    if chr(shape_code).isascii() and chr(shape_code).isalpha():
        by_font = {f: fontstrokes.forms(shape_code, (f,)) for f in fontstrokes.MODEL_FONTS}
        traced = [next(f for f, fs in by_font.items() if form in fs)
                  for form in fontstrokes.forms(shape_code)]
        hand = len(handforms.forms(shape_code))
        start = len(names) - len(traced) - hand
        names[start:] = ["hand"] * hand + traced
    return names


def sample_faces(codes, samples):
    """The face of every training ink, by the generator's choice of form
    (the main shape for even samples, the variants in turn for odd ones)."""
    out = []
    for _, shape_code in codes:
        names = faces_of(shape_code)
        for n in range(samples):
            out.append(names[0] if n % 2 == 0 or len(names) == 1
                       else names[1 + (n // 2) % (len(names) - 1)])
    return out


def main():
    path = sys.argv[1]
    name = sys.argv[2] if len(sys.argv) > 2 else "Alnum"
    samples = int(sys.argv[3]) if len(sys.argv) > 3 else 400
    codes = [c for n, _, c in gen_models.set_codes() if n == name][0]
    inks, owners = gen_models.training_inks(codes, samples, gen_models.set_rng(name))
    faces = sample_faces(codes, samples)
    with open(path, "w") as out:
        out.write("# Training ink of the %s model set (synthetic); made by gen_training_ink.py.\n"
                  % name)
        for ink, code, face in zip(inks, owners, faces):
            out.write("char %s %d %d %s\n" % (mode_of(code), code, len(ink), face))
            for s in ink:
                out.write(" ".join("%d %d" % p for p in s) + "\n")


if __name__ == "__main__":
    main()
