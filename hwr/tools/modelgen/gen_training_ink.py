#!/usr/bin/env python3
"""Writes the inks a model set is trained on, as the generator makes them
(same seed, same order), in the ink format of the evaluation tools, for
khwr_marks. Each ink names the source of its catalogued form (its face):
"main" for the code's print face, "written" for the written-out school and
order forms of the catalogue, "variant" for the other print variants,
"hand" for the joined-script forms and the font name for the traced ones,
so that a mark can be held to gain on more than one face.

usage: gen_training_ink.py <output ink file> [set name] [samples per code]
"""
import sys

import fontstrokes
import gen_models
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


def _traced_font(shape_code, index):
    """The font of a letter's index-th traced form (accented letters take
    their base letter's)."""
    d = shapes._decompose(chr(shape_code)) if shape_code >= 0xC0 else None
    base = ord(d[0]) if d else shape_code
    form = fontstrokes.forms(base)[index]
    return next(f for f in fontstrokes.MODEL_FONTS if form in fontstrokes.forms(base, (f,)))


def face_of(shape_code, form):
    """The face a catalogued form comes from, by its name."""
    name = form.name
    if shape_code < 0:
        return "main"
    if name.startswith(("greek-", "sym-", "cyr-")):
        return "main" if name.count("-") == 1 or name.endswith("-face") else "variant"
    if "-face" in name:
        return "main"
    tail = name.split("-", 1)[1]
    if tail.startswith("script"):
        return "hand"
    if tail.startswith("traced"):
        return _traced_font(shape_code, int(tail[len("traced"):].split("-")[0]) - 1)
    return "written"


def main():
    path = sys.argv[1]
    name = sys.argv[2] if len(sys.argv) > 2 else "Alnum"
    samples = int(sys.argv[3]) if len(sys.argv) > 3 else gen_models.SAMPLES
    codes = [c for n, _, c in gen_models.set_codes() if n == name][0]
    inks, owners, forms = gen_models.training_inks(name, codes, samples)
    shape_of = dict(codes)
    with open(path, "w") as out:
        out.write("# Training ink of the %s model set (synthetic); made by gen_training_ink.py.\n"
                  % name)
        for ink, code, form in zip(inks, owners, forms):
            out.write("char %s %d %d %s\n" % (mode_of(code), code, len(ink),
                                              face_of(shape_of[code], form)))
            for s in ink:
                out.write(" ".join("%d %d" % p for p in s) + "\n")


if __name__ == "__main__":
    main()
