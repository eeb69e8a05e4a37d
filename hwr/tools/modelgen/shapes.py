"""Stroke shapes of every code of the five model sets: Hershey simplex
glyphs, hand-written stroke descriptions for what the fonts lack, and a
diacritic composer for the accented letters. Coordinates are Hershey units,
y downwards: capitals span about -12..9, small letters -5..9."""
import unicodedata

import fontstrokes
import handforms
import hershey

_fonts = {}


def font(name):
    if name not in _fonts:
        _fonts[name] = hershey.load_font(name)
    return _fonts[name]


def bbox(strokes):
    xs = [p[0] for s in strokes for p in s]
    ys = [p[1] for s in strokes for p in s]
    return min(xs), min(ys), max(xs), max(ys)


def move(strokes, dx=0, dy=0, sx=1.0, sy=None):
    sy = sx if sy is None else sy
    return [[(x * sx + dx, y * sy + dy) for x, y in s] for s in strokes]


def fit(strokes, box):
    """Strokes scaled and moved into box (x0, y0, x1, y1)."""
    x0, y0, x1, y1 = bbox(strokes)
    w, h = max(x1 - x0, 1e-3), max(y1 - y0, 1e-3)
    bx0, by0, bx1, by1 = box
    return [[(bx0 + (x - x0) * (bx1 - bx0) / w, by0 + (y - y0) * (by1 - by0) / h) for x, y in s]
            for s in strokes]


def P(*pts):
    return [list(pts)]


