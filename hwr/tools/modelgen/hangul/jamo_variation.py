"""Seeded variation of the model generator's syllables: each jamo's box
moves and scales a little, vertices wander, the whole character takes a
frame (aspect, rotation, slant), and strokes are sampled as a digitiser
gives them, with tremor, at an ink scale of its own."""

import math


def jitter_box(box, rng, move=2.5, grow=0.1):
    x0, y0, x1, y1 = box
    cx = (x0 + x1) / 2 + rng.uniform(-move, move)
    cy = (y0 + y1) / 2 + rng.uniform(-move, move)
    hw = (x1 - x0) / 2 * rng.uniform(1 - grow, 1 + grow)
    hh = (y1 - y0) / 2 * rng.uniform(1 - grow, 1 + grow)
    return (cx - hw, cy - hh, cx + hw, cy + hh)


def wander(strokes, rng, amount=1.2):
    return [[(x + rng.uniform(-amount, amount), y + rng.uniform(-amount, amount)) for x, y in s]
            for s in strokes]


def frame(strokes, rng):
    """Aspect, rotation and slant about the frame's centre."""
    sx, sy = rng.uniform(0.85, 1.15), rng.uniform(0.9, 1.1)
    a = math.radians(rng.uniform(-3.5, 3.5))
    k = rng.uniform(-0.18, 0.12)
    ca, sa = math.cos(a), math.sin(a)
    out = []
    for s in strokes:
        t = []
        for x, y in s:
            x, y = (x - 36) * sx, (y - 36) * sy
            x += k * y
            t.append((36 + ca * x - sa * y, 36 + sa * x + ca * y))
        out.append(t)
    return out


def sample(strokes, rng, scale, origin, step):
    """Digitiser points along each polyline, with a slow tremor."""
    ox, oy = origin
    ink = []
    for s in strokes:
        pts = [(ox + x * scale, oy + y * scale) for x, y in s]
        dense = [pts[0]]
        for (ax, ay), (bx, by) in zip(pts, pts[1:]):
            d = math.hypot(bx - ax, by - ay)
            n = max(1, int(d / (step * rng.uniform(0.8, 1.2))))
            dense += [(ax + (bx - ax) * i / n, ay + (by - ay) * i / n) for i in range(1, n + 1)]
        amp = rng.uniform(0.2, 0.8) * scale / 1.6
        fx, fy = rng.uniform(0.3, 0.9), rng.uniform(0.3, 0.9)
        px, py = rng.uniform(0, 6.3), rng.uniform(0, 6.3)
        out = []
        for i, (x, y) in enumerate(dense):
            p = (int(round(x + amp * math.sin(fx * i + px))), int(round(y + amp * math.sin(fy * i + py))))
            if not out or out[-1] != p:
                out.append(p)
        ink.append(out)
    return ink


def ink_of(strokes, rng, max_points=480):
    """Frame strokes to integer ink, within the engine's point capacity."""
    scale = rng.uniform(1.2, 2.4)
    origin = (rng.uniform(40, 160), rng.uniform(40, 160))
    step = rng.uniform(2.5, 4.5)
    framed = frame(strokes, rng)
    while True:
        ink = sample(framed, rng, scale, origin, step)
        if sum(len(s) for s in ink) <= max_points:
            return ink
        step *= 1.3
