#!/usr/bin/env python3
"""Writes the natural-form held-out ink of the handwriting engine.

Where the other held-out files take their strokes from font faces, this one
is drawn from the forms people actually write: for every digit, Latin
letter and symbol, the stroke counts, stroke orders, directions and start
points common in print handwriting and the school models (manuscript print,
ball-and-stick, continental digits), each form described here by its own
pen paths and given a share of the inks by how often it is written.

The pen paths sit in a box of 100 units of capital height, y down: capitals,
digits and ascenders from 0 to 100, the body of small letters from 40 to
100, descenders to 135. The variation is this generator's own: an
affine frame per ink (size, slant, aspect, a little rotation), each path
vertex moved a little, a slow wander of the pen, a start hook and an end
flick on some strokes, loops left a little open or overdrawn, and samples
spaced by a pen speed that is slow in curves and at the ends of strokes.

Every char line ends with "natural:<form>", the form its ink was drawn
from, so that results can be read per written form.

usage: gen_heldout_natural.py <output ink file> [inks per code]
"""
import math
import random
import sys

SEED = 27183
INKS_PER_CODE = 20


# ---- pen paths ---------------------------------------------------------
# A stroke is a list of points; an arc runs from angle a0 to a1 in degrees
# on the screen (0 right, 90 down): a1 > a0 turns clockwise, a1 < a0
# counterclockwise.

def arc(cx, cy, rx, ry, a0, a1):
    n = max(3, int(abs(a1 - a0) / 15))
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def path(*parts):
    """Joins lines (tuples) and arcs (lists) into one stroke."""
    out = []
    for p in parts:
        pts = p if isinstance(p, list) else [p]
        for q in pts:
            if not out or (abs(out[-1][0] - q[0]) + abs(out[-1][1] - q[1])) > 0.01:
                out.append(q)
    return out


def dot(x, y):
    return [(x, y), (x + 1.2, y + 1.5)]


def line(*pts):
    return list(pts)


# ---- the forms ---------------------------------------------------------
# Each code: a list of (form name, weight, strokes). Weights are rough
# shares among the writers of each form.

def digits():
    f = {}
    f['0'] = [
        ("oval-ccw-top", 6, [path(arc(30, 50, 26, 48, 275, -85))]),
        ("oval-cw-top", 3, [path(arc(30, 50, 26, 48, 265, 625))]),
        ("oval-ccw-right", 1, [path(arc(30, 50, 26, 48, 330, -30))]),
    ]
    f['1'] = [
        ("stick", 6, [line((32, 2), (30, 100))]),
        ("flag", 4, [path((12, 24), (33, 2), (31, 100))]),
        ("flag-base", 1, [path((12, 24), (33, 2), (31, 100)), line((12, 100), (50, 100))]),
    ]
    f['2'] = [
        ("curve-base", 7, [path(arc(30, 28, 24, 24, 200, 370), (4, 100), (56, 100))]),
        ("loop-base", 2, [path(arc(30, 28, 24, 24, 200, 370), (6, 96), arc(10, 92, 6, 6, 90, -200),
                                (56, 100))]),
        ("curve-open", 1, [path(arc(30, 30, 24, 26, 210, 390), (6, 98), (54, 99))]),
    ]
    f['3'] = [
        ("two-bumps", 7, [path(arc(28, 26, 22, 22, 200, 450), arc(28, 73, 25, 26, 270, 510))]),
        ("flat-top", 3, [path((6, 3), (52, 3), (24, 42), arc(28, 72, 26, 28, 260, 510))]),
    ]
    f['4'] = [
        ("open-two", 6, [path((30, 2), (4, 66), (58, 66)), line((44, 30), (44, 100))]),
        ("closed-one", 3, [path((44, 100), (44, 2), (3, 68), (60, 68))]),
        ("closed-two", 2, [path((44, 2), (3, 68), (60, 68)), line((44, 2), (44, 100))]),
    ]
    f['5'] = [
        ("bar-last", 5, [path((12, 4), (9, 44), arc(30, 68, 25, 30, 225, 495)), line((12, 4), (52, 4))]),
        ("bar-first", 3, [line((12, 4), (52, 4)), path((12, 4), (9, 44), arc(30, 68, 25, 30, 225, 495))]),
        ("one-stroke", 3, [path((52, 3), (12, 4), (9, 44), arc(30, 68, 25, 30, 225, 495))]),
    ]
    f['6'] = [
        ("top-loop-ccw", 8, [path(arc(46, 40, 38, 40, 300, 180), arc(30, 72, 24, 27, 180, -180))]),
        ("top-loop-cw", 2, [path((44, 2), (12, 52), arc(30, 72, 22, 26, 200, 560))]),
    ]
    f['7'] = [
        ("one-stroke", 7, [path((4, 4), (56, 4), (22, 100))]),
        ("crossed", 2, [path((4, 4), (56, 4), (22, 100)), line((18, 50), (54, 50))]),
        ("two-stroke", 1, [line((4, 4), (56, 4)), line((56, 4), (22, 100))]),
    ]
    f['8'] = [
        ("s-and-back", 6, [path(arc(30, 25, 22, 23, 340, 150), arc(30, 74, 26, 26, 270, 630),
                                arc(30, 25, 22, 23, 30, -20))]),
        ("two-loops", 2, [path(arc(30, 25, 20, 23, 270, -90)), path(arc(30, 74, 25, 26, 270, -90))]),
        ("right-first", 2, [path(arc(30, 25, 22, 23, 200, 390), arc(30, 74, 26, 26, 270, -90),
                                 arc(30, 25, 22, 23, 150, 200))]),
    ]
    f['9'] = [
        ("loop-ccw-stem", 6, [path(arc(30, 28, 24, 26, 350, -10), (52, 100))]),
        ("loop-cw-stem", 2, [path(arc(30, 28, 24, 26, -10, 350), (52, 100))]),
        ("loop-then-stem", 2, [path(arc(30, 28, 24, 26, 340, -20)), line((53, 16), (50, 100))]),
        ("curved-tail", 1, [path(arc(30, 28, 24, 26, 350, -10), (50, 70), arc(28, 78, 22, 22, 0, 120))]),
    ]
    return f


