"""Held-out ink of the Hangul recogniser (synthetic): every KS X 1001
syllable once and each of the 51 compatibility jamo alone, in a hand of
its own: jamo shapes written as pen moves on a 12-unit grid, their own
composition layout, rounded corners, end hooks, a varying pen speed and
joins of an initial to its vowel (and of a vowel to its final) in one
stroke. The expected code of a syllable is the NFC composition of its
conjoining jamo.

    gen_heldout_hangul.py <out> <seed> [<hands>]
"""

import math
import random
import sys
import unicodedata

# Pen moves: each stroke "x,y dx,dy dx,dy ..." on a 12-unit grid; "o" is a
# loop (cx,cy,rx,ry and its sense).
HAND = {
    'ㄱ': [['1,1 10,0 -1,5 -2,4']],
    'ㄴ': [['2,1 0,9 9,0'], ['2,1 0,8 1,1 8,0']],
    'ㄷ': [['2,2 9,0', '2,2 0,8 9,0'], ['11,2 -9,0 0,8 9,0']],
    'ㄹ': [['2,1 8,0 0,4', '2,5 8,0', '2,5 0,5 9,0'], ['2,1 8,0 0,4 -8,0 0,5 9,0'],
          ['2,1 8,0 0,4', '10,5 -8,0 0,5 9,0']],
    'ㅁ': [['2,2 0,8', '2,2 8,0 0,8', '2,10 8,0'], ['2,2 0,8', '2,2 8,0 0,8 -8,0']],
    'ㅂ': [['2,1 0,10', '10,1 0,10', '2,6 8,0', '2,11 8,0'], ['2,1 0,10 8,0 0,-10', '2,6 8,0']],
    'ㅅ': [['6,1 -2,5 -3,5', '5,5 3,3 3,2'], ['6,1 -2,5 -3,5 4,-4 6,4']],
    'ㅇ': [['o 6,6,4.5,4.5,-1'], ['o 6,6,4.5,4.2,1']],
    'ㅈ': [['2,1 8,0 -4,5 -5,5', '6,6 3,3 2,1'], ['2,1 8,0', '6,1 -2,5 -3,5', '5,6 3,3 3,1']],
    'ㅊ': [['5,0 2,2', '2,3 8,0 -4,4 -5,4', '6,7 3,3 2,1'], ['4,1 4,0', '2,3 8,0 -4,4 -5,4', '6,7 3,3 2,1']],
    'ㅋ': [['1,1 10,0 -1,5 -2,4', '2,6 8,0'], ['1,1 10,0 -1,5 -2,4', '2,5 7,1']],
    'ㅌ': [['2,1 9,0', '2,6 8,0', '2,1 0,9 9,0'], ['2,1 9,0', '10,6 -8,0 0,4 9,0']],
    'ㅍ': [['1,2 10,0', '4,2 0,8', '8,2 0,8', '1,10 10,0'], ['1,2 10,0', '4,2 1,8', '8,2 -1,8', '1,10 10,0']],
    'ㅎ': [['5,0 2,1', '2,3 8,0', 'o 6,8,3,3,-1'], ['6,0 0,2', '1,3 10,0', 'o 6,8,3.5,3,-1']],
}
PAIRS = {'ㄲ': 'ㄱㄱ', 'ㄸ': 'ㄷㄷ', 'ㅃ': 'ㅂㅂ', 'ㅆ': 'ㅅㅅ', 'ㅉ': 'ㅈㅈ', 'ㄳ': 'ㄱㅅ',
         'ㄵ': 'ㄴㅈ', 'ㄶ': 'ㄴㅎ', 'ㄺ': 'ㄹㄱ', 'ㄻ': 'ㄹㅁ', 'ㄼ': 'ㄹㅂ', 'ㄽ': 'ㄹㅅ',
         'ㄾ': 'ㄹㅌ', 'ㄿ': 'ㄹㅍ', 'ㅀ': 'ㄹㅎ', 'ㅄ': 'ㅂㅅ'}
