"""The catalogue of written forms: for every code the model sets hold, the
ways people commonly write it, each a stroke description in writing order
(every stroke starts where the pen goes down) with a rough weight (the
share of writers who use that form, within its code) and a one-line note
on the writing convention it comes from.

Coordinates are Hershey units, y downwards, as in shapes.py: capitals and
digits span -12..9, the x-height -5..9, descenders reach 16. A stroke is a
polyline of corners (L) or a smooth curve through key points with corners
at "|" (handforms.S). Digits and Latin letters are written out here form by
form; symbols, Greek and Cyrillic take their print form from shapes.py and
the school print and order variants listed below; accented letters are
composed from the forms of their base letter and their marks.

forms(code) -> [Form]; weights of a code sum to 1.
"""
import collections

import fontstrokes
import handforms
import shapes

S = handforms.S

# weight: the share of writers who use the form, within its code; share:
# the share of the code's training inks written from it (the weight when
# not given); parts: the composition variant its strokes are written in
# (0: none), which its templates carry in bits 8-11 of their information.
Form = collections.namedtuple("Form", "name weight note strokes share parts",
                              defaults=(None, 0))

# The composition variants the word recognisers know, per code: the number
# of first strokes that form the letter's left part and of last strokes that
# form its right part. A form written so names its variant in `parts`.
PARTS = {
    0x0428: {1: (1, 1), 2: (1, 1)},
    0x0430: {1: (1, 1)},
    0x0448: {1: (1, 1), 2: (1, 1)},
    0x0389: {1: (1, 3)},
    0x038A: {1: (1, 1)},
    0x038E: {1: (1, 2)},
    0x03B1: {1: (1, 1)},
}
# Greek letters whose tonos some write first, before the letter itself
# (the composition variant 1 of each: the tonos alone, then the letter).
TONOS_FIRST = (0x0389, 0x038A, 0x038E)

# A form of at least this weight keeps a template of its own in its
# stroke-count group, whatever the room.
KEEP_WEIGHT = 0.1
# The most of a Latin letter's or digit's weight its written-out forms
# take; the print face, the joined-script forms and the traced faces share
# the rest (the print face alone for a digit).
WRITTEN_SHARE = 0.6
DIGIT_SHARE = 0.8


def L(*pts):
    """A stroke of straight segments through pts."""
    return [tuple(map(float, p)) for p in pts]


def mirror_x(strokes):
    return [[(-x, y) for x, y in s] for s in strokes]


def ellipse(cx, cy, rx, ry, start_deg, clockwise, turn=360.0, n=24):
    """An oval from the given angle (0 = right, 90 = top), anticlockwise as
    seen on the screen unless clockwise."""
    import math
    pts = []
    for i in range(n + 1):
        a = math.radians(start_deg + (-1 if clockwise else 1) * turn * i / n)
        pts.append((round(cx + rx * math.cos(a), 2), round(cy - ry * math.sin(a), 2)))
    return pts


# Digits: height -12..9, written out form by form.
def _digits():
    f = {}
    zero = ellipse(0, -1.5, 6, 10.5, 90, False)
    f["0"] = [
        ("0-ccw-top", 0.55, "print manuscript: from the top, anticlockwise round", [zero]),
        ("0-cw-top", 0.3, "from the top, clockwise (common among left-handers and some schools)",
         [ellipse(0, -1.5, 6, 10.5, 90, True)]),
        ("0-ccw-topright", 0.1, "started right of the top and run past the start",
         [ellipse(0, -1.5, 6, 10.5, 60, False, 380)]),
        ("0-slashed", 0.05, "slashed zero of engineering and programming hands",
         [zero, L((5, -11), (-5, 8))]),
    ]
    f["1"] = [
        ("1-stick", 0.45, "print manuscript and ball-and-stick: one downstroke", [L((0, -12), (0, 9))]),
        ("1-flag", 0.33, "continental 1: a short flag up to the top, then down", [L((-4, -8), (1, -12), (1, 9))]),
        ("1-flag-foot", 0.1, "flag and a foot, as typewritten and in some school print",
         [L((-4, -8), (1, -12), (1, 9)), L((-4, 9), (6, 9))]),
        ("1-long-flag", 0.12, "continental 1 with a long flag (German, Swiss school forms)",
         [L((-5, -4), (1, -12), (1, 9))]),
    ]
    f["2"] = [
        ("2-print", 0.7, "print manuscript: the arc, the diagonal and the base in one stroke",
         [S((-6, -7), (-4.5, -10.5), (-1, -12), (3, -11.5), (5.5, -8.5), (5, -5), (1, 0), (-7, 9),
            "|", (7, 9))]),
        ("2-loop", 0.2, "looped foot of cursive-taught hands",
         [S((-6, -7), (-4.5, -10.5), (-1, -12), (3, -11.5), (5.5, -8.5), (5, -5), (1, 0), (-4, 5),
            (-6, 8), (-4.5, 9.5), (-2.5, 7.8), (-4, 6.5), (-5, 8.5), (0, 9), (7, 9))]),
        ("2-base-apart", 0.1, "the base written as a stroke of its own",
         [S((-6, -7), (-4.5, -10.5), (-1, -12), (3, -11.5), (5.5, -8.5), (5, -5), (1, 0), (-7, 9)),
          L((-7, 9), (7, 9))]),
    ]
    top3 = ((-6, -9), (-3, -12), (2, -12), (5, -9.5), (5, -6), (1, -2.5), (-1, -2))
    low3 = ((1, -2), (5, 0), (6, 4), (4, 8), (0, 9.5), (-4, 9), (-6, 7))
    f["3"] = [
        ("3-round", 0.75, "print manuscript: two bowls in one stroke from the top left",
         [S(*top3, "|", *low3)]),
        ("3-flat-top", 0.15, "flat-topped 3 (continental and engineering hands)",
         [S((-6, -12), "|", (6, -12), "|", (0, -3), (4, -2), (6, 2), (5, 7), (1, 9.5), (-3, 9),
            (-6, 7))]),
        ("3-two-bowls", 0.1, "one stroke per bowl", [S(*top3), S(*low3)]),
    ]
    f["4"] = [
        ("4-open", 0.4, "open 4 of print manuscript: the L, then the stem",
         [L((-5, -12), (-6, 2), (7, 2)), L((4, -7), (4, 9))]),
        ("4-closed", 0.3, "closed 4 as printed: diagonal and bar, then the stem from the top",
         [L((3, -12), (-7, 3), (8, 3)), L((3, -12), (3, 9))]),
        ("4-closed-one", 0.15, "closed 4 in one stroke, up the stem first",
         [L((3, 9), (3, -12), (-7, 3), (8, 3))]),
        ("4-open-one", 0.1, "open 4 in one stroke, the pen climbing back up to the stem",
         [L((-5, -12), (-6, 2), (6, 2), (4, -6), (4, 9))]),
        ("4-stem-first", 0.05, "the stem first, then the diagonal and bar",
         [L((3, -12), (3, 9)), L((3, -12), (-7, 3), (8, 3))]),
    ]
    belly = ((-2, -4.5), (3, -4), (6, -1), (6.5, 4), (4, 8), (0, 9.5), (-4, 9), (-6.5, 7))
    f["5"] = [
        ("5-bar-last", 0.45, "print manuscript: the stem and belly, then the bar left to right",
         [S((-5, -12), (-6, -3), "|", *belly), L((-5, -12), (6, -12))]),
        ("5-one", 0.3, "one stroke: the bar from the right, the stem, the belly",
         [S((6, -12), "|", (-5, -12), "|", (-6, -3), "|", *belly)]),
        ("5-bar-first", 0.2, "the bar first, then the stem and belly",
         [L((-5, -12), (6, -12)), S((-5, -12), (-6, -3), "|", *belly)]),
        ("5-bar-last-rtl", 0.05, "stem and belly, then the bar right to left",
         [S((-5, -12), (-6, -3), "|", *belly), L((6, -12), (-5, -12))]),
    ]
    f["6"] = [
        ("6-ccw", 0.78, "print manuscript: from the top down the back, the loop anticlockwise",
         [S((5, -11), (2, -12), (-2, -11), (-5, -7), (-6.5, -1), (-6, 5), (-3, 9), (1, 9.5), (5, 7),
            (6, 3), (5, -0.5), (1, -2), (-3, -1), (-6, 2))]),
        ("6-cw-loop", 0.12, "from the top, the loop turned clockwise off the back",
         [S((4, -12), (0, -11), (-4, -7), (-6, -1), (-6, 3), "|", (-3, -1), (1, -2), (5, 0),
            (6, 4), (4, 8), (0, 9.5), (-4, 8.5), (-6, 5))]),
        ("6-two", 0.1, "ball-and-stick: the curved back, then the loop",
         [S((5, -11), (1, -12), (-3, -10), (-5.5, -5), (-6, 1)),
          ellipse(0, 4, 6, 5.5, 180, False)]),
    ]
    f["7"] = [
        ("7-narrow", 0.32, "print manuscript written narrow: a short bar, the diagonal back to "
         "below its start, one stroke", [L((-4.5, -12), (4.5, -12), (-4, 9))]),
        ("7-print", 0.2, "print manuscript: the bar, then the diagonal, one stroke",
         [L((-7, -12), (7, -12), (-2, 9))]),
        ("7-long-diagonal", 0.13, "the diagonal run back to below the start of a long bar",
         [L((-7, -12), (6, -12), (-6.5, 9))]),
        ("7-crossed", 0.2, "continental 7 with a cross bar",
         [L((-7, -12), (7, -12), (-2, 9)), L((-3, -1), (5, -1))]),
        ("7-tick", 0.1, "a tick down at the start of the bar",
         [L((-7, -9), (-7, -12), (7, -12), (-2, 9))]),
        ("7-two", 0.05, "bar and diagonal as two strokes", [L((-7, -12), (7, -12)), L((7, -12), (-2, 9))]),
    ]
    s8 = ((4, -10), (1, -12), (-3, -11.5), (-5, -8.5), (-4, -5), (0, -2.5), (4, 0), (6, 4),
          (4.5, 8), (0, 9.5), (-4.5, 8), (-6, 4), (-4, 0), (0, -2.5), (4, -5), (5, -8.5), (3, -11.5),
          (0, -12))
    f["8"] = [
        ("8-s", 0.5, "print manuscript: from the top right, an S down and back up",
         [S(*s8)]),
        ("8-s-left", 0.2, "from the top left, a backwards S down and back up",
         mirror_x([S(*s8)])),
        ("8-stacked", 0.15, "two stacked loops, one stroke each",
         [ellipse(0, -7.5, 4.5, 4.5, 90, False), ellipse(0, 4.5, 5.5, 5, 90, False)]),
        ("8-waist", 0.1, "from the waist: the top loop, then the bottom loop",
         [S((0, -2.5), (-4, -5), (-5, -8.5), (-3, -11.5), (1, -12), (4.5, -10), (4, -6),
            (0, -2.5), (-4.5, 0), (-6, 4), (-4.5, 8), (0, 9.5), (4.5, 8), (6, 4), (4, 0),
            (0, -2.5))]),
        ("8-stacked-cw", 0.05, "two stacked loops drawn clockwise",
         [ellipse(0, -7.5, 4.5, 4.5, 90, True), ellipse(0, 4.5, 5.5, 5, 90, True)]),
    ]
    loop9 = ((5, -7), (3, -11), (-1, -12), (-5, -10), (-6, -6), (-4, -2.5), (0, -2), (4, -4),
             (5.5, -8))
    f["9"] = [
        ("9-ccw", 0.62, "print manuscript: the loop anticlockwise from its right, then the stem",
         [S(*loop9, (5.8, -11), "|", (5.5, -3), (5, 9))]),
        ("9-cw", 0.15, "the loop drawn clockwise, then the stem",
         [S((5.5, -8), (4, -4), (0, -2), (-4, -2.5), (-6, -6), (-5, -10), (-1, -12), (3, -11),
            (5.6, -8.5), (5.5, -3), (5, 9))]),
        ("9-two", 0.15, "ball-and-stick: the circle, then the stick",
         [ellipse(-0.5, -7, 5.5, 5, 10, False, 370), L((5.5, -11), (5, 9))]),
        ("9-curved", 0.08, "the stem curving into a foot to the left",
         [S(*loop9, (5.8, -11), "|", (5.5, -3), (4.5, 5), (2, 8.5), (-2, 9.5), (-5, 8))]),
    ]
    return f