def small_letters():
    """Small letters: body 40-100, ascenders from 0, descenders to 135."""
    f = {}
    bowl_ccw = arc(28, 70, 22, 30, 330, -30)  # from the upper right round the left
    f['a'] = [
        ("bowl-stem-one", 6, [path(arc(28, 70, 22, 30, 320, -40), (50, 40), (51, 100))]),
        ("bowl-then-stem", 3, [path(bowl_ccw), line((50, 40), (51, 100))]),
        ("double-storey", 1, [path(arc(26, 52, 20, 14, 200, 360), (46, 100)),
                              path((46, 72), arc(26, 86, 20, 14, 280, -30))]),
    ]
    f['b'] = [
        ("stem-retrace-bowl", 6, [path((8, 0), (8, 100), (8, 66), arc(28, 72, 20, 28, 190, 540))]),
        ("stem-then-bowl", 4, [line((8, 0), (8, 100)), path((8, 60), arc(28, 72, 20, 28, 200, 530))]),
    ]
    f['c'] = [
        ("arc", 9, [path(arc(30, 70, 24, 30, 320, 45))]),
        ("arc-high-start", 1, [path(arc(30, 70, 24, 30, 290, 60))]),
    ]
    f['d'] = [
        ("bowl-up-down", 6, [path(arc(28, 72, 22, 28, 330, -30), (50, 0), (51, 100))]),
        ("bowl-then-stem", 4, [path(arc(28, 72, 22, 28, 330, -30)), line((50, 0), (51, 100))]),
    ]
    f['e'] = [
        ("bar-then-round", 10, [path((6, 70), (52, 70), arc(29, 70, 23, 30, 0, -300))]),
    ]
    f['f'] = [
        ("hook-then-bar", 7, [path(arc(36, 18, 14, 16, 330, 180), (22, 100)), line((6, 42), (42, 42))]),
        ("bar-then-hook", 2, [line((6, 42), (42, 42)), path(arc(36, 18, 14, 16, 330, 180), (22, 100))]),
        ("straight-stem", 1, [path((46, 4), (22, 4), (20, 100)), line((4, 42), (40, 42))]),
    ]
    f['g'] = [
        ("bowl-hook", 8, [path(arc(28, 64, 21, 24, 330, -30), (50, 40), (50, 118), arc(28, 118, 22, 16, 0, 160))]),
        ("bowl-then-hook", 2, [path(arc(28, 64, 21, 24, 330, -30)),
                               path((50, 40), (50, 118), arc(28, 118, 22, 16, 0, 160))]),
    ]
    f['h'] = [
        ("stem-retrace-arch", 6, [path((8, 0), (8, 100), (8, 62), arc(28, 64, 20, 20, 190, 360), (48, 100))]),
        ("stem-then-arch", 4, [line((8, 0), (8, 100)), path((8, 62), arc(28, 64, 20, 20, 190, 360), (48, 100))]),
    ]
    f['i'] = [
        ("stem-dot", 8, [line((10, 42), (10, 100)), dot(10, 22)]),
        ("dot-first", 2, [dot(10, 22), line((10, 42), (10, 100))]),
    ]
    f['j'] = [
        ("hook-dot", 8, [path((30, 42), (30, 118), arc(16, 118, 14, 14, 0, 160)), dot(30, 22)]),
        ("dot-first", 2, [dot(30, 22), path((30, 42), (30, 118), arc(16, 118, 14, 14, 0, 160))]),
    ]
    f['k'] = [
        ("stem-then-angle", 6, [line((8, 0), (8, 100)), path((44, 42), (9, 72), (46, 100))]),
        ("three-strokes", 2, [line((8, 0), (8, 100)), line((44, 42), (9, 72)), line((20, 64), (46, 100))]),
        ("one-stroke-loop", 2, [path((8, 0), (8, 100), (8, 74), arc(28, 58, 14, 14, 150, 420), (46, 100))]),
    ]
    f['l'] = [
        ("stick", 7, [line((10, 0), (10, 100))]),
        ("foot", 3, [path((10, 0), (10, 86), arc(22, 88, 12, 12, 180, 60))]),
    ]
    f['m'] = [
        ("one-stroke", 7, [path((6, 40), (6, 100), (6, 56), arc(20, 56, 14, 16, 180, 360), (34, 100), (34, 56),
                                arc(48, 56, 14, 16, 180, 360), (62, 100))]),
        ("stem-then-arches", 3, [line((6, 40), (6, 100)), path((6, 56), arc(20, 56, 14, 16, 180, 360), (34, 100),
                                                          (34, 56), arc(48, 56, 14, 16, 180, 360), (62, 100))]),
    ]
    f['n'] = [
        ("one-stroke", 7, [path((6, 40), (6, 100), (6, 58), arc(26, 60, 20, 20, 180, 360), (46, 100))]),
        ("stem-then-arch", 3, [line((6, 40), (6, 100)), path((6, 58), arc(26, 60, 20, 20, 180, 360), (46, 100))]),
    ]
    f['o'] = [
        ("ccw-top", 7, [path(arc(28, 70, 24, 30, 270, -95))]),
        ("cw-top", 3, [path(arc(28, 70, 24, 30, 270, 635))]),
    ]
    f['p'] = [
        ("stem-retrace-bowl", 6, [path((8, 40), (8, 135), (8, 60), arc(28, 68, 20, 26, 200, 530))]),
        ("stem-then-bowl", 4, [line((8, 40), (8, 135)), path((8, 50), arc(28, 68, 20, 26, 215, 525))]),
    ]
    f['q'] = [
        ("bowl-stem", 7, [path(arc(28, 68, 22, 28, 330, -30), (50, 40), (50, 135))]),
        ("bowl-stem-flick", 3, [path(arc(28, 68, 22, 28, 330, -30), (50, 40), (50, 132), (60, 120))]),
    ]
    f['r'] = [
        ("one-stroke", 7, [path((8, 40), (8, 100), (8, 62), arc(26, 62, 18, 18, 180, 320))]),
        ("stem-then-arm", 3, [line((8, 40), (8, 100)), path((8, 62), arc(26, 62, 18, 18, 180, 320))]),
    ]
    f['s'] = [
        ("one-stroke", 10, [path(arc(24, 55, 18, 15, 330, 90), arc(24, 85, 19, 15, 270, 510))]),
    ]
    f['t'] = [
        ("stem-then-bar", 6, [path((18, 8), (18, 88), arc(30, 88, 12, 12, 180, 60)), line((4, 42), (40, 42))]),
        ("bar-then-stem", 2, [line((4, 42), (40, 42)), path((18, 8), (18, 88), arc(30, 88, 12, 12, 180, 60))]),
        ("cross-straight", 2, [line((20, 8), (20, 100)), line((4, 40), (38, 40))]),
    ]
    f['u'] = [
        ("cup-stem", 7, [path((6, 40), (6, 78), arc(26, 78, 20, 22, 180, 0), (46, 40), (46, 100))]),
        ("cup-only", 3, [path((6, 40), (6, 76), arc(26, 76, 20, 24, 180, 0), (46, 40))]),
    ]
    f['v'] = [
        ("one-stroke", 9, [path((4, 40), (26, 100), (48, 40))]),
        ("two-strokes", 1, [line((4, 40), (26, 100)), line((26, 100), (48, 40))]),
    ]
    f['w'] = [
        ("one-stroke", 8, [path((2, 40), (16, 100), (32, 52), (48, 100), (62, 40))]),
        ("rounded", 2, [path((2, 40), arc(17, 78, 15, 22, 180, 0), arc(47, 78, 15, 22, 180, 0))]),
    ]
    f['x'] = [
        ("back-then-fore", 5, [line((4, 40), (46, 100)), line((46, 40), (4, 100))]),
        ("fore-then-back", 3, [line((46, 40), (4, 100)), line((4, 40), (46, 100))]),
        ("two-curves", 2, [path(arc(0, 70, 24, 30, 300, 420)), path(arc(50, 70, 24, 30, 240, 120))]),
    ]
    f['y'] = [
        ("two-strokes", 5, [line((4, 40), (26, 88)), line((48, 40), (14, 135))]),
        ("cup-tail", 4, [path((6, 40), (6, 72), arc(26, 72, 20, 22, 180, 0), (46, 40), (46, 118),
                              arc(26, 118, 20, 16, 0, 160))]),
        ("one-stroke-v", 1, [path((4, 40), (26, 90), (48, 40), (14, 135))]),
    ]
    f['z'] = [
        ("one-stroke", 8, [path((6, 42), (46, 42), (4, 100), (48, 100))]),
        ("crossed", 2, [path((6, 42), (46, 42), (4, 100), (48, 100)), line((12, 71), (40, 71))]),
    ]
    return f


