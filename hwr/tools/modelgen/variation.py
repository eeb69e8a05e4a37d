"""Seeded variation typical of handwriting, applied to a glyph's strokes:
slant, rotation, aspect, elastic warp, stroke order and direction, merged
strokes, hooks at pen-down and pen-up, point density and jitter."""
import math

# How far slant, rotation and aspect range: wide enough that hands the
# templates never saw still fall inside the templates' masks.
SPREAD = 1.5
# How often all strokes of a letter are joined into one.
JOIN = 0.12


def is_dot(stroke):
    """A dot (of an i, a colon...): a pen touch, which no hand runs into a line."""
    xs, ys = [p[0] for p in stroke], [p[1] for p in stroke]
    return max(xs) - min(xs) < 1 and max(ys) - min(ys) < 1


def densify(stroke, step):
    """Points along a polyline about `step` apart (a dot stays one point)."""
    if len(stroke) == 1:
        return list(stroke)
    out = [stroke[0]]
    for (x0, y0), (x1, y1) in zip(stroke, stroke[1:]):
        d = math.hypot(x1 - x0, y1 - y0)
        n = max(1, int(d / step))
        for i in range(1, n + 1):
            out.append((x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n))
    return out


def vary(strokes, rng, gesture=False):
    """One handwritten-looking ink of the strokes, in screen pixels."""
    strokes = [list(s) for s in strokes]
    if not gesture:
        if len(strokes) > 1 and rng.random() < 0.12:
            i = rng.randrange(len(strokes) - 1)
            strokes[i], strokes[i + 1] = strokes[i + 1], strokes[i]
        strokes = [list(reversed(s)) if len(s) > 1 and rng.random() < 0.12 else s for s in strokes]
        if len(strokes) > 1 and rng.random() < 0.15:
            i = rng.randrange(len(strokes) - 1)
            if not is_dot(strokes[i]) and not is_dot(strokes[i + 1]):
                strokes[i:i + 2] = [strokes[i] + strokes[i + 1]]
        elif len(strokes) > 1 and rng.random() < JOIN:
            # A quick hand writes the whole letter without lifting the pen.
            lines = [s for s in strokes if not is_dot(s)]
            if len(lines) > 1:
                strokes = [[p for s in lines for p in s]] + [s for s in strokes if is_dot(s)]
        if rng.random() < 0.08:
            i = rng.randrange(len(strokes))
            s = strokes[i]
            if len(s) >= 4:
                k = len(s) // 2
                strokes[i:i + 1] = [s[:k + 1], s[k:]]
    slant = rng.uniform(-0.25, 0.25) * SPREAD if not gesture else rng.uniform(-0.2, 0.2) * SPREAD
    rot = math.radians(rng.uniform(-8, 8) * SPREAD)
    aspect = math.exp(rng.uniform(-0.22, 0.22) * SPREAD)
    amp, freq, phase = rng.uniform(0, 1.2), rng.uniform(0.1, 0.3), rng.uniform(0, 6.3)
    cos, sin = math.cos(rot), math.sin(rot)

    def warp(p):
        x, y = p
        x = (x - slant * y) * aspect
        x += amp * math.sin(freq * y + phase)
        y += amp * math.sin(freq * x + phase * 0.7)
        return (x * cos - y * sin, x * sin + y * cos)

    strokes = [[warp(p) for p in s] for s in strokes]
    out = []
    for s in strokes:
        if len(s) > 1 and rng.random() < 0.15:
            (x0, y0), (x1, y1) = s[0], s[1]
            s = [(x0 + rng.uniform(-1.5, 1.5), y0 + rng.uniform(-1.5, 1.5))] + s
        if len(s) > 1 and rng.random() < 0.15:
            (x0, y0) = s[-1]
            s = s + [(x0 + rng.uniform(-1.5, 1.5), y0 + rng.uniform(-1.5, 1.5))]
        out.append(s)
    height = rng.uniform(60, 120)
    scale = height / 21.0
    step = rng.uniform(0.5, 1.4)
    ink = []
    for s in out:
        pts = densify(s, step)
        ink.append([(round(100 + x * scale + rng.uniform(-0.6, 0.6)),
                     round(100 + y * scale + rng.uniform(-0.6, 0.6))) for x, y in pts])
    return ink