# Hand-written shapes, in Hershey units.
def _hand():
    h = {}
    # Internal code 26: the square-root sign, as the library has always drawn it.
    sqrt_pts = [(10, 52), (26, 52), (32, 66), (37, 82), (44, 100), (51, 84), (57, 68), (65, 53),
                (71, 39), (76, 25), (83, 10), (87, 0)]
    h[26] = fit([sqrt_pts], (-8, -12, 8, 9))
    h[10] = latin("W") + P((-10, -4), (10, -4)) + P((-10, 0), (10, 0))  # won sign
    h[0x20AC] = fit([[(9, -9), (4, -12), (-2, -11), (-6, -6), (-7, 0), (-5, 6), (0, 9), (6, 9),
                      (9, 6)]], (-6, -12, 8, 9)) + P((-10, -3), (3, -3)) + P((-10, 2), (2, 2))
    h[0x203B] = P((-6, -6), (6, 6)) + P((6, -6), (-6, 6)) + P((0, -8), (0, -8)) + \
        P((0, 8), (0, 8)) + P((-8, 0), (-8, 0)) + P((8, 0), (8, 0))
    h[0x00B8] = P((0, 9), (2, 12), (-2, 14))
    h[0x0192] = P((6, -12), (2, -12), (0, -9), (-2, 12), (-5, 14)) + P((-5, -3), (4, -3))
    h[0x201E] = P((-4, 8), (-5, 12)) + P((3, 8), (2, 12))
    h[0x2026] = P((-8, 9), (-8, 9)) + P((0, 9), (0, 9)) + P((8, 9), (8, 9))
    h[0x2020] = P((0, -12), (0, 9)) + P((-6, -6), (6, -6))
    h[0x2021] = P((0, -12), (0, 9)) + P((-6, -7), (6, -7)) + P((-6, 3), (6, 3))
    h[0x02C6] = P((-4, -8), (0, -12), (4, -8))
    h[0x2030] = latin("%") + P((10, 5), (11, 9), (13, 7), (10, 5))
    h[0x2039] = P((3, -4), (-3, 1), (3, 6))
    h[0x203A] = P((-3, -4), (3, 1), (-3, 6))
    h[0x20B4] = fit(latin("S"), (-7, -12, 7, 9)) + P((-9, -3), (9, -3)) + P((-9, 2), (9, 2))
    h[0x2116] = move(latin("N"), dx=-4, sx=0.8) + fit(latin("o"), (6, -10, 11, -4)) + \
        P((6, -1), (11, -1))
    h[0x201B] = P((0, -12), (1, -8))
    h[0x2032] = P((1, -12), (-1, -7))
    h[0x201C] = P((-3, -8), (-2, -12)) + P((3, -8), (4, -12))
    h[0x201D] = P((-2, -12), (-3, -8)) + P((4, -12), (3, -8))
    h[0x2022] = fit(latin("o"), (-2, -2, 2, 2))
    h[0x2013] = P((-6, 0), (6, 0))
    h[0x2014] = P((-11, 0), (11, 0))
    h[0x02DC] = P((-5, -9), (-3, -11), (1, -9), (3, -11))
    h[0x2122] = P((-11, -12), (-3, -12)) + P((-7, -12), (-7, -4)) + \
        P((-1, -4), (-1, -12), (3, -6), (7, -12), (7, -4))
    # Latin-1 symbols without a glyph of their own.
    h[0x00A1] = [list(reversed(s)) for s in move(latin("!"), sy=-1, dy=-3)]
    h[0x00BF] = move(latin("?"), sx=-1, sy=-1, dy=-3)
    h[0x00A2] = latin("c") + P((1, -8), (-1, 12))
    h[0x00A3] = P((6, -10), (3, -12), (-1, -11), (-2, -6), (-2, 6), (-5, 9), (8, 9)) + \
        P((-6, -2), (4, -2))
    h[0x00A4] = fit(latin("o"), (-5, -6, 5, 4)) + P((-8, -9), (-5, -6)) + P((8, -9), (5, -6)) + \
        P((-8, 7), (-5, 4)) + P((8, 7), (5, 4))
    h[0x00A5] = latin("Y") + P((-6, 0), (6, 0)) + P((-6, 4), (6, 4))
    h[0x00A6] = P((0, -12), (0, -3)) + P((0, 1), (0, 10))
    h[0x00A7] = fit(latin("S"), (-4, -12, 4, 0)) + fit(latin("S"), (-4, -3, 4, 9))
    h[0x00A8] = P((-3, -10), (-3, -10)) + P((3, -10), (3, -10))
    h[0x00A9] = fit(latin("O"), (-10, -12, 10, 9)) + fit(latin("c"), (-4, -6, 4, 3))
    h[0x00AA] = fit(latin("a"), (-3, -12, 3, -6)) + P((-3, -4), (3, -4))
    h[0x00AB] = P((0, -4), (-5, 1), (0, 6)) + P((6, -4), (1, 1), (6, 6))
    h[0x00BB] = P((-6, -4), (-1, 1), (-6, 6)) + P((0, -4), (5, 1), (0, 6))
    h[0x00AC] = P((-8, -2), (8, -2), (8, 3))
    h[0x00AD] = P((-4, 1), (4, 1))
    h[0x00AE] = fit(latin("O"), (-10, -12, 10, 9)) + fit(latin("R"), (-4, -7, 4, 4))
    h[0x00AF] = P((-6, -12), (6, -12))
    h[0x00B0] = fit(latin("o"), (-3, -12, 3, -6))
    h[0x00B1] = latin("+") + P((-9, 9), (9, 9))
    h[0x00B4] = P((-1, -8), (2, -12))
    h[0x00B5] = greek("m")
    h[0x00B6] = P((2, 9), (2, -12), (7, -12), (7, 9)) + \
        fit([[(2, -12), (-4, -11), (-6, -8), (-4, -5), (2, -4)]], (-6, -12, 2, -3))
    h[0x00B7] = P((0, -2), (0, -2))
    h[0x00BA] = fit(latin("o"), (-3, -12, 3, -6)) + P((-3, -4), (3, -4))
    for code, digit in ((0x00B9, "1"), (0x00B2, "2"), (0x00B3, "3")):
        h[code] = fit(latin(digit), (-3, -12, 3, -4))
    for code, (a, b) in ((0x00BC, ("1", "4")), (0x00BD, ("1", "2")), (0x00BE, ("3", "4"))):
        h[code] = fit(latin(a), (-9, -12, -4, -4)) + P((6, -12), (-6, 9)) + \
            fit(latin(b), (4, 1, 9, 9))
    h[0x00D7] = P((-5, -5), (5, 5)) + P((5, -5), (-5, 5))
    h[0x00F7] = P((-7, 0), (7, 0)) + P((0, -5), (0, -5)) + P((0, 5), (0, 5))
    # Letters the composer cannot build from a base and a mark.
    h[0x00C6] = P((-10, 9), (-2, -12), (9, -12)) + P((-6, 2), (1, 2)) + \
        P((-1, -12), (-1, 9), (9, 9)) + P((-1, -2), (7, -2))
    h[0x00E6] = fit(latin("a"), (-10, -5, 0, 9)) + fit(latin("e"), (0, -5, 10, 9))
    h[0x00D0] = latin("D") + P((-10, -2), (-2, -2))
    h[0x00F0] = fit(latin("o"), (-6, -5, 6, 9)) + P((4, -2), (2, -10), (-3, -13)) + \
        P((-3, -11), (4, -13))
    h[0x00D8] = latin("O") + P((8, -13), (-8, 10))
    h[0x00F8] = latin("o") + P((6, -6), (-6, 10))
    h[0x00DE] = P((-6, -12), (-6, 9)) + fit([[(-6, -7), (2, -7), (5, -5), (5, 0), (2, 2),
                                             (-6, 2)]], (-6, -7, 6, 3))
    h[0x00FE] = P((-6, -12), (-6, 16)) + fit(latin("o"), (-6, -5, 7, 9))
    h[0x00DF] = P((-6, 9), (-6, -7), (-3, -11), (1, -12), (4, -10), (4, -6), (0, -4),
                  (5, -1), (6, 4), (3, 8), (-1, 9))
    h[0x0110] = latin("D") + P((-10, -2), (-2, -2))
    h[0x0111] = latin("d") + P((2, -9), (10, -9))
    h[0x0141] = latin("L") + P((-8, 0), (0, -5))
    h[0x0142] = latin("l") + P((-4, -1), (4, -6))
    h[0x0131] = [s for s in latin("i") if len(s) > 1]
    h[0x0152] = fit(latin("O"), (-11, -12, 3, 9)) + P((0, -12), (10, -12)) + \
        P((0, 9), (10, 9)) + P((0, -2), (8, -2))
    h[0x0153] = fit(latin("o"), (-10, -5, 0, 9)) + fit(latin("e"), (0, -5, 10, 9))
    h[0x01A0] = latin("O") + P((6, -11), (9, -13), (10, -15))
    h[0x01A1] = latin("o") + P((5, -4), (8, -6), (9, -8))
    h[0x01AF] = latin("U") + P((7, -11), (10, -13), (11, -15))
    h[0x01B0] = latin("u") + P((6, -4), (9, -6), (10, -8))
    # Greek final sigma.
    h[0x03C2] = P((6, -4), (2, -5), (-3, -4), (-6, 0), (-5, 4), (0, 7), (3, 9), (2, 12), (0, 13))
    return h