def capitals():
    f = {}
    f['A'] = [
        ("three-strokes", 5, [line((30, 0), (2, 100)), line((30, 0), (58, 100)), line((14, 62), (46, 62))]),
        ("peak-then-bar", 5, [path((2, 100), (30, 0), (58, 100)), line((14, 62), (46, 62))]),
    ]
    f['B'] = [
        ("stem-then-bumps", 6, [line((6, 0), (6, 100)),
                                path((6, 0), arc(24, 24, 22, 24, 270, 450), arc(26, 74, 26, 26, 270, 450), (6, 100))]),
        ("one-stroke", 4, [path((6, 100), (6, 0), arc(24, 24, 22, 24, 270, 450), arc(26, 74, 26, 26, 270, 450),
                                (6, 100))]),
    ]
    f['C'] = [
        ("arc", 10, [path(arc(34, 50, 30, 48, 315, 45))]),
    ]
    f['D'] = [
        ("stem-then-bowl", 6, [line((6, 0), (6, 100)), path((6, 0), arc(12, 50, 44, 50, 270, 450), (6, 100))]),
        ("one-stroke", 4, [path((6, 100), (6, 0), arc(12, 50, 44, 50, 270, 450), (6, 100))]),
    ]
    f['E'] = [
        ("four-strokes", 4, [line((6, 0), (6, 100)), line((6, 0), (50, 0)), line((6, 50), (40, 50)),
                             line((6, 100), (52, 100))]),
        ("frame-then-bar", 4, [path((50, 0), (6, 0), (6, 100), (52, 100)), line((6, 50), (40, 50))]),
        ("l-then-bars", 1, [path((6, 0), (6, 100), (52, 100)), line((6, 0), (50, 0)), line((6, 50), (40, 50))]),
        ("rounded", 1, [path(arc(30, 26, 24, 24, 330, 90), arc(32, 74, 28, 26, 270, 45))]),
    ]
    f['F'] = [
        ("three-strokes", 5, [line((6, 0), (6, 100)), line((6, 0), (50, 0)), line((6, 48), (40, 48))]),
        ("corner-then-bar", 5, [path((50, 0), (6, 0), (6, 100)), line((6, 48), (40, 48))]),
    ]
    f['G'] = [
        ("arc-bar", 6, [path(arc(34, 50, 30, 48, 315, 20), (62, 56), (40, 56))]),
        ("arc-then-bar", 4, [path(arc(34, 50, 30, 48, 315, 30)), path((36, 56), (62, 56), (62, 100))]),
    ]
    f['H'] = [
        ("sides-then-bar", 6, [line((6, 0), (6, 100)), line((52, 0), (52, 100)), line((6, 50), (52, 50))]),
        ("side-bar-side", 4, [line((6, 0), (6, 100)), line((6, 50), (52, 50)), line((52, 0), (52, 100))]),
    ]
    f['I'] = [
        ("stick", 6, [line((20, 0), (20, 100))]),
        ("serifs", 4, [line((20, 0), (20, 100)), line((4, 0), (36, 0)), line((4, 100), (36, 100))]),
    ]
    f['J'] = [
        ("hook", 6, [path((40, 0), (40, 74), arc(22, 74, 18, 24, 0, 160))]),
        ("bar-hook", 4, [path((40, 0), (40, 74), arc(22, 74, 18, 24, 0, 160)), line((20, 0), (58, 0))]),
    ]
    f['K'] = [
        ("stem-then-angle", 7, [line((6, 0), (6, 100)), path((50, 0), (8, 54), (52, 100))]),
        ("three-strokes", 3, [line((6, 0), (6, 100)), line((50, 0), (7, 54)), line((20, 40), (52, 100))]),
    ]
    f['L'] = [
        ("one-stroke", 9, [path((6, 0), (6, 100), (48, 100))]),
        ("two-strokes", 1, [line((6, 0), (6, 100)), line((6, 100), (48, 100))]),
    ]
    f['M'] = [
        ("one-stroke", 7, [path((4, 100), (6, 0), (34, 70), (62, 0), (64, 100))]),
        ("stem-then-rest", 3, [line((4, 0), (4, 100)), path((4, 0), (34, 70), (62, 0), (64, 100))]),
    ]
    f['N'] = [
        ("one-stroke", 7, [path((6, 100), (6, 0), (52, 100), (52, 0))]),
        ("three-strokes", 3, [line((6, 0), (6, 100)), line((6, 0), (52, 100)), line((52, 100), (52, 0))]),
    ]
    f['O'] = [
        ("ccw-top", 7, [path(arc(32, 50, 30, 50, 270, -95))]),
        ("cw-top", 3, [path(arc(32, 50, 30, 50, 270, 635))]),
    ]
    f['P'] = [
        ("stem-then-bowl", 6, [line((6, 0), (6, 100)), path((6, 0), arc(24, 26, 22, 26, 270, 450), (6, 52))]),
        ("one-stroke", 4, [path((6, 100), (6, 0), arc(24, 26, 22, 26, 270, 450), (6, 52))]),
    ]
    f['Q'] = [
        ("oval-tail", 8, [path(arc(32, 50, 30, 50, 270, -95)), line((36, 70), (64, 102))]),
        ("oval-loop-tail", 2, [path(arc(32, 50, 30, 50, 270, -90), (30, 78), (62, 104))]),
    ]
    f['R'] = [
        ("stem-then-bowl-leg", 6, [line((6, 0), (6, 100)), path((6, 0), arc(24, 26, 22, 26, 270, 450), (8, 52),
                                                                (52, 100))]),
        ("one-stroke", 4, [path((6, 100), (6, 0), arc(24, 26, 22, 26, 270, 450), (8, 52), (52, 100))]),
    ]
    f['S'] = [
        ("one-stroke", 10, [path(arc(30, 26, 24, 24, 330, 90), arc(30, 74, 27, 26, 270, 510))]),
    ]
    f['T'] = [
        ("bar-then-stem", 6, [line((2, 0), (58, 0)), line((30, 0), (30, 100))]),
        ("stem-then-bar", 4, [line((30, 0), (30, 100)), line((2, 0), (58, 0))]),
    ]
    f['U'] = [
        ("cup", 8, [path((6, 0), (6, 68), arc(30, 68, 24, 32, 180, 0), (54, 0))]),
        ("cup-stem", 2, [path((6, 0), (6, 68), arc(30, 68, 24, 32, 180, 0), (54, 0), (54, 100))]),
    ]
    f['V'] = [
        ("one-stroke", 9, [path((2, 0), (30, 100), (58, 0))]),
        ("two-strokes", 1, [line((2, 0), (30, 100)), line((30, 100), (58, 0))]),
    ]
    f['W'] = [
        ("one-stroke", 9, [path((2, 0), (18, 100), (36, 20), (54, 100), (70, 0))]),
        ("two-vees", 1, [path((2, 0), (18, 100), (36, 20)), path((36, 20), (54, 100), (70, 0))]),
    ]
    f['X'] = [
        ("back-then-fore", 6, [line((4, 0), (54, 100)), line((54, 0), (4, 100))]),
        ("fore-then-back", 4, [line((54, 0), (4, 100)), line((4, 0), (54, 100))]),
    ]
    f['Y'] = [
        ("vee-then-stem", 5, [path((2, 0), (30, 48), (58, 0)), line((30, 48), (30, 100))]),
        ("short-then-long", 3, [line((2, 0), (30, 48)), line((58, 0), (30, 48), (30, 100))]),
        ("three-strokes", 2, [line((2, 0), (30, 48)), line((58, 0), (30, 48)), line((30, 48), (30, 100))]),
    ]
    f['Z'] = [
        ("one-stroke", 8, [path((4, 0), (54, 0), (4, 100), (56, 100))]),
        ("crossed", 2, [path((4, 0), (54, 0), (4, 100), (56, 100)), line((14, 50), (46, 50))]),
    ]
    return f