# ASCII symbols: height -12..9 like the digits, the comma's tail and the
# low line below the base line; written out form by form.
def _symbols():
    f = {}
    D = handforms.D
    f["!"] = [
        ("!-stick-dot", 0.85, "a downstroke, then the dot under it", [L((0, -12), (0, 4)), D(0, 8.5)]),
        ("!-wedge-dot", 0.15, "the stem as a narrow wedge, down and back up, then the dot",
         [L((-1.5, -12), (0, 4), (1.5, -12)), D(0, 8.5)]),
    ]
    f['"'] = [
        ('"-ticks', 0.6, "two short downstrokes, the left one first",
         [L((-3, -12), (-3, -6)), L((3, -12), (3, -6))]),
        ('"-slanted', 0.3, "two ticks slanting down to the left, as quotes are written fast",
         [L((-2, -12), (-3.5, -6.5)), L((4, -12), (2.5, -6.5))]),
        ('"-close', 0.25, "two ticks close together, longer than their gap",
         [L((-2, -12), (-2, -4.5)), L((2, -12), (2, -4.5))]),
    ]
    stems = [L((-2, -11), (-4, 9)), L((4, -11), (2, 9))]
    bars = [L((-7, -4), (7, -4)), L((-8, 3), (6, 3))]
    f["#"] = [
        ("#-stems-bars", 0.5, "the two stems, then the two bars", stems + bars),
        ("#-bars-stems", 0.4, "the two bars, then the two stems", bars + stems),
    ]
    s_curve = S((5, -8), (2, -10.5), (-2, -10.5), (-5, -8), (-4.5, -4.5), (0, -2), (4.5, 0.5),
                (5, 4.5), (2, 7.5), (-2, 7.5), (-5.5, 5))
    f["$"] = [
        ("$-s-stem", 0.55, "the S, then one stem through it from the top",
         [s_curve, L((0, -13), (0, 10))]),
        ("$-stem-s", 0.25, "one stem, then the S over it", [L((0, -13), (0, 10)), s_curve]),
    ]
    top_o = ellipse(-4.5, -8.5, 2.5, 3, 90, False)
    low_o = ellipse(4.5, 5.5, 2.5, 3, 90, False)
    slash = L((6, -12), (-6, 9))
    f["%"] = [
        ("%-o-slash-o", 0.6, "the upper ring, the slash, the lower ring", [top_o, slash, low_o]),
        ("%-slash-first", 0.4, "the slash, then the two rings", [slash, top_o, low_o]),
    ]
    f["&"] = [
        ("&-from-foot", 0.7, "from the lower right up the diagonal, round the top loop, down round "
         "the bowl and out to the right, one stroke",
         [S((6, 9), (0, 2), (-3, -3), (-4, -7), (-2, -11), (1, -12), (3, -10), (2, -6), (-2, -2),
            (-6, 2), (-6, 6), (-3, 9), (1, 9), (4, 6), (7, 2))]),
    ]
    f["'"] = [
        ("'-tick", 0.7, "a short downstroke", [L((0, -12), (0, -6.5))]),
        ("'-slanted", 0.3, "a short stroke slanting down to the left", [L((1.2, -12), (-0.8, -6.5))]),
    ]
    arc = S((3, -14), (0.5, -10), (-1.2, -3), (-1.2, 4), (0.5, 10), (3, 14))
    f["("] = [("(-arc", 0.7, "one shallow arc from the top", [arc])]
    f[")"] = [(")-arc", 0.7, "one shallow arc from the top", mirror_x([arc]))]
    f["*"] = [
        ("*-three", 0.55, "the upright, then the two diagonals",
         [L((0, -8), (0, 4)), L((-5, -5), (5, 1)), L((5, -5), (-5, 1))]),
        ("*-plus-x", 0.3, "a plus, then an x over it",
         [L((0, -8), (0, 4)), L((-6, -2), (6, -2)), L((-4, -6), (4, 2)), L((4, -6), (-4, 2))]),
        ("*-bar-x", 0.15, "the bar across, then the two diagonals",
         [L((-6, -2), (6, -2)), L((-4, -7), (4, 3)), L((4, -7), (-4, 3))]),
    ]
    f[","] = [
        (",-tail", 0.6, "a short tail down to the left", [L((1, 5), (-1.5, 10.5))]),
        (",-hooked", 0.4, "a dot-like head turning into the tail",
         [S((0, 5), (1.2, 5.5), (1.2, 7.5), (-1.5, 10.5))]),
    ]
    f["-"] = [("--bar", 0.9, "a short bar, left to right", [L((-5, 0), (5, 0))])]
    f["_"] = [("_-bar", 0.9, "a long bar on the base line, left to right", [L((-9, 11), (9, 11))])]
    f["."] = [(".-dot", 0.9, "a touch of the pen", [D(0, 8.5)])]
    f["/"] = [("/-down", 0.8, "from the top right down to the bottom left", [L((6, -12), (-6, 9))])]
    f["\\"] = [("\\-down", 0.9, "from the top left down to the bottom right", [L((-6, -12), (6, 9))])]
    f["|"] = [("|-stick", 0.9, "one long downstroke", [L((0, -14), (0, 12))])]
    f[":"] = [(":-dots", 0.9, "the upper dot, then the lower", [D(0, -3), D(0, 7)])]
    f[";"] = [(";-dot-tail", 0.9, "the dot, then the comma under it", [D(0, -3), L((1, 5), (-1.5, 10.5))])]
    f["<"] = [("<-one", 0.85, "one stroke from the upper end through the point", [L((7, -8), (-7, 0), (7, 8))])]
    f[">"] = [(">-one", 0.85, "one stroke from the upper end through the point", [L((-7, -8), (7, 0), (-7, 8))])]
    f["="] = [("=-bars", 0.9, "the upper bar, then the lower", [L((-7, -3), (7, -3)), L((-7, 3), (7, 3))])]
    f["?"] = [
        ("?-hook-dot", 0.85, "the hook from its left end round and down, then the dot",
         [S((-5, -8), (-3, -11.5), (1, -12), (4.5, -10), (5, -7), (3, -4), (0, -2), "|", (0, 3)),
          D(0, 8)]),
    ]
    f["@"] = [
        ("@-spiral", 0.85, "the small a, then the outer ring round anticlockwise, one stroke",
         [S((3, -3), (1, -5), (-2, -4.5), (-3.5, -1), (-2.5, 2.5), (0, 3), (2.5, 0.5), (3, -3),
            "|", (3, 2), (5, 3.5), (7.5, 1), (8, -4), (5.5, -9), (0, -11), (-5.5, -9), (-8, -3),
            (-7.5, 3), (-4, 7.5), (1, 8.5), (5, 7))]),
    ]
    f["["] = [
        ("[-one", 0.75, "one stroke: the top bar leftwards, down, the foot bar rightwards",
         [L((3, -14), (-2, -14), (-2, 12), (3, 12))]),
        ("[-three", 0.2, "the upright, then the top and foot bars",
         [L((-2, -14), (-2, 12)), L((-2, -14), (3, -14)), L((-2, 12), (3, 12))]),
    ]
    f["]"] = [
        ("]-one", 0.75, "one stroke: the top bar rightwards, down, the foot bar leftwards",
         mirror_x([L((3, -14), (-2, -14), (-2, 12), (3, 12))])),
        ("]-three", 0.2, "the upright, then the top and foot bars",
         mirror_x([L((-2, -14), (-2, 12)), L((-2, -14), (3, -14)), L((-2, 12), (3, 12))])),
    ]
    f["^"] = [("^-one", 0.85, "one stroke up to the point and down", [L((-6, -4), (0, -12), (6, -4))])]
    f["`"] = [
        ("`-tick", 0.55, "a short stroke down to the right", [L((-1.5, -12), (1.5, -8))]),
        ("`-steep", 0.3, "a short steep stroke down to the right", [L((-1, -12), (1, -6.5))]),
    ]
    brace = S((3, -14), (0.5, -13), (0, -10), (0, -4), (-1, -1.5), "|", (-3, -1), "|", (-1, -0.5),
              (0, 2), (0, 9), (0.5, 11.5), (3, 12.5))
    round_brace = S((4, -14), (1, -13.5), (-0.5, -11), (-0.5, -4), (-1.5, -1.5), "|", (-4, -0.5),
                    "|", (-1.5, 0.5), (-0.5, 3), (-0.5, 10), (1, 12.5), (4, 13))
    angled_brace = S((3, -14), (1, -13.2), (0.3, -10.5), "|", (-2.5, -1), "|", (0.3, 8.5), (1, 12),
                     (3, 13))
    f["{"] = [
        ("{-one", 0.5, "one stroke from the top, the point to the left halfway", [brace]),
        ("{-angled", 0.35, "the arms running straight in to the point, short curls at the ends",
         [angled_brace]),
    ]
    f["}"] = [
        ("}-one", 0.55, "one stroke from the top, the point to the right halfway", mirror_x([brace])),
        ("}-round", 0.3, "the same with rounder, wider ends and a short point",
         mirror_x([round_brace])),
    ]
    f["~"] = [("~-wave", 0.9, "one wave, left to right",
               [S((-8, 1), (-6, -1.5), (-3, -2), (0, 0), (3, 2), (6, 1.5), (8, -1))])]
    return f


