#!/usr/bin/env python3
"""Writes the sentence seeds of khwr_api_fuzz: a written word and two rows
of words under the words, lines, block and symbol attribute lists, taken
from the evaluation's letter ink.

usage: gen_sentence_seeds.py <letter ink file> <corpus folder>
"""
import os
import struct
import sys

LANG_INDEX = {0: 0, 101: 10, 119: 17, 122: 19, 130: 24}


def letters(path):
    chars = {}
    lines = [l for l in open(path) if not l.startswith("#")]
    i = 0
    while i < len(lines):
        head = lines[i].split()
        n = int(head[3])
        strokes = []
        for k in range(n):
            v = list(map(int, lines[i + 1 + k].split()))
            strokes.append(list(zip(v[0::2], v[1::2])))
        chars.setdefault(int(head[2]), []).append(strokes)
        i += 1 + n
    return chars


def ink(chars, rows):
    """Strokes of the rows of text, each letter written apart."""
    out = []
    y0 = 0
    for row in rows:
        x = 0
        for ch in row:
            if ch == " ":
                x += 110
                continue
            s = chars[ord(ch)][0]
            minx = min(p[0] for st in s for p in st)
            maxx = max(p[0] for st in s for p in st)
            for st in s:
                out.append([(px - minx + x, py + y0) for px, py in st])
            x += maxx - minx + 14
        y0 += 160
    return out


def seed(modes, strokes, cands=5):
    b = bytearray([3, cands, len(modes)])
    for lang, bits in modes:
        b += bytes([LANG_INDEX[lang]]) + struct.pack("<I", bits)
    b += bytes([0, 0, 0]) + bytes(128)
    for st in strokes:
        for x, y in st[::2]:
            b += bytes([0]) + struct.pack("<hh", x, y)
        b += bytes([3])
    return bytes(b + bytes([5]))


def main():
    chars = letters(sys.argv[1])
    folder = sys.argv[2]
    word = ink(chars, ["sun"])
    rows = ink(chars, ["to be", "or not"])
    seeds = {
        "sentence_words": seed([(0, 0xC), (101, 0x10)], word),
        "sentence_lines": seed([(0, 0x8), (101, 0x30)], rows),
        "sentence_block": seed([(0, 0x8), (122, 0)], word),
        "sentence_symbols": seed([(119, 0), (130, 0)], ink(chars, ["1+2"])),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
