"""Layout model of a Hangul syllable in the 72 x 72 character frame.

The standard arrangements: an initial left of a vertical vowel, above a
horizontal vowel, or in the upper left corner of a composite vowel, whose
horizontal part lies under the initial and whose vertical part stands at
the right; a final, when there is one, fills the bottom. A lone jamo fills
the frame. Boxes are (x0, y0, x1, y1).
"""

from jamo_strokes import (COMPOSITE, consonant_forms, place, SIMPLE_VOWELS, vowel_type)

# {width, height} of each vowel without and with a final, in frame units.
VOWEL_SIZE = {
    'ㅏ': (23, 69, 20, 37), 'ㅐ': (23, 69, 20, 38), 'ㅑ': (26, 69, 24, 40), 'ㅒ': (28, 70, 24, 43),
    'ㅓ': (32, 68, 29, 37), 'ㅔ': (38, 69, 36, 38), 'ㅕ': (33, 68, 30, 38), 'ㅖ': (40, 69, 40, 39),
    'ㅗ': (66, 33, 64, 20), 'ㅘ': (66, 68, 66, 41), 'ㅙ': (66, 67, 64, 42), 'ㅚ': (65, 68, 60, 43),
    'ㅛ': (66, 35, 66, 24), 'ㅜ': (69, 37, 65, 20), 'ㅝ': (69, 63, 61, 43), 'ㅞ': (70, 64, 66, 43),
    'ㅟ': (69, 67, 62, 46), 'ㅠ': (69, 39, 65, 23), 'ㅡ': (68, 9, 66, 9), 'ㅢ': (68, 68, 62, 43),
    'ㅣ': (6, 69, 5, 37),
}


def boxes(vowel, final):
    """Boxes of the initial, the vowel parts and the final (None without)."""
    t = vowel_type(vowel)
    w, h = VOWEL_SIZE[vowel][2:] if final else VOWEL_SIZE[vowel][:2]
    F = 70
    fin = None
    if t == 0:
        w = max(w, 10)
        top = 1 if final else (72 - h) / 2
        vb = (F - w, top, F, top + h)
        iw = F - w - 6
        if final:
            ib = (3, 4, 3 + iw, top + h - 4)
            fin = (9, top + h + 4, 64, 70)
        else:
            ib = (3, 14, 3 + iw, 58)
        return ib, [vb], fin
    if t == 1:
        bottom = 46 if final else 70
        x0 = (72 - w) / 2
        vb = (x0, bottom - h, x0 + w, bottom)
        split = bottom - h + (0.1 * h if vowel in 'ㅜㅠ' else 0.5 * h if vowel == 'ㅡ' else 0)
        ib = (16, 2, 56, split - 3 if vowel not in 'ㅗㅛ' else split - 1)
        if final:
            fin = (12, 50, 60, 70)
        return ib, [vb], fin
    hpart, vpart = COMPOSITE[vowel]
    bottom = 1 + h
    vw = max(VOWEL_SIZE[vpart][0] * 0.8, 10)
    vb = (F - vw, 1, F, bottom)
    hx1 = F - vw + (0.3 * vw if vpart in 'ㅓㅔ' else 0.25 * vw)
    if hpart == 'ㅗ':
        hb = (2, 0.42 * h, hx1, 0.75 * h)
        ib = (6, 3, F - vw - 6, 0.42 * h - 1)
    else:
        hb = (2, 0.5 * h, hx1, 0.85 * h)
        ib = (6, 3, F - vw - 6, 0.5 * h - 3)
    if final:
        fin = (10, bottom + 4, 62, 70)
    return ib, [hb, vb], fin


LONE_CONSONANT = (8, 8, 64, 64)


def lone_vowel_box(vowel):
    w, h = VOWEL_SIZE[vowel][:2]
    w, h = max(w * 1.6, 14), max(h * 1.0, 14)
    s = min(60 / w, 60 / h, 1.0)
    w, h = w * s if s < 1 else w, h * s if s < 1 else h
    return ((72 - w) / 2, (72 - h) / 2, (72 + w) / 2, (72 + h) / 2)


def vowel_strokes(vowel, vboxes):
    """Strokes of a vowel laid into its part boxes."""
    if len(vboxes) == 1 and vowel in SIMPLE_VOWELS:
        return place(SIMPLE_VOWELS[vowel], vboxes[0])
    if len(vboxes) == 1:
        # A lone composite vowel: its parts in the standard proportions.
        x0, y0, x1, y1 = vboxes[0]
        hpart, vpart = COMPOSITE[vowel]
        hb = (x0, y0 + 0.45 * (y1 - y0), x0 + 0.75 * (x1 - x0), y0 + 0.8 * (y1 - y0))
        vb = (x0 + 0.65 * (x1 - x0), y0, x1, y1)
        return place(SIMPLE_VOWELS[hpart], hb) + place(SIMPLE_VOWELS[vpart], vb)
    hpart, vpart = COMPOSITE[vowel]
    return place(SIMPLE_VOWELS[hpart], vboxes[0]) + place(SIMPLE_VOWELS[vpart], vboxes[1])


def consonant_strokes(form, box):
    return place(form, box)


__all__ = ['boxes', 'vowel_strokes', 'consonant_strokes', 'consonant_forms', 'LONE_CONSONANT',
           'lone_vowel_box', 'VOWEL_SIZE']