def _ball(cx, cy, r, start=30, ry=None):
    """A ball-and-stick round: from the upper right, anticlockwise."""
    return ellipse(cx, cy, r, ry or r, start, False, 360)


# Latin letters: the forms the templates' sources lacked and the school
# forms that differ from the print face; print and cursive come after.
def _letters():
    f = {}
    # The bowl of a one-stroke a or q: from the top right round anticlockwise
    # and up to the top of the stem, which the pen then runs down.
    bowl_up = ((4, -3.5), (1.5, -5), (-2, -4.5), (-5, -1.5), (-5.5, 3), (-4, 7.5), (-1, 9), (2, 8),
               (4.5, 4), (5, -5))
    # Both arches of an m after its stem, the middle stem run down and back up.
    arches = ((-8, -1), (-6.5, -4), (-4, -5), (-1.5, -4), (-0.5, -1), (-0.5, 9), "|", (-0.5, -1),
              (1.5, -4), (4, -5), (6.5, -4), (7.5, -1), (7.5, 9))
    f["a"] = [
        ("a-ball", 0.3, "ball-and-stick: the ball anticlockwise, then the stick",
         [_ball(-1, 2, 5.5, 30, 7), L((5, -5), (5, 9))]),
    ]
    f["b"] = [
        ("b-ball", 0.3, "ball-and-stick: the stick, then the ball",
         [L((-5, -12), (-5, 9)), ellipse(0.5, 2, 5.5, 7, 180, True)]),
    ]
    f["d"] = [
        ("d-ball", 0.3, "ball-and-stick: the ball, then the tall stick",
         [_ball(-1, 2, 5.5, 30, 7), L((5, -12), (5, 9))]),
    ]
    f["g"] = [
        ("g-ball", 0.3, "ball-and-stick: the ball, then the hooked descender",
         [_ball(-1, 0.5, 5.5, 30, 5.5), S((5, -5), (5, 12), (3, 15.5), (-1, 16), (-4, 14.5))]),
    ]
    f["p"] = [
        ("p-ball", 0.25, "ball-and-stick: the long stick, then the ball",
         [L((-5, -5), (-5, 16)), ellipse(0.5, 2, 5.5, 7, 180, True)]),
    ]
    f["q"] = [
        ("q-ball", 0.3, "ball-and-stick: the ball, then the long stick",
         [_ball(-1, 2, 5.5, 30, 7), L((5, -5), (5, 16))]),
        ("q-ball-flick", 0.1, "the stick ending in a flick to the right (distinct from g)",
         [_ball(-1, 2, 5.5, 30, 7), L((5, -5), (5, 16), (8, 13.5))]),
        ("q-one", 0.2, "print manuscript in one stroke: the bowl, up to the top and down the "
         "straight descender",
         [S(*bowl_up, "|", (5, 16))]),
    ]
    f["o"] = [
        ("o-ccw", 0.55, "from the top, anticlockwise", [ellipse(0, 2, 6, 7, 90, False)]),
        ("o-cw", 0.3, "from the top, clockwise", [ellipse(0, 2, 6, 7, 90, True)]),
    ]
    f["O"] = [
        ("O-ccw", 0.55, "from the top, anticlockwise", [ellipse(0, -1.5, 8, 10.5, 90, False)]),
        ("O-cw", 0.3, "from the top, clockwise", [ellipse(0, -1.5, 8, 10.5, 90, True)]),
    ]
    f["E"] = [
        ("E-stem-bars", 0.3, "print manuscript: the stem, then the bars top to bottom",
         [L((-6, -12), (-6, 9)), L((-6, -12), (7, -12)), L((-6, -2), (4, -2)), L((-6, 9), (7, 9))]),
        ("E-L-first", 0.2, "the L (stem and base) in one stroke, then the top and middle bars",
         [L((-6, -12), (-6, 9), (7, 9)), L((-6, -12), (7, -12)), L((-6, -2), (4, -2))]),
        ("E-C-bar", 0.2, "the top bar, stem and base as one angular C, then the middle bar",
         [L((7, -12), (-6, -12), (-6, 9), (7, 9)), L((-6, -2), (4, -2))]),
        ("E-one", 0.1, "one stroke with the middle bar doubled back",
         [L((7, -12), (-6, -12), (-6, -2), (4, -2), (-6, -2), (-6, 9), (7, 9))]),
        ("E-epsilon", 0.1, "rounded capital E of cursive-taught hands, one stroke",
         [S((5, -10), (2, -12), (-2, -12), (-5, -10), (-5, -6), (-2, -2.5), "|", (-5.5, 0),
            (-7, 4), (-5, 8), (0, 9.5), (4, 9), (7, 6.5))]),
    ]
    f["F"] = [
        ("F-stem-bars", 0.35, "print manuscript: the stem, the top bar, the middle bar",
         [L((-6, -12), (-6, 9)), L((-6, -12), (7, -12)), L((-6, -2), (4, -2))]),
        ("F-gamma", 0.35, "the top bar right to left and down the stem in one stroke, then the bar",
         [L((7, -12), (-6, -12), (-6, 9)), L((-6, -2), (4, -2))]),
        ("F-bars-first", 0.1, "the top bar first, then the stem, then the middle bar",
         [L((-6, -12), (7, -12)), L((-6, -12), (-6, 9)), L((-6, -2), (4, -2))]),
    ]
    f["t"] = [
        ("t-cross", 0.35, "print manuscript: a straight stem, then the cross bar",
         [L((0, -11), (0, 9)), L((-4, -5), (5, -5))]),
        ("t-hook", 0.3, "the stem curving right at its foot, then the cross bar",
         [S((0, -11), (0, 5), (1.5, 8.5), (4, 9), (6, 8)), L((-4, -5), (5, -5))]),
        ("t-bar-first", 0.1, "the cross bar first, then the stem",
         [L((-4, -5), (5, -5)), S((0, -11), (0, 5), (1.5, 8.5), (4, 9))]),
        ("t-plus", 0.05, "a plain cross, both strokes equal", [L((0, -11), (0, 9)), L((-5, -4), (5, -4))]),
    ]
    f["k"] = [
        ("k-three", 0.35, "print manuscript: the stem, the arm in, the leg out",
         [L((-5, -12), (-5, 9)), L((5, -5), (-5, 3)), L((-2, 1), (6, 9))]),
        ("k-two", 0.4, "the stem, then arm and leg in one stroke meeting the stem",
         [L((-5, -12), (-5, 9)), L((5, -5), (-4.5, 2.5), (6, 9))]),
        ("k-one", 0.03, "one stroke: up the stem again to draw arm and leg",
         [L((-5, -12), (-5, 9), (-5, 3), (5, -5), (-4, 2.5), (6, 9))]),
    ]
    f["K"] = [
        ("K-three", 0.4, "print manuscript: the stem, the arm in, the leg out",
         [L((-6, -12), (-6, 9)), L((7, -12), (-6, 0)), L((-2, -4), (7, 9))]),
        ("K-two", 0.4, "the stem, then arm and leg in one stroke",
         [L((-6, -12), (-6, 9)), L((7, -12), (-5, -1), (7, 9))]),
    ]
    f["x"] = [
        ("x-down-down", 0.55, "print manuscript: both diagonals downward, left one first",
         [L((-5, -5), (6, 9)), L((6, -5), (-5, 9))]),
        ("x-right-first", 0.2, "the right-hand diagonal first", [L((6, -5), (-5, 9)), L((-5, -5), (6, 9))]),
        ("x-up", 0.1, "the second diagonal drawn upward", [L((-5, -5), (6, 9)), L((-5, 9), (6, -5))]),
        ("x-crossed-z", 0.05, "a one-stroke x of cursive hands, the second diagonal climbing back",
         [L((-5, -5), (6, 9), (6, -5), (-5, 9))]),
    ]
    f["X"] = [
        ("X-down-down", 0.6, "print manuscript: both diagonals downward",
         [L((-7, -12), (7, 9)), L((7, -12), (-7, 9))]),
        ("X-right-first", 0.25, "the right-hand diagonal first", [L((7, -12), (-7, 9)), L((-7, -12), (7, 9))]),
    ]
    f["y"] = [
        ("y-print", 0.4, "print manuscript: the short arm, then the long diagonal",
         [L((-6, -5), (0, 9)), L((6, -5), (-4, 16))]),
        ("y-one", 0.3, "one stroke: down and up the v, then down the tail",
         [L((-6, -5), (0, 8), (6, -5), (1, 10), (-3, 16))]),
        ("y-u", 0.15, "the u-bowl, then the stem with a hook",
         [S((-6, -5), (-6, 2), (-3, 5), (5, 5)), S((5, -5), (5, 12), (1, 15), (-4, 14))]),
    ]
    f["Y"] = [
        ("Y-three", 0.35, "print manuscript: two arms to the middle, then the stem",
         [L((-7, -12), (0, -2)), L((7, -12), (0, -2)), L((0, -2), (0, 9))]),
        ("Y-two", 0.45, "the left arm and the stem in one stroke, then the right arm",
         [L((-7, -12), (0, -2), (0, 9)), L((7, -12), (0, -2))]),
        ("Y-v-stem", 0.15, "the v in one stroke, then the stem", [L((-7, -12), (0, -2), (7, -12)), L((0, -2), (0, 9))]),
    ]
    f["j"] = [
        ("j-hook-dot", 0.55, "print manuscript: the hooked stem, then the dot",
         [S((1, -5), (1, 12), (-0.5, 15.5), (-3.5, 16), (-5, 14)), handforms.D(1, -10)]),
        ("j-dot-first", 0.1, "the dot first, then the stem", [handforms.D(1, -10),
                                                              S((1, -5), (1, 12), (-0.5, 15.5), (-3.5, 16), (-5, 14))]),
    ]
    f["i"] = [
        ("i-stem-dot", 0.6, "print manuscript: the stem, then the dot",
         [L((0, -5), (0, 9)), handforms.D(0, -10)]),
        ("i-dot-first", 0.1, "the dot first, then the stem", [handforms.D(0, -10), L((0, -5), (0, 9))]),
    ]
    f["l"] = [
        ("l-stick", 0.5, "print manuscript: one downstroke", [L((0, -12), (0, 9))]),
        ("l-foot", 0.25, "the stem with a curl to the right at its foot (school print)",
         [S((0, -12), (0, 5), (1, 8.5), (4, 9), (6, 8))]),
    ]
    f["I"] = [
        ("I-stick", 0.6, "print manuscript: one downstroke", [L((0, -12), (0, 9))]),
        ("I-serifs", 0.2, "with top and foot bars, the stem first",
         [L((0, -12), (0, 9)), L((-4, -12), (4, -12)), L((-4, 9), (4, 9))]),
        ("I-bar-stem-bar", 0.15, "the top bar, the stem, the foot bar (school print order)",
         [L((-4, -12), (4, -12)), L((0, -12), (0, 9)), L((-4, 9), (4, 9))]),
    ]
    f["J"] = [
        ("J-hook", 0.5, "print manuscript: the stem and its hook", [S((3, -12), (3, 5), (1, 8.5), (-2, 9.5), (-5, 8), (-6, 5))]),
        ("J-bar", 0.3, "with a top bar", [L((-3, -12), (7, -12)), S((3, -12), (3, 5), (0, 9), (-3, 9), (-6, 6))]),
    ]
    f["z"] = [
        ("z-print", 0.6, "print manuscript: one stroke across, down, across", [L((-5, -5), (5, -5), (-5, 9), (5, 9))]),
        ("z-crossed", 0.2, "continental z with a cross bar", [L((-5, -5), (5, -5), (-5, 9), (5, 9)), L((-3, 2), (3, 2))]),
        ("z-short-top", 0.2, "a quick z: the top bar short and set in, the base long",
         [L((-2.5, -5), (5, -5), (-6, 9), (6, 9))]),
    ]
    f["Z"] = [
        ("Z-print", 0.6, "print manuscript: one stroke across, down, across", [L((-7, -12), (7, -12), (-7, 9), (7, 9))]),
        ("Z-crossed", 0.25, "continental Z with a cross bar", [L((-7, -12), (7, -12), (-7, 9), (7, 9)), L((-4, -1), (4, -1))]),
    ]
    # The capitals' bowls: B's two bumps from the top of the stem back to
    # its foot, and the one bowl of R (back to the stem at the waist).
    bumps = ((1, -12), (4.5, -10.5), (5, -7), (2.5, -3.8), "|", (-5, -2.5), "|", (1, -2.5),
             (5, -0.5), (6.5, 3.5), (5, 7.5), (1, 9), "|", (-6, 9))
    bowl_r = ((1, -12), (4.5, -10.5), (5.5, -7), (3, -3.5), "|", (-5, -2.5))
    f["B"] = [
        ("B-one-retrace", 0.1, "continuous print: down the stem, back up it, both bumps",
         [S((-6, -12), "|", (-6, 9), "|", (-6, -12), "|", *bumps)]),
        ("B-one-up", 0.15, "one stroke from the foot: up the stem, both bumps back down to it",
         [S((-6, 9), "|", (-6, -12), "|", *bumps)]),
    ]
    f["R"] = [
        ("R-stem-bowl-leg", 0.2, "print manuscript: the stem, then the bowl and the leg in one stroke",
         [L((-6, -12), (-6, 9)), S((-6, -12), "|", *bowl_r, "|", (6, 9))]),
        ("R-one-retrace", 0.2, "continuous print: down the stem, back up it, the bowl and the leg",
         [S((-6, -12), "|", (-6, 9), "|", (-6, -12), "|", *bowl_r, "|", (6, 9))]),
        ("R-one-up", 0.15, "one stroke from the foot: up the stem, the bowl and the leg",
         [S((-6, 9), "|", (-6, -12), "|", *bowl_r, "|", (6, 9))]),
    ]
    f["A"] = [("A-one-bar", 0.35, "the two legs in one stroke, then the bar",
               [L((-8, 9), (0, -12), (8, 9)), L((-5, 2), (5, 2))])]
    f["T"] = [("T-bar-first", 0.45, "print manuscript: the bar, then the stem",
               [L((-7, -12), (7, -12)), L((0, -12), (0, 9))])]
    f["M"] = [("M-one", 0.4, "one stroke up, down to the middle, up, down",
               [L((-8, 9), (-8, -12), (0, 5), (8, -12), (8, 9))]),
              ("M-one-mid", 0.2, "one stroke from the foot, the middle point at half height",
               [L((-8, 9), (-8, -12), (0, -1), (8, -12), (8, 9))]),
              ("M-stem-rest", 0.25, "print manuscript: the left stem, then from its top down to the "
               "middle, up, and down the right stem",
               [L((-8, -12), (-8, 9)), L((-8, -12), (0, 5), (8, -12), (8, 9))]),
              ("M-one-retrace", 0.15, "continuous print: down the left stem, back up it, on round the rest",
               [L((-8, -12), (-8, 9), (-8, -12), (0, 5), (8, -12), (8, 9))]),
              ("M-arches", 0.1, "rounded print: the stem, then two arches down to the line, as a large m",
               [L((-8, -12), (-8, 9)), S((-8, -7), (-6, -11), (-3, -12), (-1, -11), (0, -7), (0, 9)),
                S((0, -7), (2, -11), (5, -12), (7, -11), (8, -7), (8, 9))])]
    f["N"] = [("N-one", 0.45, "one stroke up, down the diagonal, up",
               [L((-7, 9), (-7, -12), (7, 9), (7, -12))])]
    f["h"] = [("h-one", 0.3, "one stroke: down the stem, back up it and over the arch",
               [S((-5, -12), (-5, 9), "|", (-5, 0), (-3, -3.5), (0, -5), (3, -4), (5, -1),
                  (5, 9))])]
    f["m"] = [("m-one", 0.4, "print manuscript in one stroke: down the stem, back up, over both "
               "arches, the middle stem retraced",
               [S((-8, -5), (-8, 9), "|", *arches)]),
              ("m-stem-arches", 0.25, "the stem, then both arches in one stroke, the middle "
               "stem retraced",
               [L((-8, -5), (-8, 9)), S(*arches)])]
    f["f"] = [("f-bar-first", 0.12, "the cross bar first, then the hooked stem from the top",
               [L((-4, -5), (4, -5)), S((5, -10), (3, -12), (0, -11.5), (-1, -8), (-1, 9))])]
    f["u"] = [("u-stick", 0.35, "ball-and-stick: the cup, then the stick",
               [S((-5, -5), (-5, 4), (-3, 8), (0, 9), (3, 8), (5, 4), (5, -5)), L((5, -5), (5, 9))])]
    return f


