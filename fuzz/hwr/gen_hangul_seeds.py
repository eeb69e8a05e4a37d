"""Seeds of khwr_api_fuzz for the Hangul recognisers: syllables and lone
jamo of the test fixtures, written through the interface with each Hangul,
lone-jamo and mixed attribute list, a line of them in sentence mode, and
marks spread over the whole coordinate range on many rows, recognised
three times as a mixed line (the separators' widest projections).

    gen_hangul_seeds.py <corpus folder>
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, '..', '..', 'hwr', 'tests', 'data')


def inks(name):
    out, lines = [], open(os.path.join(DATA, name), encoding='utf-8').read().split('\n')
    i = 0
    while i < len(lines):
        if lines[i].startswith('char'):
            n = int(lines[i].split()[3])
            strokes = [[int(v) for v in l.split()] for l in lines[i + 1:i + 1 + n]]
            out.append([list(zip(s[0::2], s[1::2])) for s in strokes])
            i += 1 + n
        else:
            i += 1
    return out


def seed(strokes, selector, head=4):
    # head 4: one character through the engine's recogniser with a Hangul
    # list; 7: a sentence through the engine's sentence routes
    b = bytes([head, 5, 0, selector, 0, 0, 0]) + bytes(128)
    for s in strokes:
        for x, y in s:
            b += bytes([0]) + struct.pack('<hh', x, y)
        b += bytes([3])
    return b + bytes([5])


def main():
    folder = sys.argv[1]
    chosen = inks('hangul_syllables.ink')[:3] + inks('hangul_jamo.ink')[:3]
    for k, strokes in enumerate(chosen):
        for selector in (0, 2, 5, 6):
            with open(os.path.join(folder, 'hangul_%d_%d' % (k, selector)), 'wb') as f:
                f.write(seed(strokes, selector))
    # Lines: the first syllables side by side, a wide gap before the last.
    line, x = [], 0
    for k, strokes in enumerate(inks('hangul_syllables.ink')[:3]):
        left = min(px for s in strokes for px, _ in s)
        top = min(py for s in strokes for _, py in s)
        right = max(px for s in strokes for px, _ in s)
        x += 90 if k == 2 else 10
        line += [[(px - left + x, py - top + 20) for px, py in s] for s in strokes]
        x += right - left
    for selector in (9, 10, 11, 12):
        with open(os.path.join(folder, 'hangul_line_%d' % selector), 'wb') as f:
            f.write(seed(line, selector, 7))
    marks = [[(x0, y0), (x0 + 30, y0 + 40), (x0 + 5, y0 + 80)]
             for y0 in range(100, 30000, 1500) for x0 in (100, 32600)]
    with open(os.path.join(folder, 'hangul_wide_marks'), 'wb') as f:
        f.write(seed(marks, 11, 7) + bytes([5, 5]))


if __name__ == '__main__':
    main()