# Vowels on the same grid, each drawn to fill the grid.
VHAND = {
    'ㅏ': ['4,0 0,12', '4,5 6,0'], 'ㅐ': ['2,0 0,12', '2,5 4,0', '9,0 0,12'],
    'ㅑ': ['4,0 0,12', '4,4 6,0', '4,7 6,0'], 'ㅒ': ['2,0 0,12', '2,4 4,0', '2,7 4,0', '9,0 0,12'],
    'ㅓ': ['1,5 7,0', '8,0 0,12'], 'ㅔ': ['0,5 5,0', '5,0 0,12', '10,0 0,12'],
    'ㅕ': ['1,4 7,0', '1,7 7,0', '8,0 0,12'], 'ㅖ': ['0,4 5,0', '0,7 5,0', '5,0 0,12', '10,0 0,12'],
    'ㅗ': ['6,1 0,10', '0,11 12,0'], 'ㅛ': ['4,1 0,10', '8,1 0,10', '0,11 12,0'],
    'ㅜ': ['0,1 12,0', '6,1 0,10'], 'ㅠ': ['0,1 12,0', '4,1 0,10', '8,1 0,10'],
    'ㅡ': ['0,6 12,0'], 'ㅣ': ['6,0 0,12'],
}
COMPOSED = {'ㅘ': 'ㅗㅏ', 'ㅙ': 'ㅗㅐ', 'ㅚ': 'ㅗㅣ', 'ㅝ': 'ㅜㅓ', 'ㅞ': 'ㅜㅔ', 'ㅟ': 'ㅜㅣ', 'ㅢ': 'ㅡㅣ'}
TALL = set('ㅏㅐㅑㅒㅓㅔㅕㅖㅣ')
FLAT = set('ㅗㅛㅜㅠㅡ')
LEAD = 'ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ'
VOWEL = 'ㅏㅐㅑㅒㅓㅔㅕㅖㅗㅘㅙㅚㅛㅜㅝㅞㅟㅠㅡㅢㅣ'
TAIL = ' ㄱㄲㄳㄴㄵㄶㄷㄹㄺㄻㄼㄽㄾㄿㅀㅁㅂㅄㅅㅆㅇㅈㅊㅋㅌㅍㅎ'


def pen(desc):
    """Grid points of one stroke description."""
    if desc.startswith('o '):
        cx, cy, rx, ry, sense = (float(v) for v in desc[2:].split(','))
        return [(cx + rx * math.sin(sense * 2 * math.pi * k / 18 + math.pi),
                 cy - ry * math.cos(2 * math.pi * k / 18 + math.pi) * -1) for k in range(18)]
    parts = desc.split()
    x, y = (float(v) for v in parts[0].split(','))
    pts = [(x, y)]
    for mv in parts[1:]:
        dx, dy = (float(v) for v in mv.split(','))
        x, y = x + dx, y + dy
        pts.append((x, y))
    return pts


def fit(strokes, box):
    """Grid strokes scaled from the 12-unit grid into box."""
    x0, y0, x1, y1 = box
    return [[(x0 + x / 12 * (x1 - x0), y0 + y / 12 * (y1 - y0)) for x, y in s] for s in strokes]


def consonant(c, rng):
    if c in HAND:
        return [pen(d) for d in rng.choice(HAND[c])]
    a, b = PAIRS[c]
    form = rng.randrange(8)
    left = [pen(d) for d in HAND[a][form % len(HAND[a])]]
    right = [pen(d) for d in HAND[b][(form if a == b else rng.randrange(8)) % len(HAND[b])]]
    gap = rng.uniform(0.3, 1.2)
    return fit(left, (0, 0, 6 - gap / 2, 12)) + fit(right, (6 + gap / 2, 0, 12, 12))


def vowel(v, box2=None):
    if v in VHAND:
        return [pen(d) for d in VHAND[v]]
    flat, tall = COMPOSED[v]
    return fit([pen(d) for d in VHAND[flat]], (0, 4, 8, 10)) + fit([pen(d) for d in VHAND[tall]], (6, 0, 12, 12))