def _named(entries):
    return [Form(n, w, note, [list(s) for s in strokes]) for n, w, note, strokes in entries]


def _normalise(forms):
    """A code's forms with weights summing to 1 (shares as given)."""
    total = sum(f.weight for f in forms)
    return [f._replace(weight=f.weight / total) for f in forms]


_digit_cache = None
_letter_cache = None
_symbol_cache = None
# Symbols a hand writes as the same shape as a commoner symbol (what tells
# them apart, the size or the place, the character frame scales away): the
# generator gives them copies of that symbol's templates, so the commoner
# one comes first and the look-alike second; where the place decides, the
# position rules of post-processing turn the commoner one into it.
SAME_SHAPE = {
    0x005F: 0x2D,  # low line: a dash in the lowest third of the area becomes it
    0x00B7: 0x2E,  # middle dot: a dot high in the area becomes it
    0x00AD: 0x2D,  # soft hyphen
    0x2013: 0x2D,  # en dash: only its length differs
    0x2014: 0x2D,  # em dash
    0x00AF: 0x2D,  # macron: a bar written high
    0x2022: 0x2E,  # bullet: a dot written larger
    0x02C6: 0x5E,  # modifier circumflex: a small caret
    0x02DC: 0x7E,  # small tilde
    0x2032: 0x27,  # prime: a tick, as the apostrophe
    0x201B: 0x60,  # reversed comma quote: a tick down to the right, as the grave
    0x201C: 0x22,  # double quotes: two ticks
    0x201D: 0x22,
    0x201E: 0x22,  # low double quote: two ticks written low
    0x2039: 0x3C,  # single angle quotes: a small < or >
    0x203A: 0x3E,
    0x00B8: 0x3E,  # cedilla: a small hook of the same turn as >
    0x00A6: 0x7C,  # broken bar, where written in one stroke: a bar
}
# The weight an ASCII symbol's written-out forms take; its print face (the
# font's strokes and order) keeps the rest.
SYMBOL_SHARE = 0.6


