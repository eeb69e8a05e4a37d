#!/usr/bin/env python3
"""Writes an ink file of a written word or line for khwr_ink: the letters
of the text taken from a letter ink file (the evaluation's, "char" records),
each written apart on one base line, 15 units between letters and 120
between words; the header asks for words of small and capital letters.

usage: gen_word_ink.py <letter ink file> <text> <output ink file>
"""
import sys


def main():
    src, text, out = sys.argv[1], sys.argv[2], sys.argv[3]
    chars = {}
    lines = [l for l in open(src) if not l.startswith("#")]
    i = 0
    while i < len(lines):
        head = lines[i].split()
        n = int(head[3])
        strokes = [list(map(int, lines[i + 1 + k].split())) for k in range(n)]
        chars.setdefault(int(head[2]), []).append(strokes)
        i += 1 + n
    x = 0
    with open(out, "w") as o:
        o.write('# "%s" written letter by letter (gen_word_ink.py from the evaluation letters).\n' % text)
        o.write("mode 1 5 0:0xC 101:0x10\n")
        for ch in text:
            if ch == " ":
                x += 120
                continue
            s = chars[ord(ch)][1]
            xs = [p for st in s for p in st[0::2]]
            minx, maxx = min(xs), max(xs)
            for st in s:
                for k in range(0, len(st), 2):
                    o.write("%d %d\n" % (st[k] - minx + x, st[k + 1]))
                o.write("-1 0\n")
            x += maxx - minx + 15


if __name__ == "__main__":
    main()
