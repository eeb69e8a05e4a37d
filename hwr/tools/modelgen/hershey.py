"""Reads single-line glyphs of the Hershey fonts (.jhf) as polylines."""
import os

FONT_DIR = "/usr/share/hershey-fonts"


def parse_glyph(line):
    """Strokes of one glyph line: lists of (x, y), y downwards."""
    count = int(line[5:8])
    body = line[8:]
    pairs = [body[i:i + 2] for i in range(0, 2 * count, 2)]
    strokes, cur = [], []
    for p in pairs[1:]:  # the first pair holds the margins
        if p == " R":
            if cur:
                strokes.append(cur)
            cur = []
            continue
        cur.append((ord(p[0]) - ord("R"), ord(p[1]) - ord("R")))
    if cur:
        strokes.append(cur)
    return [s for s in strokes if len(s) >= 1]


def glyph_lines(name):
    """The glyph lines of a font, in font order."""
    path = os.path.join(FONT_DIR, name + ".jhf")
    lines = []
    with open(path, encoding="latin-1") as f:
        buf = ""
        for raw in f:
            raw = raw.rstrip("\n")
            if buf and len(buf) >= 8:
                need = 8 + 2 * int(buf[5:8])
                if len(buf) < need:
                    buf += raw
                    continue
                lines.append(buf)
                buf = raw
            else:
                buf += raw
        if buf:
            lines.append(buf)
    return lines


def load_font(name):
    """Glyphs of a font keyed by the ASCII character of their position."""
    return {chr(32 + i): parse_glyph(l) for i, l in enumerate(glyph_lines(name))}


def margins(name):
    """The left and right margins of every glyph, in glyph coordinates."""
    return {chr(32 + i): (ord(l[8]) - ord("R"), ord(l[9]) - ord("R"))
            for i, l in enumerate(glyph_lines(name))}