def _symbol_forms(code):
    """Catalogued forms of an ASCII symbol: the written-out ones and the
    print face; None for a symbol not written out here."""
    global _symbol_cache
    if _symbol_cache is None:
        _symbol_cache = _symbols()
    own = _symbol_cache.get(chr(code))
    if own is None:
        return None
    own = _normalise(_named(own))
    out = [f._replace(weight=f.weight * SYMBOL_SHARE) for f in own]
    return out + [Form("sym-%04X" % code, 1 - SYMBOL_SHARE,
                       "print face of the single-line font (its own stroke order)",
                       [list(s) for s in shapes.shape(code)])]


def _latin_forms(code):
    """Catalogued forms of an ASCII letter or digit: the written-out ones,
    the print face, the joined-script forms and the traced handwriting
    faces, the last three sharing what weight the written-out ones leave.

    The inks a letter is trained on are shared otherwise: as the models
    were always trained, half of them of the print face and half of the
    joined-script and traced forms evenly; the written-out forms add half
    as many again, by weight."""
    global _digit_cache, _letter_cache
    if _digit_cache is None:
        _digit_cache, _letter_cache = _digits(), _letters()
    ch = chr(code)
    print_face = [list(s) for s in shapes.latin(ch)]
    if ch in _digit_cache:
        own = _normalise(_named(_digit_cache[ch]))
        out = [f._replace(weight=f.weight * DIGIT_SHARE) for f in own]
        return _normalise(out + [Form("%s-face" % ch, 1 - DIGIT_SHARE,
                                      "print face of the single-line font (its own stroke order)",
                                      print_face)])
    own = _named(_letter_cache.get(ch, []))
    written = sum(f.weight for f in own)
    scale = min(1.0, WRITTEN_SHARE / written) if own else 1.0
    rest = 1.0 - written * scale
    variants = [("%s-script%d" % (ch, i + 1), 0.6 / len(handforms.forms(code)),
                 "joined-script form of cursive-taught hands", s)
                for i, s in enumerate(handforms.forms(code))]
    variants += [("%s-traced%d" % (ch, i + 1), 0.4 / len(fontstrokes.forms(code)),
                  "traced from a handwriting-style font (FONT-SOURCES-NOTICE)", s)
                 for i, s in enumerate(fontstrokes.forms(code))]
    variant_share = 0.5 / max(1, len(variants))
    out = [f._replace(weight=f.weight * scale, share=0.5 * f.weight / written) for f in own]
    face = [i for i, f in enumerate(out) if f.strokes == print_face]
    if face:
        out[face[0]] = out[face[0]]._replace(share=out[face[0]].share + 0.5)
    else:
        out.append(Form("%s-face" % ch, rest * 0.5,
                        "print face of the single-line font (print manuscript)", print_face, 0.5))
    for n, w, note, strokes in variants:
        out.append(Form(n, rest * 0.5 * w, note, [list(s) for s in strokes], variant_share))
    return _normalise(out)


