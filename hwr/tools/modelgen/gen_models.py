#!/usr/bin/env python3
"""Writes the engine's five built-in model sets as C++ source.

Every code's stroke shape (shapes.py) is written many times with seeded
variation (variation.py); the engine's own feature program (khwr_features)
turns each ink into 12-point strokes and pre-class masks; per code and
stroke count the inks are clustered on the engine's template distance and
the cluster medoids become the templates, each carrying the union of the
masks of all inks of its code and stroke count.

usage: gen_models.py <khwr_features> <output dir> [samples per code]
"""
import heapq
import math
import multiprocessing
import random
import subprocess
import sys

import numpy

import catalogue
import variation

SEED = 20261221
# Training inks written of each code, shared among its forms by weight:
# enough that a code's rarer stroke counts and forms are not left to a few
# lucky draws.
SAMPLES = 600
# Most prototypes of one code and stroke count, and the stream bytes a set
# may fill: the group bases are 16-bit counts of 16-bit units, so the six
# stroke groups must start within 131,070 bytes (stream() refuses a base
# past 0xFFFF); a set's six-stroke group may be empty.
MAX_PER_GROUP = 24
STREAM_BUDGET = 131000
# A stroke count that fewer than one ink in RARE of a code has is noise.
RARE = 40
# The share of a set's room given to the prototypes that bring the inks of
# their code closest; the rest goes where prototypes right the most inks.
BY_COST = 0.8
LATIN1_SYMBOL = [0x20AC, 0x203B, 0x00B8, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                 0x0160, 0x2039, 0x0152, 0x20B4, 0x2116, 0x0020, 0x0020, 0x201B, 0x2032, 0x201C,
                 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0020,
                 0x0020, 0x0178]
# Shapes other codes share: case pairs of one shape and digit look-alikes.
SHARED = set(map(ord, "oOcCsSuUvVwWxXzZpPkK0l1I")) | {0xE7, 0xC7} | set(range(0xF2, 0xF7)) | \
    set(range(0xD2, 0xD7)) | set(range(0xF9, 0xFD)) | set(range(0xD9, 0xDD))

GESTURES = {
    1: [(46, 100), (50, 60), (54, 38), (56, 0)],
    3: [(100, 21), (45, 53), (1, 82)],
    4: [(12, 100), (35, 55), (58, 17), (75, 60), (90, 99)],
    5: [(6, 91), (55, 45), (93, 9)],
    6: [(95, 87), (90, 40), (82, 17), (40, 14), (0, 13)],
    7: [(100, 93), (50, 90), (1, 84), (3, 40), (5, 3)],
    8: [(100, 60), (40, 43), (0, 43)],
    9: [(32, 80), (32, 40), (32, 22), (70, 25), (100, 29)],
    10: [(9, 47), (50, 49), (100, 51), (50, 53), (1, 54)],
    11: [(6, 0), (55, 53), (95, 100)],
    12: [(4, 100), (20, 40), (35, 90), (50, 30), (65, 80), (80, 20), (96, 0)],
    13: [(67, 0), (67, 40), (66, 73), (66, 98), (33, 98), (0, 98)],
    14: [(98, 84), (46, 46), (0, 16)],
    15: [(25, 98), (50, 50), (75, 0), (55, 45), (37, 87)],
    31: [(0, 90), (50, 92), (100, 94), (97, 50), (95, 7)],
    32: [(9, 49), (56, 48), (98, 51)],
}


def euro_codes(name):
    import re
    import os
    src = os.path.join(os.path.dirname(__file__), "..", "..", "pairwise", "src", "euro_tables.cpp")
    s = open(src).read()
    i = s.index(name + "[")
    j = s.index("};", i)
    return [int(c, 0) for c in re.findall(r"\{\s*(0x[0-9A-Fa-f]+|\d+)\s*,", s[i:j])]