def symbols():
    f = {}
    f['!'] = [("stick-dot", 9, [line((10, 0), (10, 72)), dot(10, 98)]),
              ("wedge-dot", 1, [path((6, 0), (10, 72), (14, 0)), dot(10, 98)])]
    f['"'] = [("two-ticks", 10, [line((8, 0), (7, 26)), line((24, 0), (23, 26))])]
    f['#'] = [("bars-then-stems", 4, [line((2, 34), (58, 34)), line((2, 66), (58, 66)), line((22, 4), (16, 96)),
                                      line((44, 4), (38, 96))]),
              ("stems-then-bars", 6, [line((22, 4), (16, 96)), line((44, 4), (38, 96)), line((2, 34), (58, 34)),
                                      line((2, 66), (58, 66))])]
    f['$'] = [("s-then-stem", 8, [path(arc(30, 32, 22, 18, 330, 90), arc(30, 68, 24, 18, 270, 510)),
                                  line((30, -8), (30, 108))]),
              ("stem-then-s", 2, [line((30, -8), (30, 108)),
                                  path(arc(30, 32, 22, 18, 330, 90), arc(30, 68, 24, 18, 270, 510))])]
    f['%'] = [("circle-slash-circle", 6, [path(arc(14, 18, 11, 16, 270, -90)), line((56, 0), (6, 100)),
                                          path(arc(48, 82, 11, 16, 270, -90))]),
              ("slash-first", 4, [line((56, 0), (6, 100)), path(arc(14, 18, 11, 16, 270, -90)),
                                  path(arc(48, 82, 11, 16, 270, -90))])]
    f['&'] = [("one-stroke", 10, [path((58, 100), (14, 36), arc(26, 20, 14, 18, 150, 420),
                                       arc(26, 74, 22, 26, 200, -20), (56, 56))])]
    f["'"] = [("tick", 10, [line((10, 0), (9, 26))])]
    f['('] = [("arc", 10, [path(arc(40, 50, 30, 58, 240, 120))])]
    f[')'] = [("arc", 10, [path(arc(4, 50, 30, 58, 300, 420))])]
    f['*'] = [("three-lines", 6, [line((30, 10), (30, 70)), line((6, 24), (54, 56)), line((54, 24), (6, 56))]),
              ("cross-then-x", 4, [line((30, 10), (30, 70)), line((6, 40), (54, 40)), line((10, 18), (50, 62)),
                                   line((50, 18), (10, 62))])]
    f['+'] = [("bar-then-stem", 5, [line((4, 50), (56, 50)), line((30, 22), (30, 78))]),
              ("stem-then-bar", 5, [line((30, 22), (30, 78)), line((4, 50), (56, 50))])]
    f[','] = [("tail", 10, [path((12, 92), (12, 100), (4, 116))])]
    f['-'] = [("bar", 10, [line((4, 56), (44, 56))])]
    f['.'] = [("dot", 10, [dot(10, 98)])]
    f['/'] = [("up-down", 10, [line((46, 0), (4, 100))])]
    f[':'] = [("two-dots", 10, [dot(10, 56), dot(10, 96)])]
    f[';'] = [("dot-tail", 10, [dot(12, 56), path((12, 92), (12, 100), (4, 116))])]
    f['<'] = [("one-stroke", 10, [path((52, 24), (6, 52), (52, 80))])]
    f['='] = [("two-bars", 10, [line((4, 40), (54, 40)), line((4, 64), (54, 64))])]
    f['>'] = [("one-stroke", 10, [path((6, 24), (52, 52), (6, 80))])]
    f['?'] = [("hook-dot", 10, [path(arc(28, 22, 22, 22, 200, 450), (28, 48), (28, 70)), dot(28, 98)])]
    f['@'] = [("spiral", 10, [path(arc(34, 54, 12, 14, 330, -30), (46, 44), (46, 62), arc(54, 62, 8, 8, 180, 0),
                                   arc(34, 52, 28, 34, 0, -300))])]
    f['['] = [("one-stroke", 8, [path((36, 0), (12, 0), (12, 110), (36, 110))]),
              ("three-strokes", 2, [line((12, 0), (12, 110)), line((12, 0), (36, 0)), line((12, 110), (36, 110))])]
    f['\\'] = [("down", 10, [line((4, 0), (46, 100))])]
    f[']'] = [("one-stroke", 8, [path((6, 0), (30, 0), (30, 110), (6, 110))]),
              ("three-strokes", 2, [line((30, 0), (30, 110)), line((6, 0), (30, 0)), line((6, 110), (30, 110))])]
    f['^'] = [("one-stroke", 10, [path((4, 34), (26, 0), (48, 34))])]
    f['_'] = [("bar", 10, [line((0, 108), (56, 108))])]
    f['`'] = [("tick", 10, [line((4, 0), (16, 18))])]
    f['{'] = [("one-stroke", 10, [path(arc(40, 22, 14, 22, 270, 180), (26, 40), (12, 52), (26, 62),
                                       arc(40, 82, 14, 22, 180, 90))])]
    f['|'] = [("stick", 10, [line((12, -4), (12, 112))])]
    f['}'] = [("one-stroke", 10, [path(arc(4, 22, 14, 22, 270, 360), (18, 40), (32, 52), (18, 62),
                                       arc(4, 82, 14, 22, 0, 90))])]
    f['~'] = [("wave", 10, [path(arc(16, 54, 12, 10, 180, 360), arc(40, 54, 12, 10, 180, 0))])]
    return f


