#!/usr/bin/env python3
"""Draws the traced font forms of fontstrokes.json into PNG grids for
checking by eye: one row per letter, one column per font, strokes
coloured by writing order with numbered pen-down dots (as
preview_handforms.py). Needs PIL (Debian python3-pil).

usage: preview_fontstrokes.py <output prefix> [letters]
"""
import sys

from PIL import Image, ImageDraw

import fontstrokes
from preview_handforms import CELL, ROWS, draw


def sheet(letters, names, path):
    img = Image.new("RGB", (len(names) * CELL, len(letters) * CELL), "white")
    d = ImageDraw.Draw(img)
    for r, ch in enumerate(letters):
        oy = r * CELL
        for c, name in enumerate(names):
            form = fontstrokes.forms(ord(ch), fonts=(name,))
            ox = c * CELL
            if form:
                draw(d, form[0], ox, oy)
                d.text((ox + 4, oy + 2), "%s %s: %d" % (ch, name, len(form[0])), fill=(0, 0, 0))
            else:
                d.text((ox + 4, oy + 2), "%s %s: -" % (ch, name), fill=(160, 0, 0))
        d.line([(0, oy + CELL - 1), (len(names) * CELL, oy + CELL - 1)], fill=(120, 120, 120))
    img.save(path)


def main():
    prefix = sys.argv[1]
    letters = sys.argv[2] if len(sys.argv) > 2 else fontstrokes.LETTERS
    names = [f[0] for f in fontstrokes.FONTS]
    for n in range(0, len(letters), ROWS):
        path = "%s-%d.png" % (prefix, n // ROWS + 1)
        sheet(letters[n:n + ROWS], names, path)
        print(path)


if __name__ == "__main__":
    main()