def latin(ch):
    return font("futural")[ch]


_GREEK = dict(zip("ΑΒΧΔΕΦΓΗΙΚΛΜΝΟΠΘΡΣΤΥΩΞΨΖ", "ABCDEFGHIKLMNOPQRSTUWXYZ"))
_GREEK.update(zip("αβχδεφγηικλμνοπθρστυωξψζ", "abcdefghiklmnopqrstuwxyz"))


def greek(ch):
    return font("greek")[ch if ch in "abcdefghijklmnopqrstuvwxyz" else _GREEK.get(ch, ch)]


_CYR = dict(zip("АБЭДЙФГЖИЧКЛМНОПШРСТЮВЩХУЗЕЪЯЬЦЫ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`$"))
_CYR.update(zip("абэдйфгжичклмнопшрстювщхузеъяьцы", "abcdefghijklmnopqrstuvwxyz{|}~%&"))


# Cyrillic letters written as their Latin look-alikes.
_CYR_LATIN = dict(zip("АВЕКМНОРСТХаеорсух", "ABEKMHOPCTXaeopcyx"))


def _length(stroke):
    return sum(abs(x1 - x0) + abs(y1 - y0) for (x0, y0), (x1, y1) in zip(stroke, stroke[1:]))


def cyrillic_face(ch):
    """A Cyrillic letter as the font draws it, its serifs left out: the
    thick strokes of the face come as two lines each."""
    return [s for s in font("cyrillic")[_CYR[ch]] if _length(s) >= 5]


def cyrillic(ch):
    """A Cyrillic letter: the Latin look-alikes in their one-line strokes,
    the others as the font draws them (cyrillic_face)."""
    if ch in _CYR_LATIN:
        return latin(_CYR_LATIN[ch])
    return cyrillic_face(ch)