def layout(v, has_final, rng):
    """Boxes (initial, vowel, final) in a 100-unit square."""
    r = rng.uniform
    if v in TALL:
        vx = 100 - r(26, 34) * (1.4 if v in 'ㅐㅒㅔㅖ' else 1.0)
        if has_final:
            return (r(2, 6), r(4, 8), vx - r(2, 6), r(44, 52)), (vx, r(0, 3), r(96, 100), r(56, 62)), \
                   (r(8, 16), r(64, 68), r(80, 92), r(94, 100))
        return (r(2, 6), r(18, 26), vx - r(2, 6), r(70, 80)), (vx, r(0, 4), r(96, 100), r(96, 100)), None
    if v in FLAT:
        if has_final:
            return (r(18, 24), r(0, 4), r(74, 82), r(28, 34)), (r(2, 6), r(26, 32), r(94, 98), r(50, 58)), \
                   (r(14, 20), r(62, 66), r(80, 88), r(94, 100))
        return (r(18, 24), r(2, 6), r(74, 82), r(44, 52)), (r(2, 6), r(38, 48), r(94, 98), r(82, 92)), None
    if has_final:
        return (r(4, 8), r(0, 4), r(50, 56), r(26, 32)), (r(2, 6), r(6, 10), r(96, 100), r(58, 62)), \
               (r(12, 18), r(66, 70), r(78, 88), r(94, 100))
    return (r(4, 8), r(2, 6), r(50, 56), r(40, 46)), (r(2, 6), r(6, 12), r(96, 100), r(92, 100)), None


def round_corners(s, rng):
    """Cuts each corner by a small chord, as a quick pen does."""
    if len(s) < 3 or rng.random() < 0.3:
        return s
    out = [s[0]]
    for a, b, c in zip(s, s[1:], s[2:]):
        t = rng.uniform(0.05, 0.2)
        out.append((b[0] + (a[0] - b[0]) * t, b[1] + (a[1] - b[1]) * t))
        out.append((b[0] + (c[0] - b[0]) * t, b[1] + (c[1] - b[1]) * t))
    out.append(s[-1])
    return out


def hook(s, rng):
    """Now and then a short flick at the end of a stroke."""
    if len(s) < 2 or rng.random() > 0.15:
        return s
    (ax, ay), (bx, by) = s[-2], s[-1]
    d = math.hypot(bx - ax, by - ay) or 1
    ang = math.atan2(by - ay, bx - ax) + rng.choice([-1, 1]) * rng.uniform(2.0, 2.6)
    L = rng.uniform(1.5, 3.5)
    return s + [(bx + L * math.cos(ang), by + L * math.sin(ang))]


def digitise(strokes, rng):
    """Integer ink: a random size and place, rotation, lean and a pen speed
    that rises along each stroke; at most 480 points."""
    size = rng.uniform(0.9, 2.0)
    ox, oy = rng.uniform(20, 200), rng.uniform(20, 200)
    lean = rng.uniform(-0.2, 0.1)
    rot = math.radians(rng.uniform(-5, 5))
    squash = rng.uniform(0.85, 1.2)
    gap = rng.uniform(2.0, 5.0)
    while True:
        ink = []
        for s in strokes:
            pts = []
            for x, y in s:
                x, y = (x - 50) * squash + lean * (y - 50), y - 50
                x, y = x * math.cos(rot) - y * math.sin(rot), x * math.sin(rot) + y * math.cos(rot)
                pts.append((ox + x * size, oy + y * size))
            dense = [pts[0]]
            for (ax, ay), (bx, by) in zip(pts, pts[1:]):
                d = math.hypot(bx - ax, by - ay)
                n = max(1, int(d / gap))
                dense += [(ax + (bx - ax) * i / n, ay + (by - ay) * i / n) for i in range(1, n + 1)]
            wob = rng.uniform(0.0, 0.7)
            out = []
            for i, (x, y) in enumerate(dense):
                p = (int(round(x + rng.uniform(-wob, wob))), int(round(y + rng.uniform(-wob, wob))))
                if not out or out[-1] != p:
                    out.append(p)
            ink.append(out)
        if sum(len(s) for s in ink) <= 480:
            # A digitiser's coordinates are never negative.
            mx = min(x for s in ink for x, _ in s)
            my = min(y for s in ink for _, y in s)
            dx, dy = max(0, -mx + int(rng.uniform(0, 20))), max(0, -my + int(rng.uniform(0, 20)))
            return [[(x + dx, y + dy) for x, y in s] for s in ink]
        gap *= 1.3