# ---- the pen -----------------------------------------------------------

def jitter_vertices(stroke, rng, amount):
    return [(x + rng.gauss(0, amount), y + rng.gauss(0, amount)) for x, y in stroke]


def open_or_overdraw(stroke, rng):
    """A closed loop ends a little short of its start, or runs past it."""
    if len(stroke) < 4:
        return stroke
    (x0, y0), (x1, y1) = stroke[0], stroke[-1]
    if math.hypot(x1 - x0, y1 - y0) > 6:
        return stroke
    r = rng.random()
    if r < 0.35:
        return stroke[:-1]
    if r < 0.65:
        return stroke + [stroke[1]]
    return stroke


def hooks(stroke, rng):
    """A small hook where the pen lands and a flick where it lifts."""
    if len(stroke) < 2:
        return stroke
    out = list(stroke)
    if rng.random() < 0.25:
        (x0, y0), (x1, y1) = out[0], out[1]
        d = math.hypot(x1 - x0, y1 - y0) or 1
        side = rng.choice((-1, 1))
        out.insert(0, (x0 - (y1 - y0) / d * 3 * side - (x1 - x0) / d * 2,
                       y0 + (x1 - x0) / d * 3 * side - (y1 - y0) / d * 2))
    if rng.random() < 0.25:
        (x0, y0), (x1, y1) = out[-2], out[-1]
        d = math.hypot(x1 - x0, y1 - y0) or 1
        k = rng.uniform(-0.5, 0.9) * 4 / d  # a short overshoot, or a lift before the end
        out[-1] = (x1 + (x1 - x0) * k, y1 + (y1 - y0) * k)
    return out