# The weight of a symbol's strokes written in the other order: below
# KEEP_WEIGHT, so the order takes a template only where the room gains by it
# (a template of its own for each cost font-derived letters and printed
# words more than it gained symbols).
SYMBOL_ORDER = 0.09


def _reordered(name, strokes, note, other=0.2):
    """The print form and, for two or three strokes, the order reversed."""
    out = [Form(name, 1 - other, note, strokes)]
    if 2 <= len(strokes) <= 3 and not any(len(s) == 1 for s in strokes):
        out.append(Form(name + "-order", other, "the same strokes in the other order",
                        list(reversed(strokes))))
    return out


# Greek school print: the forms taught in the primary school (print
# manuscript) that differ from the single-line print face, written out.
# Small letters span -5..9 with descenders to 16 and ascenders to -12,
# capitals -12..9, as the Latin letters.
def _greek_school():
    f = {}
    f["α"] = [("α-one", 0.6, "school print: the loop anticlockwise from its right, on into the tail",
               [S((4, -1), (2, -4.5), (-1, -5), (-4.5, -3), (-6, 1), (-5, 6), (-2, 9), (1, 8),
                  (4, 3), (6, -1), "|", (7, 6), (8.5, 9))])]
    f["β"] = [("β-from-foot", 0.5, "school print: up the stem from the descender, the two bowls "
               "clockwise in one stroke",
               [S((-5, 16), (-5, -6), (-3.5, -10.5), (0, -12), (3.5, -10.5), (4, -7), (1, -3.5),
                  (-2, -3), "|", (2, -2.5), (5.5, 0.5), (5.5, 5.5), (2, 9), (-2, 8.5), (-5, 6))])]
    f["γ"] = [("γ-one", 0.6, "school print: the left arm down into the loop of the descender and up "
               "the right arm, one stroke",
               [S((-7, -4), (-4, -4.5), (-1, 2), (0, 10), (-1, 15), (0.5, 16), (1.5, 12), (1, 8),
                  (4, 0), (7, -5))])]
    f["ε"] = [("ε-one", 0.6, "school print: the upper arc from the top right, a turn at the middle, "
               "the lower arc, one stroke",
               [S((5, -3.5), (2, -5), (-2, -4.5), (-4, -2), (-2.5, 1), (1, 2), "|", (-3, 2.5),
                  (-5, 5), (-3.5, 8.5), (0.5, 9.5), (4.5, 7.5))])]
    f["ζ"] = [("ζ-one", 0.6, "school print: the short bar, down to the left and round along the "
               "line into the hook below, one stroke",
               [S((-3, -12), "|", (4, -12), "|", (-2, -6), (-5, 0), (-4.5, 5.5), (0, 8.5),
                  (3.5, 10.5), (3, 14), (0, 16))])]
    f["η"] = [("η-one", 0.6, "school print: the short left stem, back up and over the arch into the "
               "long right descender, one stroke",
               [S((-5, -5), "|", (-5, 9), "|", (-5, 0), (-3, -4), (0, -5), (3.5, -3.5), (5, 0),
                  (5, 16))])]
    f["θ"] = [("θ-oval-bar", 0.5, "school print: the oval from the top anticlockwise, then the bar "
               "across its middle",
               [ellipse(0, -1.5, 5, 10.5, 90, False), L((-5, -1.5), (5, -1.5))])]
    f["κ"] = [("κ-two", 0.5, "school print: the stem, then the arm and the leg in one stroke",
               [L((-5, -5), (-5, 9)), L((5, -5), (-4.5, 2), (5, 9))])]
    f["μ"] = [("μ-one", 0.5, "school print: down the long stem, back up it, round the cup and down "
               "its right side, one stroke",
               [S((-5, -5), "|", (-5, 16), "|", (-5, 4), (-3, 8.5), (0, 9), (3, 7.5), (5, 3),
                  "|", (5, -5), "|", (5, 9))]),
              ("μ-stem-first", 0.3, "the long stem, then the cup and right side",
               [L((-5, -5), (-5, 16)), S((-5, 4), (-3, 8.5), (0, 9), (3, 7.5), (5, 3), "|",
                                         (5, -5), "|", (5, 9))])]
    f["ν"] = [("ν-one", 0.6, "school print: down the left side round into the right arm, one stroke",
               [S((-6, -5), (-5, 2), (-2, 9), "|", (3, 3), (6, -5))])]
    f["ξ"] = [("ξ-one", 0.5, "school print: the upper bow, the lower bow and the hook below, one "
               "stroke from the top",
               [S((4, -12), (-1, -11.5), (-3.5, -8.5), (-1, -5.5), (3, -5), "|", (-2, -4.5),
                  (-5, -1), (-4.5, 4), (0, 7.5), (3.5, 10), (3, 14), (0, 16))])]
    f["ο"] = [("ο-cw", 0.25, "from the top, clockwise", [ellipse(0, 2, 6, 7, 90, True)])]
    f["π"] = [("π-bar-first", 0.3, "school print: the bar, then the two legs left to right",
               [L((-8, -5), (8, -5)), L((-4, -5), (-5, 9)), L((4, -5), (5, 9))])]
    f["ρ"] = [("ρ-from-tail", 0.5, "school print: up from the foot of the descender, round the bowl "
               "clockwise",
               [S((-5, 16), (-5, 2), (-3.5, -3.5), (0, -5), (4, -3), (5.5, 2), (4, 7), (0, 9),
                  (-4, 7.5))])]
    f["σ"] = [("σ-bar-last", 0.15, "the round anticlockwise from the top, then the bar to the right",
               [ellipse(-1, 2.5, 5.5, 6.5, 90, False), L((-1, -4), (7, -5))])]
    f["τ"] = [("τ-bar-stem", 0.6, "school print: the bar, then the stem down from its middle",
               [L((-7, -5), (7, -5)), S((0, -5), (0, 6), (1.5, 9), (4, 8.5))])]
    f["ψ"] = [("ψ-cup-stem", 0.5, "school print: the cup, then the long stem through it",
               [S((-7, -5), (-6, 3), (-3, 7), (0, 8), (3, 7), (6, 3), (7, -5)), L((0, -12), (0, 16))])]
    f["ω"] = [("ω-one", 0.6, "school print: the two bowls in one stroke from the left",
               [S((-4, -5), (-7, 1), (-6, 7), (-3, 9), (-0.5, 6), (0, 1), "|", (0.5, 6), (3, 9),
                  (6, 7), (7, 1), (4, -5))])]
    # Capitals as the print manuscript of the school writes them.
    f["Α"] = [("Α-two", 0.5, "school print: the two legs in one stroke, then the bar",
               [L((-8, 9), (0, -12), (8, 9)), L((-5, 2), (5, 2))])]
    f["Β"] = [("Β-two", 0.5, "school print: the stem, then the two bowls in one stroke",
               [L((-6, -12), (-6, 9)), S((-6, -12), (2, -12), (5, -10), (5, -5), (1, -2.5), "|",
                                        (-6, -2.5), "|", (2, -2.5), (6, 0), (6, 6), (2, 9), (-6, 9))])]
    f["Γ"] = [("Γ-one", 0.5, "school print: the bar from the right and down the stem, one stroke",
               [L((6, -12), (-6, -12), (-6, 9))])]
    f["Δ"] = [("Δ-one", 0.5, "school print: the triangle in one stroke from its top",
               [L((0, -12), (-8, 9), (8, 9), (0, -12))])]
    f["Ζ"] = [("Ζ-one", 0.6, "school print: across, down, across in one stroke",
               [L((-7, -12), (7, -12), (-7, 9), (7, 9))])]
    f["Κ"] = [("Κ-two", 0.5, "school print: the stem, then the arm and the leg in one stroke",
               [L((-6, -12), (-6, 9)), L((7, -12), (-5, -1), (7, 9))])]
    f["Λ"] = [("Λ-one", 0.5, "school print: up and down in one stroke", [L((-8, 9), (0, -12), (8, 9))])]
    f["Μ"] = [("Μ-one", 0.5, "school print: up, down to the middle, up, down in one stroke",
               [L((-8, 9), (-8, -12), (0, 5), (8, -12), (8, 9))])]
    f["Ν"] = [("Ν-one", 0.5, "school print: up, down the diagonal, up in one stroke",
               [L((-7, 9), (-7, -12), (7, 9), (7, -12))])]
    f["Π"] = [("Π-two", 0.5, "school print: the left stem, then the bar and the right stem in one",
               [L((-7, -12), (-7, 9)), L((-7, -12), (7, -12), (7, 9))])]
    f["Σ"] = [("Σ-one", 0.6, "school print: the top bar from the right, in to the middle point, out "
               "and the base bar, one stroke",
               [L((7, -12), (-7, -12), (1, -1.5), (-7, 9), (7, 9))])]
    f["Τ"] = [("Τ-bar-first", 0.5, "school print: the bar, then the stem", [L((-7, -12), (7, -12)),
                                                                          L((0, -12), (0, 9))])]
    return f