def _cyr_hand():
    c = {}
    # Letters whose font glyphs break into too many pieces, as a hand writes
    # them; their small letters are the same shapes at x-height.
    c["И"] = P((-7, -12), (-7, 9), (7, -12), (7, 9))
    c["Ш"] = P((-8, -12), (-8, 9), (8, 9), (8, -12)) + P((0, -12), (0, 9))
    c["Щ"] = c["Ш"] + P((8, 9), (9, 13))
    c["Ц"] = P((-7, -12), (-7, 9), (7, 9), (8, 13)) + P((7, -12), (7, 9))
    c["Д"] = P((-9, 12), (-9, 9), (9, 9), (9, 12)) + P((-7, 9), (-5, -12), (6, -12), (6, 9))
    c["Ж"] = P((-9, -12), (0, -2), (-9, 9)) + P((0, -12), (0, 9)) + P((9, -12), (0, -2), (9, 9))
    c["Ю"] = P((-8, -12), (-8, 9)) + P((-8, -1), (-3, -1)) + fit(latin("O"), (-3, -12, 9, 9))
    c["Л"] = P((-8, 9), (-6, 7), (-5, -12), (7, -12), (7, 9))
    c["Ь"] = P((-6, -12), (-6, 9), (3, 9), (6, 7), (6, 0), (3, -2), (-6, -2))
    c["П"] = P((-7, 9), (-7, -12), (7, -12), (7, 9))
    c["М"] = latin("M")
    c["Н"] = latin("H")
    c["К"] = latin("K")
    for big in "ИШЩЦДЖЮЛЬМНКП":
        x0, y0, x1, y1 = bbox(c[big])
        y1 = 9 if y1 <= 9 else 9 + (y1 - 9) * 0.7
        c[big.lower()] = fit(c[big], (x0 * 0.75, -5, x1 * 0.75, y1))
    up = lo = lambda ch: c[ch] if ch in c else cyrillic(ch)
    c["І"], c["і"] = latin("I"), latin("i")
    c["Ј"], c["ј"] = latin("J"), latin("j")
    c["Ѕ"], c["ѕ"] = latin("S"), latin("s")
    c["Ђ"] = P((-9, -12), (5, -12)) + P((-2, -12), (-2, 9)) + \
        P((-2, -3), (3, -5), (7, -3), (8, 3), (6, 9), (3, 10))
    c["ђ"] = latin("h") + P((-9, -9), (-1, -9))
    c["Ћ"] = P((-9, -12), (5, -12)) + P((-2, -12), (-2, 9)) + P((-2, -3), (3, -5), (7, -3), (8, 9))
    c["ћ"] = latin("h") + P((-9, -9), (-1, -9))
    c["Є"] = fit(latin("C"), (-8, -12, 8, 9)) + P((-8, -1), (3, -1))
    c["є"] = fit(latin("c"), (-6, -5, 6, 9)) + P((-6, 2), (2, 2))
    c["Љ"] = fit(up("Л"), (-11, -12, 1, 9)) + fit(up("Ь"), (1, -12, 11, 9))
    c["љ"] = fit(lo("л"), (-10, -5, 1, 9)) + fit(lo("ь"), (1, -5, 10, 9))
    c["Њ"] = fit(up("Н"), (-11, -12, 2, 9)) + fit(up("Ь"), (2, -12, 11, 9))
    c["њ"] = fit(lo("н"), (-10, -5, 1, 9)) + fit(lo("ь"), (1, -5, 10, 9))
    c["Џ"] = up("П") + P((0, 9), (0, 13))
    c["џ"] = lo("п") + P((0, 9), (0, 13))
    c["Ґ"] = up("Г") + P((6, -12), (6, -16))
    c["ґ"] = lo("г") + P((5, -5), (5, -9))
    c["Ғ"] = up("Г") + P((-9, -1), (1, -1))
    c["ғ"] = lo("г") + P((-7, 2), (1, 2))
    for a, b in (("Җ", "Ж"), ("җ", "ж"), ("Қ", "К"), ("қ", "к"), ("Ң", "Н"), ("ң", "н")):
        s = up(b)
        x0, y0, x1, y1 = bbox(s)
        c[a] = s + P((x1, y1), (x1 + 1, y1 + 4))
    c["Ү"], c["ү"] = latin("Y"), latin("y")
    c["Ұ"] = latin("Y") + P((-6, 1), (6, 1))
    c["ұ"] = latin("y") + P((-6, 5), (6, 5))
    c["Һ"], c["һ"] = fit(latin("h"), (-8, -12, 8, 9)), latin("h")
    c["Ә"] = move(latin("e"), sx=-1, sy=-1, dy=-3)
    c["Ә"] = fit(c["Ә"], (-8, -12, 8, 9))
    c["ә"] = fit(move(latin("e"), sx=-1, sy=-1), (-6, -5, 6, 9))
    c["Ө"] = latin("O") + P((-9, -1), (9, -1))
    c["ө"] = latin("o") + P((-6, 2), (6, 2))
    return c


