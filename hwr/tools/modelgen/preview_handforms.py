#!/usr/bin/env python3
"""Draws the hand forms of handforms.py into PNG grids for checking by eye:
one row per letter, its print shape first (grey), then each hand form.
Strokes are coloured by writing order; a dot marks where the pen goes
down, a short bar where it lifts. Needs PIL (Debian python3-pil).

usage: preview_handforms.py <output prefix> [letters]

Writes <prefix>-1.png, <prefix>-2.png, ... with up to 13 letters each.
"""
import sys

from PIL import Image, ImageDraw

import handforms
import shapes

CELL = 150
SCALE = 4.2
COLOURS = [(200, 30, 30), (30, 110, 220), (20, 150, 60), (200, 120, 0), (150, 40, 170),
           (0, 150, 150)]
ROWS = 13


def draw(d, strokes, ox, oy, grey=False):
    def at(p):
        return (ox + CELL / 2 + p[0] * SCALE, oy + 16 + (p[1] + 14) * SCALE)

    # Guide lines: ascender top, x-height, baseline, descender.
    for y, c in ((-12, 225), (-5, 200), (9, 150), (16, 225)):
        d.line([at((-11, y)), at((11, y))], fill=(c, c, c))
    for i, s in enumerate(strokes):
        col = (150, 150, 150) if grey else COLOURS[i % len(COLOURS)]
        pts = [at(p) for p in s]
        if len(pts) > 1:
            d.line(pts, fill=col, width=2)
        x, y = pts[0]
        d.ellipse([x - 4, y - 4, x + 4, y + 4], fill=col)
        d.text((x + 5, y - 12), str(i + 1), fill=col)
        if len(pts) > 1:
            (x0, y0), (x1, y1) = pts[-2], pts[-1]
            dx, dy = x1 - x0, y1 - y0
            n = max((dx * dx + dy * dy) ** 0.5, 1e-6)
            d.line([(x1 - dy / n * 4, y1 + dx / n * 4), (x1 + dy / n * 4, y1 - dx / n * 4)],
                   fill=col, width=2)


def sheet(letters, path):
    cols = 1 + max(len(handforms.forms(ord(ch))) for ch in letters)
    img = Image.new("RGB", (cols * CELL, len(letters) * CELL), "white")
    d = ImageDraw.Draw(img)
    for r, ch in enumerate(letters):
        oy = r * CELL
        draw(d, shapes.shape(ord(ch)), 0, oy, grey=True)
        d.text((4, oy + 2), ch + " print", fill=(0, 0, 0))
        for c, form in enumerate(handforms.forms(ord(ch))):
            ox = (c + 1) * CELL
            draw(d, form, ox, oy)
            d.text((ox + 4, oy + 2), "%s %d: %d strokes" % (ch, c + 1, len(form)),
                   fill=(0, 0, 0))
        d.line([(0, oy + CELL - 1), (cols * CELL, oy + CELL - 1)], fill=(120, 120, 120))
    img.save(path)


def main():
    prefix = sys.argv[1]
    letters = sys.argv[2] if len(sys.argv) > 2 else \
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
    letters = [ch for ch in letters if handforms.forms(ord(ch))]
    for n in range(0, len(letters), ROWS):
        path = "%s-%d.png" % (prefix, n // ROWS + 1)
        sheet(letters[n:n + ROWS], path)
        print(path)


if __name__ == "__main__":
    main()