_greek_cache = None


def _greek(code, base):
    """Greek: the print face (the tonos last) and the other order, or for a
    letter some write with the tonos first, that order; beside them the
    school print forms that differ from the face."""
    global _greek_cache
    if _greek_cache is None:
        _greek_cache = _greek_school()
    name, note = "greek-%04X" % code, "single-line Greek print face"
    if code in TONOS_FIRST:
        return [Form(name, 0.8, note, base),
                Form(name + "-tonos-first", 0.2, "the tonos written before the letter",
                     base[-1:] + base[:-1], parts=1)]
    out = _reordered(name, base, note)
    if code == 0x03B1:
        # The print alpha: its loop (an omicron), then the tail.
        out[0] = out[0]._replace(parts=1)
    school = _greek_cache.get(chr(code))
    if not school:
        return out
    # The school forms' weights are their shares of writers; the print
    # face and its other order keep the rest.
    school = _named(school)
    rest = 1 - sum(f.weight for f in school)
    return [f._replace(weight=f.weight * rest) for f in out] + school


# Cyrillic school print: the forms of the print manuscript taught in the
# primary school, and the common hand-printed orders, that differ from the
# single-line print. Capitals -12..9; the small letters are the same
# shapes at x-height (-5..9) unless written out, the descenders of д, ц, щ
# reaching 13.
def _x_height(strokes):
    """A capital's strokes as its small letter: at x-height, a little
    narrower, the descenders kept shorter."""
    def at(p):
        x, y = p
        return (x * 0.8, -5 + (y + 12) * 14 / 21 if y <= 9 else 9 + (y - 9) * 0.8)
    return [[at(p) for p in st] for st in strokes]


# Letters written as their Latin look-alikes, whose written-out Latin forms
# they share (the look-alikes' own forms; the rounded M is a Latin hand's).
_CYR_LATIN_FORMS = {"А": "A", "Е": "E", "К": "K", "М": "M", "О": "O", "Т": "T", "Х": "X",
                    "а": "a", "о": "o", "у": "y", "х": "x"}
_CYR_LATIN_SKIP = ("M-arches",)
# Small letters written as their capital's Latin look-alike at x-height.
_CYR_SMALL_LATIN = "км"


def _cyrillic_school():
    f = {}
    stem = L((-6, -12), (-6, 9))
    bowls = S((-6, -12), (2, -12), (5, -10), (5, -5), (1, -2.5), "|", (-6, -2.5), "|", (2, -2.5),
              (6, 0), (6, 6), (2, 9), (-6, 9))
    f["Б"] = [("Б-bar-first", 0.3, "school print: the top bar, then the stem and the bowl in one "
               "stroke",
               [L((-6, -12), (6, -12)),
                S((-6, -12), "|", (-6, 9), "|", (2, 9), (5.5, 7), (6, 3.5), (4.5, 0), (1, -2),
                  (-6, -2))])]
    f["б"] = [("б-flag-last", 0.2, "the round body as a 6 from the top, then the flag",
               [S((3, -10), (-1, -9), (-4.5, -5), (-6, 1), (-5, 6.5), (-1.5, 9), (2.5, 8.5),
                  (5, 5), (4.5, 0.5), (1, -1.5), (-3, -1), (-5.5, 2)),
                L((3, -10), (7, -12))])]
    f["В"] = [("В-two", 0.45, "school print: the stem, then the two bowls in one stroke",
               [stem, bowls]),
              ("В-one", 0.15, "down the stem and back up it into the two bowls, one stroke",
               [L((-6, -12), (-6, 9), (-6, -12))[:-1] + bowls])]
    f["Г"] = [("Г-two", 0.35, "school print: the stem, then the bar from its top to the right",
               [stem, L((-6, -12), (7, -12))]),
              ("Г-one-up", 0.2, "up the stem from its foot and along the bar, one stroke",
               [L((-6, 9), (-6, -12), (7, -12))])]
    feet = L((-9, 12.5), (-9, 9), (9, 9), (9, 12.5))
    f["Д"] = [("Д-roof-base", 0.45, "school print: the roof in one stroke (up the left leg, the "
               "top, down the right side), then the base with its two descenders",
               [S((-7, 9), (-5.5, 2), (-5, -12), "|", (6, -12), "|", (6, 9)), feet]),
              ("Д-delta", 0.15, "a triangle in one stroke from its top, then the base with its "
               "descenders", [L((0, -12), (-7, 9), (7, 9), (0, -12)), feet])]
    f["Ж"] = [("Ж-stem-first", 0.3, "the stem, then the left and the right halves",
               [L((0, -12), (0, 9)), L((-9, -12), (0, -2), (-9, 9)), L((9, -12), (0, -2), (9, 9))]),
              ("Ж-x-stem", 0.15, "two crossing diagonals, then the stem through them",
               [L((-9, -12), (9, 9)), L((9, -12), (-9, 9)), L((0, -12), (0, 9))])]
    f["И"] = [("И-two", 0.3, "school print: the left stem, then the diagonal up and the right "
               "stem down in one stroke",
               [L((-7, -12), (-7, 9)), L((-7, 9), (7, -12), (7, 9))]),
              ("И-three", 0.15, "the two stems, then the diagonal from the top right",
               [L((-7, -12), (-7, 9)), L((7, -12), (7, 9)), L((7, -12), (-7, 9))])]
    breve = S((-3, -16.5), (-1.5, -14.5), (0, -14), (1.5, -14.5), (3, -16.5))
    f["Й"] = [(n.replace("И", "Й"), w, note + ", then the breve", st + [breve])
              for n, w, note, st in f["И"]]
    f["Л"] = [("Л-two", 0.25, "the left leg down from the top to its hooked foot, then the top "
               "and the right stem",
               [S((-5, -12), (-5.5, 2), (-6.5, 7), (-8.5, 9)), L((-5, -12), (7, -12), (7, 9))]),
              ("Л-lambda", 0.2, "up and down as a lambda, one stroke", [L((-8, 9), (0, -12), (8, 9))])]
    f["Н"] = [("Н-stem-bar-stem", 0.35, "the left stem, the bar, the right stem",
               [L((-7, -12), (-7, 9)), L((-7, -1.5), (7, -1.5)), L((7, -12), (7, 9))])]
    f["П"] = [("П-two", 0.35, "school print: the left stem, then the bar and the right stem in one",
               [L((-7, -12), (-7, 9)), L((-7, -12), (7, -12), (7, 9))]),
              ("П-three", 0.15, "the two stems, then the bar",
               [L((-7, -12), (-7, 9)), L((7, -12), (7, 9)), L((-7, -12), (7, -12))])]
    f["Р"] = [("Р-one", 0.25, "up the stem from its foot and round the bowl, one stroke",
               [S((-6, 9), "|", (-6, -12), "|", (2, -12), (5.5, -10), (6, -6), (5, -3), (1, -1.5),
                  (-6, -1.5))])]
    f["У"] = [("У-two", 0.4, "school print: the short left arm, then the long right arm",
               [L((-7, -12), (0, 0)), L((7, -12), (-3, 9))]),
              ("У-one", 0.2, "down the left arm, back up to the right and down the long arm, one "
               "stroke", [L((-7, -12), (0, 0), (7, -12), (-3, 9))])]
    oval = ellipse(0, -3, 8, 6.5, 90, False)
    f["Ф"] = [("Ф-oval-stem", 0.35, "school print: the oval from the top anticlockwise, then the "
               "stem through it", [oval, L((0, -12), (0, 9))]),
              ("Ф-stem-oval", 0.3, "the stem, then the oval", [L((0, -12), (0, 9)), oval])]
    f["Ц"] = [("Ц-cup-tail", 0.3, "down the left stem, along the base, up the right stem, then "
               "the tail", [L((-7, -12), (-7, 9), (7, 9), (7, -12)), L((7, 9), (8.5, 13))]),
              ("Ц-stems-base", 0.2, "the two stems, then the base and its tail in one stroke",
               [L((-7, -12), (-7, 9)), L((7, -12), (7, 9)), L((-7, 9), (7, 9), (8.5, 13))])]
    f["Ч"] = [("Ч-one", 0.3, "down the left side and round, up to the top of the stem and down "
               "it, one stroke",
               [S((-6, -12), (-6, -5), (-4, -2), (0, -1), (6, -2), "|", (6, -12), "|", (6, 9))])]
    f["Ш"] = [("Ш-one", 0.2, "down, along, up the middle stem and down it again, along, up: one "
               "stroke", [L((-8, -12), (-8, 9), (0, 9), (0, -12), (0, 9), (8, 9), (8, -12))]),
              ("Ш-stems-base", 0.2, "the three stems, then the base",
               [L((-8, -12), (-8, 9)), L((0, -12), (0, 9)), L((8, -12), (8, 9)),
                L((-8, 9), (8, 9))])]
    f["Щ"] = [(n.replace("Ш", "Щ"), w, note + ", then the tail", st + [L((8, 9), (9.5, 13))])
              for n, w, note, st in f["Ш"]]
    f["Ю"] = [("Ю-two", 0.35, "the stem, then the bar running on round the oval",
               [L((-8, -12), (-8, 9)),
                L((-8, -1.5), (-3, -1.5))[:-1] + ellipse(3, -1.5, 6, 10.5, 180, True)])]
    f["Я"] = [("Я-bowl-stem-leg", 0.3, "the bowl from the top of the stem round to it, the stem, "
               "then the leg",
               [S((6, -12), "|", (-2, -12), (-5.5, -10), (-6, -6), (-4, -3), (-1, -2), "|", (6, -2)),
                L((6, -12), (6, 9)), L((0, -2), (-6, 9))])]
    # The small letters: the capitals' forms at x-height, and the forms of
    # their own.
    for big in "ВГДЖИЙЛНПЦЧШЩЮЯ":
        if big.lower() not in f:
            f[big.lower()] = [(n.replace(big, big.lower()), w, note, _x_height(st))
                              for n, w, note, st in f[big]]
    f["р"] = [("р-one", 0.25, "up the long stem from its foot and round the bowl, one stroke",
               [S((-5, 16), "|", (-5, -5), "|", (1, -5), (4.5, -3), (5, 2), (3.5, 7), (0, 9),
                  (-5, 8.5))])]
    f["т"] = [("т-bar-first", 0.35, "school print: the bar, then the stem from its middle",
               [L((-6, -5), (6, -5)), L((0, -5), (0, 9))]),
              ("т-m", 0.15, "the taught joined т: three arches like an m, kept in print",
               [S((-7, 9), "|", (-7, -5), "|", (-7, -2), (-5.5, -4.5), (-3.5, -5), (-2, -4),
                  (-1.5, -1), "|", (-1.5, 9), "|", (-1.5, -2), (0.5, -4.5), (2.5, -5), (4, -4),
                  (4.5, -1), (4.5, 9))])]
    f["ф"] = [("ф-oval-stem", 0.35, "school print: the oval at x-height, then the stem from the "
               "ascender to the descender", [ellipse(0, 2, 7, 6, 90, False), L((0, -12), (0, 16))]),
              ("ф-stem-oval", 0.3, "the stem, then the oval",
               [L((0, -12), (0, 16)), ellipse(0, 2, 7, 6, 90, False)])]
    f["д"] = f["д"] + [("д-round", 0.15, "the round д: the bowl anticlockwise, its back rising to "
                        "a hook over to the left, one stroke",
                        [S((4, 1), (1, -1), (-3, 0), (-5.5, 3.5), (-4.5, 7.5), (-1, 9), (3, 7.5),
                           (5, 3), (4.5, -3), (2, -7.5), (-1.5, -9.5), (-4, -9))])]
    return f