# Marks of the composer, drawn in a box 8 wide centred on 0, from the top
# of the base upwards (negative y); the "below" marks from the baseline down.
_MARKS = {
    0x0300: ([[(-2, -4), (1, 0)]], "above"),
    0x0301: ([[(-1, 0), (2, -4)]], "above"),
    0x0302: ([[(-3, 0), (0, -3), (3, 0)]], "above"),
    0x0303: ([[(-4, -1), (-2, -3), (1, -1), (3, -3)]], "above"),
    0x0304: ([[(-4, -1), (4, -1)]], "above"),
    0x0306: ([[(-3, -3), (-2, -1), (0, 0), (2, -1), (3, -3)]], "above"),
    0x0307: ([[(0, -1), (0, -1)]], "above"),
    0x0308: ([[(-3, -1), (-3, -1)], [(3, -1), (3, -1)]], "above"),
    0x030A: ([[(0, 0), (-2, -1), (-2, -3), (0, -4), (2, -3), (2, -1), (0, 0)]], "above"),
    0x030B: ([[(-3, 0), (-1, -4)], [(1, 0), (3, -4)]], "above"),
    0x030C: ([[(-3, -3), (0, 0), (3, -3)]], "above"),
    0x0327: ([[(0, 0), (2, 3), (-1, 5)]], "below"),
    0x0328: ([[(1, 0), (-1, 3), (1, 5), (3, 4)]], "below-right"),
    0x0326: ([[(0, 1), (-1, 4)]], "below"),
    0x0301 + 0x10000: ([[(-1, 0), (2, -4)]], "left"),  # Greek tonos on capitals
}


def compose(base, marks, capital):
    out = [list(s) for s in base]
    x0, y0, x1, y1 = bbox(base)
    cx = (x0 + x1) / 2
    top = y0 - 2
    for m in marks:
        strokes, where = _MARKS[m]
        if where == "above":
            out += move(strokes, dx=cx, dy=top)
            top -= 5
        elif where == "left":
            out += move(strokes, dx=x0 - 4, dy=y0 + 3)
        elif where == "below":
            out += move(strokes, dx=cx, dy=y1 + 1)
        else:
            out += move(strokes, dx=x1 - 2, dy=y1 + 1)
    return out


def _decompose(ch):
    d = unicodedata.decomposition(ch)
    if not d or d.startswith("<"):
        return None
    parts = [chr(int(p, 16)) for p in d.split()]
    base, marks = parts[0], [ord(p) for p in parts[1:]]
    inner = _decompose(base)
    if inner is not None:
        base, marks = inner[0], inner[1] + marks
    return base, marks


_hand_cache = None
_cyr_cache = None


def base_shape(ch):
    """Shape of a letter with no mark, in its own script."""
    global _cyr_cache
    if _cyr_cache is None:
        _cyr_cache = _cyr_hand()
    o = ord(ch)
    if 0x0400 <= o <= 0x04FF:
        if ch in "Йй":
            raise KeyError(ch)  # composed from И and the breve
        if ch in _cyr_cache:
            return _cyr_cache[ch]
        return cyrillic(ch)
    if 0x0370 <= o <= 0x03FF:
        return greek(ch)
    if ch == "i" or ch == "j":
        return [s for s in latin(ch) if len(s) > 1]  # the dot comes from the mark
    return latin(ch)


def shape(code):
    """The strokes of one code, or None when no source has it."""
    global _hand_cache
    if _hand_cache is None:
        _hand_cache = _hand()
    if code in _hand_cache:
        return _hand_cache[code]
    ch = chr(code)
    if 33 <= code <= 126:
        return latin(ch)
    if code in (0x0130,):
        return compose(latin("I"), [0x0307], True)
    if code == 0x0138:
        return None
    try:
        return base_shape(ch)
    except KeyError:
        pass
    d = _decompose(ch)
    if d is None:
        return None
    base, marks = d
    if base == "i" and not marks:
        return latin("i")
    capital = base.isupper()
    if 0x0370 <= ord(ch) <= 0x03FF and capital and 0x0301 in marks:
        marks = [m + 0x10000 if m == 0x0301 else m for m in marks]
    try:
        b = base_shape(base)
    except KeyError:
        return None
    return compose(b, marks, capital)