def set_codes():
    """(name, wide, [(model code, shape code)]) for each set."""
    alnum = [(c, c) for c in range(33, 127)] + [(10, 10), (26, 26)]
    alnum += [(c, LATIN1_SYMBOL[c - 128]) for c in range(128, 157)
              if LATIN1_SYMBOL[c - 128] != 0x20]
    alnum += [(c, c) for c in range(0xA1, 0x100)]
    return [
        ("Alnum", False, alnum),
        ("LatinExA", True, [(c, c) for c in euro_codes("_unLatinExA")]),
        ("Greek", True, [(c, c) for c in euro_codes("_unGreek")]),
        ("Cyrillic", True, [(c, c) for c in euro_codes("_unCyrillic")]),
        ("Gesture", False, [(c, -c) for c in sorted(GESTURES)]),
    ]


def features(tool, inks):
    """Engine features of each ink: a list of (mask, 24 values) per stroke."""
    lines = []
    for i, ink in enumerate(inks):
        lines.append("%d %d" % (i, len(ink)))
        lines.extend(" ".join("%d %d" % p for p in s) for s in ink)
    out = subprocess.run([tool], input="\n".join(lines) + "\n", capture_output=True, text=True,
                         check=True).stdout.split("\n")
    result, k = [], 0
    while k < len(out) and out[k]:
        _, n = out[k].split()
        n = int(n)
        strokes = []
        for s in range(n):
            v = list(map(int, out[k + 1 + s].split()))
            strokes.append((v[0], v[1:]))
        result.append(strokes)
        k += 1 + n
    return result


# How far a hand may stray from an ink before a template refuses it: degrees
# of the stroke's end-to-end direction, frame units of its end points, and
# downward runs gained or lost (a wavering pen adds them on flat strokes).
MASK_DEGREES = 25
MASK_REACH = 14
MASK_RUNS = 1


def _bit(k):
    return 0x8000 >> k


def _runs(ys):
    runs = sum(1 for i in range(1, len(ys) - 1) if ys[i] > ys[i - 1] and ys[i] >= ys[i + 1])
    return runs + (1 if ys[-1] > ys[-2] else 0)


def _bucket(runs):
    return 0 if runs <= 1 else min(runs - 1, 3)