_cyr_school_cache = None


def _school_of(ch):
    """The written-out forms of one Cyrillic letter: its own school forms,
    or those of its Latin look-alike."""
    global _cyr_school_cache, _letter_cache, _digit_cache
    if _cyr_school_cache is None:
        _cyr_school_cache = _cyrillic_school()
    if _letter_cache is None:
        _digit_cache, _letter_cache = _digits(), _letters()
    if ch in _cyr_school_cache:
        return _named(_cyr_school_cache[ch])
    latin = _CYR_LATIN_FORMS.get(ch)
    small = ch in _CYR_SMALL_LATIN
    if small:
        latin = _CYR_LATIN_FORMS[ch.upper()]
    if latin is None:
        return []
    return [f._replace(name="%s%s" % (ch, f.name[1:]), strokes=_x_height(f.strokes) if small
                       else f.strokes, note=f.note + " (as the Latin look-alike)")
            for f in _named(_letter_cache.get(latin, [])) if f.name not in _CYR_LATIN_SKIP]


# The share of a Cyrillic letter's weight, beside its school forms, that
# the face of the font takes (its thick strokes in two lines each, as a
# printed page shows them); the single-line print keeps the rest.
CYRILLIC_FACE = 0.4
# The most of a Cyrillic letter's weight its school forms take.
CYRILLIC_SCHOOL = 0.6


def _cyrillic(code, base):
    """A Cyrillic letter of the basic alphabet: the school print forms that
    differ from the print, then the single-line print and the font's face
    sharing what weight the school forms leave."""
    ch = chr(code)
    face = shapes.cyrillic_face(ch)
    plain = [v for v in shapes.variants(code)] or ([base] if base != face else [])
    school = _school_of(ch)
    written = sum(f.weight for f in school)
    if written > CYRILLIC_SCHOOL:
        school = [f._replace(weight=f.weight * CYRILLIC_SCHOOL / written) for f in school]
    rest = 1 - sum(f.weight for f in school)
    out = list(school)
    single = rest * (1 - CYRILLIC_FACE) if len(face) <= 6 else rest
    for v in plain:
        out.append(Form("cyr-%04X-print" % code, single / len(plain),
                        "single-line print of the letter, no serifs", v))
    if len(face) <= 6 or not plain:
        out.append(Form("cyr-%04X-face" % code, rest - single if plain else rest,
                        "the print face, its thick strokes in two lines", face))
    return out


def check_parts(code, forms):
    """A form's composition variant must be one its code has, with as many
    strokes as the variant's two parts."""
    for f in forms:
        if not f.parts:
            continue
        left, right = PARTS[code][f.parts]
        if left + right != len(f.strokes):
            raise SystemExit("%s: variant %d has %d + %d strokes, the form %d"
                             % (f.name, f.parts, left, right, len(f.strokes)))


# The base forms an accented letter is composed from: those of at least
# this weight (the room of a set is shared by many accented letters).
COMPOSED_WEIGHT = 0.12


def _composed(code):
    """An accented letter: its base's heavier forms with the marks after
    them, and the heaviest also with the mark first, as some write it."""
    d = shapes._decompose(chr(code))
    if d is None:
        return None
    base, marks = d
    if not ("a" <= base.lower() <= "z") or not marks or any(m not in shapes._MARKS for m in marks):
        return None
    if base in "ij" and all(m in (0x0307,) for m in marks):
        return None
    if 0x0370 <= code:
        return None
    out = []
    heavy = [f for f in _latin_forms(ord(base)) if f.weight >= COMPOSED_WEIGHT]
    for f in sorted(heavy, key=lambda f: -f.weight):
        strokes = f.strokes
        if base in "ij":
            strokes = [s for s in strokes if not (len(s) <= 2 and s[0] == s[-1])]
        if not strokes:
            continue
        composed = shapes.compose(strokes, marks, base.isupper())
        share = f.weight if f.share is None else f.share
        if out or len(marks) != 1:
            out.append(Form(chr(code) + f.name[1:], f.weight, f.note + ", mark after", composed,
                            share))
            continue
        out.append(Form(chr(code) + f.name[1:], f.weight * 0.8, f.note + ", mark after",
                        composed, share * 0.8))
        out.append(Form(chr(code) + f.name[1:] + "-mark-first", f.weight * 0.2,
                        f.note + ", mark first", composed[len(strokes):] + composed[:len(strokes)],
                        share * 0.2))
    return _normalise(out) if out else None


def forms(code):
    """Every catalogued form of one model code's shape code (shapes.py's
    codes), weights summing to 1; None when no source has the code."""
    if 0x30 <= code <= 0x39 or (code < 128 and chr(code).isalpha()):
        return _latin_forms(code)
    composed = _composed(code) if code >= 0xC0 else None
    if composed:
        return composed
    base = shapes.shape(code)
    if base is None:
        return None
    if 0x0410 <= code <= 0x044F:
        return _normalise(_cyrillic(code, base))
    if 0x0400 <= code <= 0x04FF:
        return [Form("cyr-%04X-face" % code, 1.0, "single-line Cyrillic face", base)]
    if 0x0370 <= code <= 0x03FF:
        return _normalise(_greek(code, base))
    written = _symbol_forms(code) if code < 128 else None
    if written:
        return written
    out = _reordered("sym-%04X" % code, base, "print form of the symbol", SYMBOL_ORDER)
    for v in shapes.variants(code):
        out.append(Form("sym-%04X-variant" % code, 0.2, "a common variant form", v))
    return _normalise(out)