def _cyr_plain():
    """Cyrillic capitals as a hand prints them, without the font's serifs;
    their small letters are the same shapes at x-height."""
    c = {}
    c["Б"] = P((6, -12), (-6, -12), (-6, 9), (2, 9), (6, 6), (6, 0), (2, -2), (-6, -2))
    c["Г"] = P((7, -12), (-6, -12), (-6, 9))
    c["З"] = P((-6, -10), (-2, -12), (3, -12), (6, -9), (5, -5), (0, -2), (5, 0), (7, 4),
               (5, 8), (0, 9), (-6, 7))
    c["У"] = P((-7, -12), (0, 0)) + P((7, -12), (-2, 9), (-5, 9))
    c["Ф"] = fit(latin("O"), (-8, -8, 8, 4)) + P((0, -12), (0, 9))
    c["Ч"] = P((-6, -12), (-6, -4), (-3, -1), (6, -1)) + P((6, -12), (6, 9))
    c["Ъ"] = P((-9, -12), (-5, -12), (-5, 9), (3, 9), (6, 7), (6, 0), (3, -2), (-5, -2))
    c["Ы"] = P((-8, -12), (-8, 9), (-1, 9), (2, 7), (2, 0), (-1, -2), (-8, -2)) + \
        P((8, -12), (8, 9))
    c["Э"] = P((-6, -10), (-2, -12), (3, -12), (7, -7), (7, 2), (3, 8), (-2, 9), (-6, 7)) + \
        P((-3, -1), (7, -1))
    c["Я"] = P((6, 9), (6, -12), (-2, -12), (-6, -9), (-6, -4), (-2, -2), (6, -2)) + \
        P((0, -2), (-6, 9))
    c["И"] = P((-7, -12), (-7, 9), (7, -12), (7, 9))
    c["Й"] = c["И"] + P((-3, -16), (0, -14), (3, -16))
    c["П"] = P((-7, 9), (-7, -12), (7, -12), (7, 9))
    c["Л"] = P((-8, 9), (-6, 7), (-5, -12), (7, -12), (7, 9))
    for big in list(c):
        x0, y0, x1, y1 = bbox(c[big])
        c[big.lower()] = fit(c[big], (x0 * 0.75, -5 - (y0 + 12) * 0.6, x1 * 0.75, 9))
    c["б"] = P((6, -12), (-2, -10), (-5, -4), (-6, 3), (-4, 8), (0, 9), (4, 8), (6, 4),
               (5, 0), (0, -2), (-5, 1))
    c["у"] = latin("y")
    return c


_plain_cache = None


def variants(code):
    """Common other ways of writing a code, beside its main shape."""
    global _plain_cache
    if 0x0410 <= code <= 0x044F:
        if _plain_cache is None:
            _plain_cache = _cyr_plain()
        form = _plain_cache.get(chr(code))
        return [form] if form is not None and form != shape(code) else []
    v = {
        ord("a"): [fit(latin("o"), (-6, -5, 5, 9)) + P((5, -5), (5, 9))],
        ord("g"): [fit(latin("o"), (-6, -5, 5, 6)) + P((5, -5), (5, 12), (2, 15), (-4, 15))],
        ord("E"): [P((7, -12), (-6, -12), (-6, -2), (4, -2), (-6, -2), (-6, 9), (7, 9))],
        ord("7"): [latin("7") + P((-4, -1), (6, -1))],
        ord("1"): [P((-4, -8), (1, -12), (1, 9))],
        ord("4"): [P((3, 9), (3, -12), (-7, 3), (8, 3))],
        ord("t"): [P((0, -12), (0, 6), (2, 9), (5, 9)) + P((-4, -5), (5, -5))],
        ord("y"): [P((-6, -5), (-6, 2), (-3, 5), (5, 5)) + P((5, -5), (5, 12), (1, 15), (-4, 14))],
        ord("k"): [P((-6, -12), (-6, 9)) + P((5, -5), (-6, 3)) + P((-3, 1), (6, 9))],
        ord("I"): [latin("I") + P((-4, -12), (4, -12)) + P((-4, 9), (4, 9))],
        ord("J"): [P((-3, -12), (7, -12)) + P((3, -12), (3, 5), (0, 9), (-3, 9), (-6, 6))],
        ord("q"): [fit(latin("o"), (-6, -5, 5, 9)) + P((5, -5), (5, 16), (8, 14))],
        ord("Z"): [latin("Z") + P((-4, -1), (4, -1))],
        ord("z"): [latin("z") + P((-3, 2), (3, 2))],
    }
    forms = v.get(code, [])
    if chr(code).isascii() and chr(code).isalpha():
        forms = forms + handforms.forms(code) + fontstrokes.forms(code)
    return forms
