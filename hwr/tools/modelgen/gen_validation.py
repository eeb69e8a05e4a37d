#!/usr/bin/env python3
"""Writes the validation ink on which the generator's settings are tuned.

It comes from the templates' own sources (shapes.py: the training faces,
the hand-written strokes and variant forms, the gesture descriptions of
gen_models.py) under a different seed, with a variation of its own that
imitates what real writing adds beyond the template variation: a whole
affine frame (shear, squeeze, tilt), pen speed that changes along a
stroke, a slow tremor, and strokes that end short or run on. The held-out
ink and its faces are never used here; only the held-out figures decide
what the engine is worth.

usage: gen_validation.py <output ink file> [samples per code] [strength] [joined] [jitter]
       gen_validation.py --forms <output ink file> [inks per form] [strength] [joined] [jitter]

The inks of a code are shared among its catalogued forms by weight; with
--forms, every form that keeps a template of its own (digits, letters and
symbols) is written the given number of times instead, for its own figure.
Each ink's face names its form ("form:<name>").

A strength above 1 widens every distortion by that factor; joined is how
often a stroke runs on into the next one, as a quick hand writes; jitter
is the digitiser's noise in pixels, added to every point.
"""
import math
import random
import sys

import catalogue
import gen_models
import variation

SEED = 4410917


def codes():
    """(mode, code, strokes) of every validation shape."""
    out = []
    for ch in "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ":
        out.append(("letters", ord(ch)))
    out += [("digits", ord(ch)) for ch in "0123456789"]
    out += [("symbols", ord(ch)) for ch in "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"]
    out += [("greek", c) for c in range(0x391, 0x3AA) if c != 0x3A2]
    out += [("greek", c) for c in range(0x3B1, 0x3CA) if c != 0x3C2]
    out += [("cyrillic", c) for c in range(0x410, 0x450)]
    return out


HARD = 1.0
JOINED = 0.0
JITTER = 0.0


def frame(rng):
    """A random linear frame near the identity."""
    tilt = math.radians(rng.gauss(0, 6 * HARD))
    shear = rng.uniform(-0.35, 0.35) * HARD
    sx, sy = math.exp(rng.gauss(0, 0.12 * HARD)), math.exp(rng.gauss(0, 0.12 * HARD))
    c, s = math.cos(tilt), math.sin(tilt)
    return lambda x, y: ((c * (x + shear * y) - s * y) * sx, (s * (x + shear * y) + c * y) * sy)


def pen(stroke, rng):
    """Samples along a stroke at a pen speed that drifts."""
    if len(stroke) == 1:
        return list(stroke)
    out = [stroke[0]]
    speed = rng.uniform(0.5, 1.5)
    for (x0, y0), (x1, y1) in zip(stroke, stroke[1:]):
        length = math.hypot(x1 - x0, y1 - y0)
        t = 0.0
        while length > 0:
            speed = min(2.0, max(0.3, speed + rng.gauss(0, 0.15)))
            t += speed / length
            if t >= 1:
                break
            out.append((x0 + (x1 - x0) * t, y0 + (y1 - y0) * t))
        out.append((x1, y1))
    return out


def ends(stroke, rng):
    """The last segment shortened or run on, as a pen lifts early or late."""
    if len(stroke) < 2 or rng.random() > 0.35:
        return stroke
    (x0, y0), (x1, y1) = stroke[-2], stroke[-1]
    k = rng.uniform(-0.25, 0.2) * HARD
    return stroke[:-1] + [(x1 + (x1 - x0) * k, y1 + (y1 - y0) * k)]


def joined(strokes, rng):
    """Strokes in writing order run together where the pen did not lift."""
    if JOINED == 0:
        return strokes
    out = [list(strokes[0])]
    for s in strokes[1:]:
        if not variation.is_dot(s) and not variation.is_dot(out[-1]) and rng.random() < JOINED:
            out[-1] += list(s)
        else:
            out.append(list(s))
    return out


def write(strokes, rng):
    strokes = joined(strokes, rng)
    f = frame(rng)
    size = rng.uniform(2.8, 5.8)
    wobble, period = rng.uniform(0, 0.35) * HARD, rng.uniform(5, 12)
    ink = []
    for s in strokes:
        s = ends([f(x, y) for x, y in s], rng)
        pts = pen(s, rng)
        ph = rng.uniform(0, 2 * math.pi)
        pts = [(x + wobble * math.sin(i / period * 2 * math.pi + ph),
                y + wobble * math.cos(i / period * 1.7 * math.pi + ph))
               for i, (x, y) in enumerate(pts)]
        if JITTER > 0:
            pts = [(x + rng.uniform(-JITTER, JITTER) / size, y + rng.uniform(-JITTER, JITTER) / size)
                   for x, y in pts]
        ink.append([(int(round(120 + x * size)), int(round(120 + y * size))) for x, y in pts])
    return ink


def by_weight(forms, samples):
    """The form of each of a code's samples: the weights' intervals cut
    into samples equal steps."""
    out, edge, k = [], 0.0, 0
    for n in range(samples):
        t = (n + 0.5) / samples
        while k < len(forms) - 1 and edge + forms[k].weight < t:
            edge += forms[k].weight
            k += 1
        out.append(forms[k])
    return out


def main():
    per_form = len(sys.argv) > 1 and sys.argv[1] == "--forms"
    if per_form:
        del sys.argv[1]
    path = sys.argv[1]
    samples = int(sys.argv[2]) if len(sys.argv) > 2 else 6
    global HARD
    HARD = float(sys.argv[3]) if len(sys.argv) > 3 else 1.0
    global JOINED
    JOINED = float(sys.argv[4]) if len(sys.argv) > 4 else 0.0
    global JITTER
    JITTER = float(sys.argv[5]) if len(sys.argv) > 5 else 0.0
    rng = random.Random(SEED)
    with open(path, "w") as out:
        out.write("# Validation ink of the handwriting engine (synthetic); "
                  "made by gen_validation.py.\n")
        for mode, code in codes():
            forms = catalogue.forms(code)
            if per_form:
                if mode not in ("letters", "digits", "symbols"):
                    continue
                chosen = [f for f in forms if f.weight >= catalogue.KEEP_WEIGHT for _ in range(samples)]
            else:
                chosen = by_weight(forms, samples)
            for form in chosen:
                ink = write(form.strokes, rng)
                if len(ink) > 6:
                    continue
                out.write("char %s %d %d form:%s\n" % (mode, code, len(ink), form.name))
                for s in ink:
                    out.write(" ".join("%d %d" % p for p in s) + "\n")
        for code, path in sorted(gen_models.GESTURES.items()) if not per_form else []:
            if code == 11:
                continue  # never reported
            base = [[(x / 5.0 - 10, y / 5.0 - 10) for x, y in path]]
            for _ in range(samples):
                ink = write(base, rng)
                out.write("char gestures %d 1\n" % code)
                out.write(" ".join("%d %d" % p for p in ink[0]) + "\n")


if __name__ == "__main__":
    main()