def soft_mask(points):
    """The pre-class masks a nearby hand could give this 12-point stroke:
    every direction, end quadrant and run count within the mask reach."""
    pts = list(zip(points[0::2], points[1::2]))
    (x0, y0), (x1, y1) = pts[0], pts[-1]
    mask = 0
    if (x0, y0) != (x1, y1):
        a = math.degrees(math.atan2(y0 - y1, x1 - x0)) % 360
        for d in (-MASK_DEGREES, 0, MASK_DEGREES):
            mask |= _bit(int(((a + d) % 360) // 90))
    else:
        mask |= 0xF000
    for base, (x, y) in ((4, pts[0]), (8, pts[-1])):
        for dx in (-MASK_REACH, 0, MASK_REACH):
            for dy in (-MASK_REACH, 0, MASK_REACH):
                q = (0 if y + dy < 50 else 1) if x + dx < 50 else (2 if y + dy < 50 else 3)
                mask |= _bit(base + q)
    runs = _runs([y for _, y in pts])
    for r in range(max(0, runs - MASK_RUNS), runs + MASK_RUNS + 1):
        mask |= _bit(12 + _bucket(r))
    return mask


def stroke_cost(diff):
    """The engine's distance of one stroke from its coordinate differences
    (last axis: the 24 values)."""
    return numpy.minimum(((diff * diff).sum(axis=-1) + 6) // 12, 5000)


def distances(group):
    """The engine's template distance between every two inks of a group."""
    pts = numpy.array([[p for _, p in f] for f in group], dtype=numpy.int64)
    out = numpy.zeros((len(group), len(group)), dtype=numpy.int64)
    for s in range(pts.shape[1]):
        out += stroke_cost(pts[:, None, s, :] - pts[None, :, s, :])
    return numpy.minimum(out, 5000)


def template_distances(pts, t):
    """The engine's distance from template t to every ink of pts (N, strokes, 24)."""
    return numpy.minimum(stroke_cost(pts - t[None]).sum(axis=1), 5000)


def build_order(group, seeds=()):
    """Medoids in the order a greedy build adds them, with the group's cost
    (the sum of every ink's distance to its nearest medoid) after each. The
    seeds (lists of inks, one per form that keeps a template) come first,
    each as the medoid of its own inks, unless the seeds before it already
    bring its inks nearly as close as its own medoid would (a form that
    loses nothing when dropped). Also returns the number of seeds taken."""
    d = distances(group)
    order, near = [], None
    for members in seeds:
        m = numpy.array(members)
        c = int(m[d[numpy.ix_(m, m)].sum(axis=1).argmin()])
        if near is not None:
            before = near[m].sum()
            if c in order or numpy.minimum(near[m], d[c, m]).sum() > (1 - SEED_GAIN) * before:
                continue
        order.append(c)
        near = d[c].copy() if near is None else numpy.minimum(near, d[c])
    if not order:
        order = [int(d.sum(axis=1).argmin())]
        near = d[order[0]].copy()
    seeded = len(order) if seeds else 0
    costs = [0] * (len(order) - 1) + [int(near.sum())]
    while len(order) < min(len(group), MAX_PER_GROUP):
        gains = numpy.maximum(near[None, :] - d, 0).sum(axis=1)
        c = int(gains.argmax())
        if gains[c] <= 0:
            break
        order.append(c)
        near = numpy.minimum(near, d[c])
        costs.append(int(near.sum()))
    return d, order, costs, seeded


def record_bytes(strokes, wide):
    return (6 if wide else 4) + strokes * 28


def stream_bytes(chosen, wide):
    """The stream's size with the chosen number of templates per group."""
    return 12 + sum(record_bytes(key[0], wide) * n for key, n in chosen.items())


# What a template of a word letter (an ASCII letter or digit) gains counts
# this many times what one of another code gains, when the room is placed:
# words are written in them, beside the accented letters and the symbols
# that share their set.
WORD_GAIN = 6.0


def word_letter(code):
    """Codes the run-on search reads in words: ASCII letters and digits."""
    return code < 128 and chr(code).isalnum()


def gain_weight(code):
    return WORD_GAIN if word_letter(code) else 1.0


def allocate(plans, wide, budget, chosen=None):
    """Templates per group: one each (or as chosen), then always the one
    that lowers the cost most per stream byte, until the stream is full."""
    chosen = dict(chosen) if chosen else {key: 1 for key in plans}
    used = stream_bytes(chosen, wide)
    heap = []

    def push(key):
        costs = plans[key][2]
        k = chosen[key]
        if k < len(costs):
            gain = (costs[k - 1] - costs[k]) * gain_weight(key[1]) * code_weight(key[1])
            heapq.heappush(heap, (-gain / record_bytes(key[0], wide), key))

    for key in sorted(plans):
        push(key)
    while heap:
        _, key = heapq.heappop(heap)
        size = record_bytes(key[0], wide)
        if used + size > budget:
            continue
        used += size
        chosen[key] += 1
        push(key)
    return chosen


# Small letters whose capital is a larger copy: the engine tells the two
# apart by the ink's size, so their templates never compete. The engine's
# own list: a letter off it (the print т beside Т) is told from its
# capital by its templates alone.
SAME_SHAPE_CASE = set("copsuvwxzçòóôõöøùúûüþćčőśşšūůűųźżžơưκορχψвжзийклмнопрсуфхцчшщъыьэюяєѕљњќўџґқңүұһәө")


def shape_class(code):
    low = chr(code).lower()
    return ord(low) if len(low) == 1 and low in SAME_SHAPE_CASE else code


def mode_of(code):
    """Codes that one mode offers together: letters and digits, or symbols."""
    return 0 if not 128 <= code < 160 and chr(code).isalnum() else 1


# What the room spends on a symbol beyond ASCII (the Latin-1 signs and the
# typographic marks of the internal codes) counts this much of what it
# spends on a letter, digit or ASCII symbol: they are written far less.
RARE_SYMBOL_WEIGHT = 0.1


def code_weight(code):
    return RARE_SYMBOL_WEIGHT if mode_of(code) == 1 and not 33 <= code < 127 else 1.0


class StrokeCountInks:
    """The training inks of one stroke count against the templates chosen
    so far: each ink's distance to the nearest template of its own code and
    to the nearest of another code offered with it, and the distances of
    every group's next prototype. An ink is read right when its own code's
    template is nearer than the others' and than its split (the cost of its
    strokes read as several letters, when given)."""

    def __init__(self, kept, plans, keys, chosen, split=None):
        arrays = [numpy.array([[p for _, p in f] for f in kept[k]], dtype=numpy.int32)
                  for k in keys]
        self.keys, self.plans = keys, plans
        self.group_weight = numpy.array([gain_weight(k[1]) for k in keys])
        self.starts = numpy.cumsum([0] + [len(a) for a in arrays])
        self.pts = numpy.concatenate(arrays)
        owner = numpy.concatenate([numpy.full(len(a), i) for i, a in enumerate(arrays)])
        cls = numpy.array([shape_class(k[1]) for k in keys])
        mode = numpy.array([mode_of(k[1]) for k in keys])
        offered = mode[owner][None, :] == mode[:, None]
        self.mine = (cls[owner][None, :] == cls[:, None]) & offered
        self.others = (cls[owner][None, :] != cls[:, None]) & offered
        self.weight = numpy.array([code_weight(k[1]) for k in keys])[owner]
        self.own = numpy.full(len(self.pts), 5001, dtype=numpy.int64)
        self.other = numpy.full(len(self.pts), 5001, dtype=numpy.int64)
        self.split = numpy.full(len(self.pts), 1 << 30, dtype=numpy.int64)
        for g, k in enumerate(keys):
            if split and k in split:
                self.split[self.starts[g]:self.starts[g + 1]] = split[k]
        for g, k in enumerate(keys):
            for j in range(chosen[k]):
                self.take(g, self.row(g, j))
        self.next = numpy.full((len(keys), len(self.pts)), 99999, dtype=numpy.int64)
        for g, k in enumerate(keys):
            self.advance(g, chosen[k])

    def row(self, g, j):
        """Distances of group g's j-th prototype to every ink, or None."""
        order = self.plans[self.keys[g]][1]
        if j >= len(order):
            return None
        return template_distances(self.pts, self.pts[self.starts[g] + order[j]])

    def take(self, g, r):
        self.own = numpy.where(self.mine[g], numpy.minimum(self.own, r), self.own)
        self.other = numpy.where(self.others[g], numpy.minimum(self.other, r), self.other)

    def advance(self, g, j):
        r = self.row(g, j)
        self.next[g] = r if r is not None else 99999

    def best(self):
        """(inks righted less inks taken, group) of the best next prototype."""
        right = (self.own < self.other) & (self.own < self.split)
        fixes = (((self.next < numpy.minimum(self.other, self.split)[None, :]) & ~right[None, :] &
                  self.mine) * self.weight[None, :]).sum(axis=1)
        breaks = (((self.next <= self.own[None, :]) & right[None, :] & self.others) *
                  self.weight[None, :]).sum(axis=1)
        gain = (fixes - breaks) * self.group_weight
        g = int(gain.argmax())
        return gain[g], g


def allocate_by_errors(kept, plans, wide, budget, floor, split=None):
    """Templates per group: the share BY_COST of the room by cost, then
    always the one that makes the most more training inks nearest to a
    template of their own code (less those it takes from other codes) per
    stream byte, and what is left by cost again."""
    chosen = allocate(plans, wide, int(budget * BY_COST), floor)
    used = stream_bytes(chosen, wide)
    states = {}
    for strokes in range(1, 7):
        keys = sorted(k for k in kept if k[0] == strokes)
        if keys:
            states[strokes] = StrokeCountInks(kept, plans, keys, chosen, split)

    def rate(strokes):
        gain, g = states[strokes].best()
        return gain / record_bytes(strokes, wide), g

    top = {s: rate(s) for s in states}
    while top:
        strokes = max(top, key=lambda s: top[s][0])
        per_byte, g = top[strokes]
        size = record_bytes(strokes, wide)
        if per_byte <= 0 or used + size > budget:
            break
        state = states[strokes]
        key = state.keys[g]
        state.take(g, state.next[g])
        chosen[key] += 1
        used += size
        state.advance(g, chosen[key])
        top[strokes] = rate(strokes)
    return allocate(plans, wide, budget, chosen)


# The run-on word search reads a run of strokes as one letter at the
# distance its recogniser gives, except that a one-stroke letter's distance
# of SPLIT_FLOOR or less counts as SPLIT_DOT: a letter written in several
# strokes loses to its strokes read as shorter letters when its distance
# passes the sum of theirs.
SPLIT_FLOOR = 64
SPLIT_DOT = 99


def split_costs(tool, inks, kept, members, plans, chosen):
    """For every training ink of a word letter written in several strokes,
    the least cost of its strokes read as runs of one or two strokes against
    the chosen templates of the letters and digits: {group: [cost per ink]}
    (no split for an ink whose strokes the features joined)."""
    keys = [k for k in kept if k[0] >= 2 and word_letter(k[1])]
    runs, subs = [], []
    for k in keys:
        for m, i in enumerate(members[k]):
            if len(inks[i]) != k[0]:
                continue
            for a in range(k[0]):
                for b in (a + 1, a + 2):
                    if b <= k[0] and b - a < k[0]:
                        runs.append((k, m, a, b))
                        subs.append(inks[i][a:b])
    if not subs:
        return {}
    fets = features(tool, subs)
    cost = {}
    for n in (1, 2):
        tmpl = [kept[k][plans[k][1][j]] for k in kept if k[0] == n and mode_of(k[1]) == 0
                for j in range(chosen[k])]
        at = [r for r, f in enumerate(fets) if len(f) == n]
        if not at or not tmpl:
            continue
        pts = numpy.array([[p for _, p in fets[r]] for r in at], dtype=numpy.int32)
        best = numpy.full(len(at), 5000, dtype=numpy.int64)
        for t in tmpl:
            best = numpy.minimum(best, template_distances(pts, numpy.array([p for _, p in t],
                                                                              dtype=numpy.int32)))
        if n == 1:
            best = numpy.where(best <= SPLIT_FLOOR, SPLIT_DOT, best)
        cost.update(zip(at, best.tolist()))
    part = {}
    for r, (k, m, a, b) in enumerate(runs):
        part[(k, m, a, b)] = cost.get(r, 5000)
    out = {}
    for k in keys:
        costs = []
        for m, i in enumerate(members[k]):
            if len(inks[i]) != k[0]:
                costs.append(1 << 30)
                continue
            best = [0] + [1 << 30] * k[0]
            for b in range(1, k[0] + 1):
                for a in (b - 1, b - 2):
                    if a >= 0 and (k, m, a, b) in part:
                        best[b] = min(best[b], best[a] + part[(k, m, a, b)])
            costs.append(best[k[0]])
        out[k] = costs
    return out


def split_losses(kept, plans, chosen, split):
    """(inks, inks nearer their split than their own code's templates) of
    the word letters written in several strokes."""
    total = lost = 0
    for k, costs in split.items():
        pts = numpy.array([[p for _, p in f] for f in kept[k]], dtype=numpy.int32)
        own = numpy.full(len(pts), 5000, dtype=numpy.int64)
        for j in range(chosen[k]):
            own = numpy.minimum(own, template_distances(pts, pts[plans[k][1][j]]))
        c = numpy.array(costs)
        total += int((c < (1 << 30)).sum())
        lost += int(((own >= c) & (c < (1 << 30))).sum())
    return total, lost


def refine(d, centres, fixed=0):
    """A few rounds of assigning every ink to its nearest medoid and moving
    each medoid to the middle of its cluster; the first `fixed` (the medoids
    of the forms that keep a template) stay."""
    centres = list(centres)
    for _ in range(6):
        near = d[:, centres].argmin(axis=1)
        new = []
        for j, c in enumerate(centres):
            members = numpy.flatnonzero(near == j)
            new.append(int(members[d[numpy.ix_(members, members)].sum(axis=1).argmin()])
                       if len(members) and j >= fixed else c)
        if new == centres:
            break
        centres = new
    return list(dict.fromkeys(centres))


# A kept form's own medoid becomes a template only when it brings the
# form's inks at least this much closer than the templates before it.
SEED_GAIN = 0.45
# Inks per catalogued form: its share of a code's samples by weight, but
# never fewer than this for a form that keeps a template of its own.
MIN_FORM_INKS = 24


def form_counts(forms, samples):
    """The number of inks of each form: samples shared by the forms' shares."""
    counts = [int(round(samples * (f.weight if f.share is None else f.share))) for f in forms]
    return [max(n, MIN_FORM_INKS if f.weight >= catalogue.KEEP_WEIGHT else 2)
            for n, f in zip(counts, forms)]


def code_forms(shape_code):
    """The catalogued forms of a model code's shape, or a gesture's path."""
    if shape_code < 0:
        path = [[(x * 0.21 - 10.5, y * 0.21 - 12) for x, y in GESTURES[-shape_code]]]
        return [catalogue.Form("gesture-%d" % -shape_code, 1.0, "gesture path", path)]
    forms = catalogue.forms(shape_code)
    if forms is None:
        raise SystemExit("no shape for U+%04X" % shape_code)
    catalogue.check_parts(shape_code, forms)
    return forms


def training_inks(name, codes, samples):
    """The generated inks of a set's codes, the model code of each and the
    catalogued form it was written from."""
    inks, owners, forms = [], [], []
    for model_code, shape_code in codes:
        gesture = shape_code < 0
        catalogued = code_forms(shape_code)
        # Each code's inks come from a seed of its own, so a form added to
        # one code leaves the inks of every other code as they were.
        rng = code_rng(name, model_code)
        for form, n in zip(catalogued, form_counts(catalogued, samples)):
            for _ in range(n):
                inks.append(variation.vary(form.strokes, rng, gesture))
                owners.append(model_code)
                forms.append(form)
    return inks, owners, forms


def code_rng(name, code):
    return random.Random("%d-%s-%d" % (SEED, name, code))


def kept_forms(forms, strokes):
    """The inks (indices into a group) of each catalogued form written with
    this many strokes whose weight keeps it a template, heaviest first."""
    members = {}
    for i, f in enumerate(forms):
        if f.weight >= catalogue.KEEP_WEIGHT and len(f.strokes) == strokes:
            members.setdefault(f.name, (f.weight, []))[1].append(i)
    return [m for _, (_, m) in sorted(members.items(), key=lambda kv: -kv[1][0]) if len(m) >= 2]


def report_room(name, kept, plans, chosen, floor, seeds, wide):
    """Where the room binds: per stroke-count group the templates, the
    bytes, the kept forms' floor and the cost gain per byte of the best
    template the room left out."""
    if name == "Gesture":
        return
    used = stream_bytes(chosen, wide)
    lines = ["%s: %d of %d bytes" % (name, used, STREAM_BUDGET)]
    for strokes in range(1, 7):
        keys = [k for k in kept if k[0] == strokes]
        if not keys:
            continue
        n = sum(chosen[k] for k in keys)
        f = sum(plans[k][3] for k in keys)
        dropped = sum(len(seeds[k]) for k in keys) - f
        left = []
        for k in keys:
            costs = plans[k][2]
            if chosen[k] < len(costs):
                left.append((costs[chosen[k] - 1] - costs[chosen[k]]) / record_bytes(strokes, wide))
        lines.append("  %d strokes: %d templates (%d of kept forms, %d more forms covered by them), "
                     "%d bytes, best left out %.2f per byte"
                     % (strokes, n, f, dropped, n * record_bytes(strokes, wide),
                        max(left) if left else 0))
    sys.stderr.write("\n".join(lines) + "\n")


def build_set(tool, name, wide, codes, samples, budget):
    inks, owners, ink_forms = training_inks(name, codes, samples)
    fets = features(tool, inks)
    groups, group_forms, members = {}, {}, {}
    for i, (code, f, form) in enumerate(zip(owners, fets, ink_forms)):
        if 1 <= len(f) <= 6:
            groups.setdefault((len(f), code), []).append(f)
            group_forms.setdefault((len(f), code), []).append(form)
            members.setdefault((len(f), code), []).append(i)
    models = {k: [] for k in range(1, 7)}
    # Each code keeps at least its most common stroke count.
    commonest = {}
    for (strokes, code), group in groups.items():
        if code not in commonest or len(group) > len(groups[(commonest[code], code)]):
            commonest[code] = strokes
    missing = [c for c, _ in codes if c not in commonest]
    if missing:
        raise SystemExit("%s: no template for %s" % (name, " ".join("%d" % c for c in missing)))
    kept = {}
    seeds = {key: kept_forms(group_forms[key], key[0]) for key in groups}
    for (strokes, code), group in sorted(groups.items()):
        # Rare stroke counts of a code are noise of the variation, unless a
        # catalogued form is written with that many strokes.
        if len(group) < max(2, samples // RARE) and commonest[code] != strokes and \
                not seeds[(strokes, code)]:
            continue
        kept[(strokes, code)] = group
    # A symbol written as the same shape as a commoner one takes a copy of
    # that one's first template of the stroke count, written after it: the
    # commoner code wins the tie and the look-alike stands second.
    shape_of = dict(codes)
    model_of = {v: k for k, v in codes}
    copies = {}
    for strokes, code in list(kept):
        base = model_of.get(catalogue.SAME_SHAPE.get(shape_of[code]))
        if base is not None and (strokes, base) in kept:
            copies[(strokes, code)] = base
            del kept[(strokes, code)]
    budget -= sum(record_bytes(strokes, wide) for strokes, _ in copies)
    plans = {key: build_order(group, seeds[key]) for key, group in kept.items()}
    floor = {key: max(1, plans[key][3]) for key in kept}
    if name == "Gesture":
        chosen = allocate(plans, wide, budget, floor)
    else:
        # Placed once, then again with the split costs the first placing
        # gives, so the letters words hold in several strokes stay nearer
        # their own templates than their strokes read as other letters.
        chosen = allocate_by_errors(kept, plans, wide, budget, floor)
        split = split_costs(tool, inks, kept, members, plans, chosen)
        if split:
            before = split_losses(kept, plans, chosen, split)
            chosen = allocate_by_errors(kept, plans, wide, budget, floor, split)
            after = split_losses(kept, plans, chosen, split)
            sys.stderr.write("%s: %d inks of word letters in several strokes, %d nearer their "
                             "split than their own templates (%d before)\n"
                             % (name, after[0], after[1], before[1]))
    report_room(name, kept, plans, chosen, floor, seeds, wide)
    for (strokes, code), group in kept.items():
        d, order, _, fixed = plans[(strokes, code)]
        clusters = refine(d, order[:chosen[(strokes, code)]], fixed)
        # Every template admits the masks of all the code's inks of this
        # stroke count: the clusters split the shapes finely, but an unseen
        # hand must not be refused for a mask its nearest cluster missed.
        spread = [0] * strokes
        for f in group:
            for s in range(strokes):
                spread[s] |= f[s][0] | soft_mask(f[s][1])
        for variant, centre in enumerate(clusters):
            if name == "Gesture":
                # Gesture information is a flag: 1 asks the enter gesture's
                # stricter corner check, kept for its three most typical shapes.
                info = 1 if code == 13 and variant < 3 else 0
            else:
                # The low 7 bits are the confusion marks, chosen afterwards
                # by khwr_marks (apply_marks.py).
                info = 0
                if code in SHARED:
                    info |= 0x80
                # Bits 8-11: the composition variant of the form the
                # template was drawn from, when the ink kept the form's
                # strokes apart (the wide sets only).
                form = group_forms[(strokes, code)][centre]
                if wide and len(form.strokes) == strokes:
                    info |= form.parts << 8
            models[strokes].append((code, info, list(spread), [p for _, p in group[centre]]))
    for (strokes, code), base in sorted(copies.items()):
        _, _, masks, pts = next(m for m in models[strokes] if m[0] == base)
        models[strokes].append((code, 0, list(masks), pts))
    return models


def fixed_records(name, models):
    """Records the library has always carried first in its sets."""
    if name == "Alnum":
        pts = [10, 52, 26, 52, 32, 66, 37, 82, 44, 100, 51, 84, 57, 68, 65, 53, 71, 39, 76, 25,
               83, 10, 87, 0]
        models[1].insert(0, (26, 0, [0x8428], [pts]))
    if name == "Cyrillic":
        djes = [m for m in models[1] if m[0] == 0x0402]
        if djes:
            code, info, _, pts = djes[0]
            models[1].remove(djes[0])
        else:
            # Written in one stroke: the bar, then down the stem and the bowl.
            code, info, pts = 0x0402, 0, [[0, 0, 50, 0, 100, 0, 50, 0, 50, 25, 50, 50, 50, 75,
                                           50, 100, 60, 40, 90, 50, 90, 90, 70, 100]]
        models[1].insert(0, (code, info, [0x3856], pts))


def stream(models, wide):
    data, bases, counts = bytearray(), [], []
    for strokes in range(1, 7):
        group = models[strokes]
        bases.append(len(data) // 2)
        if bases[-1] > 0xFFFF:
            raise ValueError("group %d starts past what a 16-bit base counts" % strokes)
        counts.append(len(group))
        data += len(group).to_bytes(2, "little")
        for number, (code, info, masks, pts) in enumerate(group):
            data += number.to_bytes(2, "little")
            if wide:
                data += code.to_bytes(2, "little") + info.to_bytes(2, "little")
            else:
                data += bytes([code, info])
            for s in range(strokes):
                data += (24).to_bytes(2, "little") + masks[s].to_bytes(2, "little")
                data += bytes(pts[s])
    return data, bases, counts


def write_set(path, name, data, bases, counts):
    with open(path, "w") as f:
        f.write("// Generated by hwr/tools/modelgen/gen_models.py; do not edit.\n")
        f.write("// Model set %s: %d templates.\n" % (name, sum(counts)))
        f.write('#include "hwr/model_set.h"\n\nnamespace hwr {\n\n')
        f.write("extern const uint16_t _un%sModels[kModelGroups] = {%s};\n" %
                (name, ", ".join(map(str, counts))))
        f.write("extern const uint16_t _un%sModelbase[kModelGroups] = {%s};\n" %
                (name, ", ".join(map(str, bases))))
        f.write("extern const uint32_t _ul%sModelBytes = %d;\n" % (name, len(data)))
        f.write("extern const uint8_t _uc%sModel[%d] = {\n" % (name, len(data)))
        for i in range(0, len(data), 16):
            f.write("    " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",\n")
        f.write("};\n\n}  // namespace hwr\n")


def make_set(job):
    tool, name, wide, codes, samples = job
    models = build_set(tool, name, wide, codes, samples, STREAM_BUDGET)
    if name == "Gesture":
        models = {k: (models[k] if k == 1 else []) for k in range(1, 7)}
    fixed_records(name, models)
    return (name,) + stream(models, wide)


def main():
    tool, outdir = sys.argv[1], sys.argv[2]
    samples = int(sys.argv[3]) if len(sys.argv) > 3 else SAMPLES
    jobs = [(tool, name, wide, codes, samples) for name, wide, codes in set_codes()]
    # Each code has its own seed, so building the sets side by side changes nothing.
    with multiprocessing.Pool(len(jobs)) as pool:
        for name, data, bases, counts in pool.map(make_set, jobs):
            write_set("%s/model_%s.cpp" % (outdir, name.lower()), name, data, bases, counts)
            print("%s: %s templates, %d bytes, bases %s" % (name, counts, len(data), bases))


if __name__ == "__main__":
    main()