def pen_samples(stroke, rng, units_per_sample):
    """Samples along a stroke at a fixed rate: the pen slows where the path
    turns and at both ends."""
    if len(stroke) < 2:
        return stroke
    out = [stroke[0]]
    speed0 = rng.uniform(0.7, 1.3)
    for i, ((x0, y0), (x1, y1)) in enumerate(zip(stroke, stroke[1:])):
        d = math.hypot(x1 - x0, y1 - y0)
        turn = 0.0
        if 0 < i < len(stroke) - 1:
            xp, yp = stroke[i - 1]
            a = math.atan2(y0 - yp, x0 - xp)
            b = math.atan2(y1 - y0, x1 - x0)
            turn = abs((b - a + math.pi) % (2 * math.pi) - math.pi)
        ends = 0.55 if i == 0 or i == len(stroke) - 2 else 1.0
        step = units_per_sample * speed0 * ends / (1 + 1.2 * turn)
        n = max(1, int(round(d / max(step, 0.3))))
        for k in range(1, n + 1):
            out.append((x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n))
    return out


def wander(points, rng, amount):
    """A slow drift of the hand: a sum of two low-frequency waves."""
    p1, p2 = rng.uniform(0, 6.3), rng.uniform(0, 6.3)
    f1, f2 = rng.uniform(0.05, 0.15), rng.uniform(0.1, 0.3)
    return [(x + amount * math.sin(i * f1 + p1), y + amount * math.cos(i * f2 + p2))
            for i, (x, y) in enumerate(points)]


