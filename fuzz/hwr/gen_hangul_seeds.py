"""Seeds of khwr_api_fuzz for the Hangul recognisers: syllables and lone
jamo of the test fixtures, written through the interface with each Hangul,
lone-jamo and mixed attribute list.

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


def seed(strokes, selector):
    # head: one character through the engine's recogniser with a Hangul list
    b = bytes([4, 5, 0, selector, 0, 0, 0]) + bytes(128)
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


if __name__ == '__main__':
    main()