def shake(strokes, rng, amount):
    return [[(x + rng.uniform(-amount, amount), y + rng.uniform(-amount, amount)) for x, y in s] for s in strokes]


def syllable(ch, rng, join_rate):
    s = ord(ch) - 0xAC00
    L, V, T = LEAD[s // 588], VOWEL[(s % 588) // 28], TAIL[s % 28].strip()
    ib, vb, fb = layout(V, bool(T), rng)
    cho = shake(fit(consonant(L, rng), ib), rng, 1.5)
    jung = shake(fit(vowel(V), vb), rng, 1.0)
    jong = shake(fit(consonant(T, rng), fb), rng, 1.5) if T else []
    cho = [hook(round_corners(x, rng), rng) for x in cho]
    jung = [round_corners(x, rng) for x in jung]
    jong = [hook(round_corners(x, rng), rng) for x in jong]
    # A join carries the pen from the initial's last point to the vowel's
    # first stroke (or from the vowel's last point to the final).
    if rng.random() < join_rate:
        cho = cho[:-1] + [cho[-1] + jung[0]]
        jung = jung[1:]
    elif T and rng.random() < join_rate / 2:
        jong = [jung[-1] + jong[0]] + jong[1:]
        jung = jung[:-1]
    return cho + jung + jong


def main():
    out_path, seed = sys.argv[1], int(sys.argv[2])
    hands = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    rng = random.Random(seed)
    with open(out_path, 'w', encoding='utf-8') as out:
        out.write('# Held-out Hangul ink (synthetic); made by gen_heldout_hangul.py.\n')
        out.write('# char <set> <unicode> <strokes> <face>, then one line of "x y ..." per stroke.\n')
        for _ in range(hands):
            for hi in range(0xB0, 0xC9):
                for lo in range(0xA1, 0xFF):
                    ch = bytes([hi, lo]).decode('euc_kr')
                    s = ord(ch) - 0xAC00
                    conj = chr(0x1100 + s // 588) + chr(0x1161 + (s % 588) // 28) + \
                        (chr(0x11A7 + s % 28) if s % 28 else '')
                    code = ord(unicodedata.normalize('NFC', conj))
                    strokes = syllable(ch, rng, 0.15)
                    write(out, 'hangul', code, digitise(strokes, rng))
            for j in [chr(c) for c in range(0x3131, 0x3164)]:
                box = (rng.uniform(4, 14), rng.uniform(4, 14), rng.uniform(86, 96), rng.uniform(86, 96))
                if j in VHAND or j in COMPOSED:
                    if j in TALL:
                        box = (rng.uniform(28, 36), box[1], rng.uniform(64, 72), box[3])
                    elif j in FLAT:
                        box = (box[0], rng.uniform(26, 34), box[2], rng.uniform(66, 74))
                    strokes = fit(vowel(j), box)
                else:
                    strokes = fit(consonant(j, rng), box)
                write(out, 'jamo', ord(j), digitise(shake(strokes, rng, 1.2), rng))


def write(out, mode, code, ink):
    out.write('char %s %d %d heldout\n' % (mode, code, len(ink)))
    for s in ink:
        out.write(' '.join('%d %d' % p for p in s) + '\n')


if __name__ == '__main__':
    main()
