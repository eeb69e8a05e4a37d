#!/usr/bin/env python3
"""Writes the confusion marks that khwr_marks chose into the generated model
sets: the low 7 bits of each template's information become its marks (0
when it has none); the 0x80 flag, the Gesture set and every other byte stay.

usage: apply_marks.py <marks file> <models dir>
"""
import re
import sys

SETS = {"Alnum": False, "LatinExA": True, "Greek": True, "Cyrillic": True}


def read_set(path):
    text = open(path).read()
    i = text.index("Model[")
    j = text.index("{", i)
    k = text.index("};", j)
    data = bytearray(int(b, 16) for b in re.findall(r"0x([0-9a-f]{2})", text[j:k]))
    bases = [int(v) for v in re.search(r"Modelbase\[kModelGroups\] = \{([^}]*)\}", text)
             .group(1).split(",")]
    return text, j, k, data, bases


def apply(data, bases, wide, marks):
    for strokes in range(1, 7):
        at = bases[strokes - 1] * 2
        if at + 2 > len(data):
            continue
        count = data[at] | data[at + 1] << 8
        at += 2
        seen = {}
        for _ in range(count):
            code = (data[at + 2] | data[at + 3] << 8) if wide else data[at + 2]
            info = at + (4 if wide else 3)
            variant = seen.get(code, 0)
            seen[code] = variant + 1
            data[info] = (data[info] & 0x80) | marks.get((strokes, code, variant), 0)
            at += 6 if wide else 4
            for _ in range(strokes):
                at += 4 + (data[at] | data[at + 1] << 8)


def main():
    marks = {}
    for line in open(sys.argv[1]):
        w = line.split()
        if w and w[0] == "mark":
            marks.setdefault(w[1], {})[(int(w[2]), int(w[3]), int(w[4]))] = int(w[5]) & 0x7F
    for name, wide in SETS.items():
        path = "%s/model_%s.cpp" % (sys.argv[2], name.lower())
        text, j, k, data, bases = read_set(path)
        apply(data, bases, wide, marks.get(name, {}))
        rows = ",\n".join("    " + ", ".join("0x%02x" % b for b in data[i:i + 16])
                          for i in range(0, len(data), 16))
        open(path, "w").write(text[:j] + "{\n" + rows + ",\n" + text[k:])


if __name__ == "__main__":
    main()
