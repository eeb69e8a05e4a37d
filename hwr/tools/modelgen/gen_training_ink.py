#!/usr/bin/env python3
"""Writes the inks a model set is trained on, as the generator makes them
(same seed, same order), in the ink format of the evaluation tools, for
khwr_marks.

usage: gen_training_ink.py <output ink file> [set name] [samples per code]
"""
import sys

import gen_models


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


def main():
    path = sys.argv[1]
    name = sys.argv[2] if len(sys.argv) > 2 else "Alnum"
    samples = int(sys.argv[3]) if len(sys.argv) > 3 else 400
    codes = [c for n, _, c in gen_models.set_codes() if n == name][0]
    inks, owners, forms = gen_models.training_inks(codes, samples, gen_models.set_rng(name))
    with open(path, "w") as out:
        out.write("# Training ink of the %s model set (synthetic); made by gen_training_ink.py.\n"
                  % name)
        for ink, code, form in zip(inks, owners, forms):
            out.write("char %s %d %d form:%s\n" % (mode_of(code), code, len(ink), form.name))
            for s in ink:
                out.write(" ".join("%d %d" % p for p in s) + "\n")


if __name__ == "__main__":
    main()
