"""Training ink of the jamo models: every KS X 1001 syllable in several
hands (each a seeded draw of the variation over the authored forms), and
every jamo alone; at set rates an initial is written on into its vowel, or
a vowel into its final, in one stroke. Writes "syl <unicode> <strokes>
<initial strokes> <vowel strokes> <final strokes> <initial info> <vowel
info> <final info> <initial joined> <final joined>" (the part stroke counts
as drawn before any join), then one line of "x y ..." per stroke.

    gen_jamo_ink.py [--validation] <out> <hands per syllable> <seed>

With --validation the ink is written in the evaluation's form ("char
hangul|jamo <unicode> <strokes> training-<seed>"), for choosing settings
on the training side (and as the Hangul ink of the confusion marks, each
seed a face of its own).
"""

import random
import sys

from jamo_strokes import CONSONANTS, VOWELS, consonant_forms, vowel_info, vowel_parts
from jamo_variation import ink_of, jitter_box, wander
from syllable_layout import boxes, consonant_strokes, LONE_CONSONANT, lone_vowel_box, vowel_strokes

INITIALS = 'ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ'
FINALS = ' ㄱㄲㄳㄴㄵㄶㄷㄹㄺㄻㄼㄽㄾㄿㅀㅁㅂㅄㅅㅆㅇㅈㅊㅋㅌㅍㅎ'


def ksx1001_syllables():
    out = []
    for hi in range(0xB0, 0xC9):
        for lo in range(0xA1, 0xFF):
            out.append(bytes([hi, lo]).decode('euc_kr'))
    return out


def jamo_of(syllable):
    s = ord(syllable) - 0xAC00
    return INITIALS[s // 588], VOWELS[(s % 588) // 28], FINALS[s % 28].strip()


def syllable_strokes(cho, jung, jong, rng):
    ib, vboxes, fb = boxes(jung, bool(jong))
    cform, cinfo = rng.choice(consonant_forms(cho))
    parts = [consonant_strokes(cform, jitter_box(ib, rng))]
    parts.append(vowel_strokes(jung, [jitter_box(b, rng, 1.5, 0.06) for b in vboxes]))
    finfo = 0
    if jong:
        fform, finfo = rng.choice(consonant_forms(jong))
        parts.append(consonant_strokes(fform, jitter_box(fb, rng)))
    else:
        parts.append([])
    parts = [wander(p, rng) for p in parts]
    return parts, (cinfo, vowel_info(jung), finfo)


JOIN_INITIAL, JOIN_FINAL = 0.15, 0.08


def join(parts, rng):
    """An initial written on into its vowel, or a vowel into its final, in
    one stroke at set rates: the strokes as written and the two flags."""
    cho, jung, jong = parts
    joins = [rng.random() < JOIN_INITIAL, bool(jong) and rng.random() < JOIN_FINAL]
    strokes = [list(s) for s in cho + jung + jong]
    if joins[1]:
        at = len(cho) + len(jung) - 1
        strokes[at:at + 2] = [strokes[at] + strokes[at + 1]]
    if joins[0]:
        at = len(cho) - 1
        strokes[at:at + 2] = [strokes[at] + strokes[at + 1]]
    return strokes, joins


def write(out, ch, parts, infos, rng, may_join=False):
    strokes, joins = [s for p in parts for s in p], (False, False)
    if may_join:
        strokes, joins = join(parts, rng)
    ink = ink_of(strokes, rng)
    if CHAR_FORM:
        mode = 'hangul' if 0xAC00 <= ord(ch) <= 0xD7A3 else 'jamo'
        out.write('char %s %d %d training-%d\n' % (mode, ord(ch), len(ink), SEED))
    else:
        out.write('syl %d %d %d %d %d %d %d %d %d %d\n' % (
            (ord(ch), len(ink)) + tuple(len(p) for p in parts) + tuple(infos) + tuple(int(j) for j in joins)))
    for s in ink:
        out.write(' '.join('%d %d' % p for p in s) + '\n')


CHAR_FORM = False
SEED = 0


def main():
    global CHAR_FORM, SEED
    args = sys.argv[1:]
    if args and args[0] == '--validation':
        CHAR_FORM = True
        args = args[1:]
    path, hands, seed = args[0], int(args[1]), int(args[2])
    SEED = seed
    rng = random.Random(seed)
    with open(path, 'w', encoding='utf-8') as out:
        for _ in range(hands):
            for ch in ksx1001_syllables():
                cho, jung, jong = jamo_of(ch)
                parts, infos = syllable_strokes(cho, jung, jong, rng)
                write(out, ch, parts, infos, rng, True)
        for _ in range(hands * 12):
            for c in CONSONANTS:
                form, info = rng.choice(consonant_forms(c))
                part = wander(consonant_strokes(form, jitter_box(LONE_CONSONANT, rng, 4, 0.15)), rng)
                write(out, c, [part, [], []], (info, 0, 0), rng)
            for v in VOWELS:
                b = jitter_box(lone_vowel_box(v), rng, 4, 0.12)
                part = wander(vowel_strokes(v, [b] if len(vowel_parts(v)) == 1 else [b]), rng)
                write(out, v, [[], part, []], (0, vowel_info(v), 0), rng)


if __name__ == '__main__':
    main()