def draw(strokes, rng):
    """One ink of a form, in tablet pixels."""
    height = rng.uniform(55, 125)  # pixels per 100 units of capital height
    s = height / 100.0
    slant = rng.gauss(0.08, 0.12)  # forward slant is the more common
    aspect = rng.uniform(0.8, 1.2)
    rot = math.radians(rng.gauss(0, 3))
    cx, cy = rng.uniform(100, 150), rng.uniform(100, 150)
    ink = []
    for st in strokes:
        st = jitter_vertices(st, rng, 1.6)
        st = open_or_overdraw(st, rng)
        st = hooks(st, rng)
        st = pen_samples(st, rng, rng.uniform(1.8, 4.0))
        st = wander(st, rng, rng.uniform(0.3, 1.2))
        pts = []
        for x, y in st:
            x, y = (x - 30) * aspect, y - 60
            x = x - slant * y
            x, y = x * math.cos(rot) - y * math.sin(rot), x * math.sin(rot) + y * math.cos(rot)
            pts.append((int(round(cx + x * s)), int(round(cy + y * s))))
        dedup = [pts[0]]
        for p in pts[1:]:
            if p != dedup[-1]:
                dedup.append(p)
        ink.append(dedup)
    return ink


def shares(forms, n):
    """Inks per form: n spread by weight, every form at least one."""
    total = sum(w for _, w, _ in forms)
    counts = [max(1, int(n * w / total)) for _, w, _ in forms]
    i = 0
    while sum(counts) < n:
        counts[i % len(counts)] += 1
        i += 1
    while sum(counts) > n:
        j = counts.index(max(counts))
        counts[j] -= 1
    return counts


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    per_code = int(sys.argv[2]) if len(sys.argv) > 2 else INKS_PER_CODE
    rng = random.Random(SEED)
    sets = [("digits", digits()), ("letters", small_letters()), ("letters", capitals()),
            ("symbols", symbols())]
    with open(sys.argv[1], "w") as out:
        out.write("# Natural-form held-out ink of the handwriting engine (synthetic); made by "
                  "gen_heldout_natural.py.\n")
        out.write("# char <mode> <code> <strokes> natural:<form>, then one line of \"x y ...\" per "
                  "stroke.\n")
        for mode, table in sets:
            for ch in sorted(table):
                forms = table[ch]
                for (name, _, strokes), count in zip(forms, shares(forms, per_code)):
                    for _ in range(count):
                        ink = draw(strokes, rng)
                        out.write("char %s %d %d natural:%s-%s\n" % (mode, ord(ch), len(ink),
                                                                    "%04X" % ord(ch), name))
                        for st in ink:
                            out.write(" ".join("%d %d" % p for p in st) + "\n")


if __name__ == "__main__":
    main()
