#!/usr/bin/env python3
"""Handwriting-style letter forms traced from outline fonts.

main() renders each Latin letter of the fonts in FONTS with PIL, thins
the glyph to a one-pixel skeleton, cuts the skeleton into a graph of end
points, junctions and branches, and walks it as a pen would: a short
stem is written back over rather than the pen lifted, then one stroke per
pair of odd nodes, going straight on at junctions. The first stroke
starts at the top-left end, or where shapes.py and handforms.py start the
letter (STARTS); dots come last. The strokes are written to
fontstrokes.json, which forms() reads, so the models can be made again
without the fonts. preview_fontstrokes.py draws them for checking by eye.

usage: fontstrokes.py [output json]   (the Debian font packages named in
                      FONT-SOURCES-NOTICE, python3-pil, python3-numpy)
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "fontstrokes.json")

# (name, font file, joined script); all under the SIL Open Font License
# (FONT-SOURCES-NOTICE).
FONTS = [
    ("ecolier", "/usr/share/fonts/truetype/ecolier-court/Ecolier-court.ttf", True),
    ("breip", "/usr/share/fonts/truetype/breip/Breip.ttf", False),
    ("dancing", "/usr/share/fonts/opentype/dancingscript/DancingScript-Regular.otf", True),
    ("comic", "/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf", False),
    ("kristi", "/usr/share/fonts/truetype/kristi/Kristi.ttf", True),
    ("kaushan", "/usr/share/fonts/opentype/kaushanscript/KaushanScript-Regular.otf", True),
]
LETTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
# Letters whose tracing is no pen path (checked by eye on the previews).
DROP = {
    # Its capitals are ornate, with loops no one writes on a phone; its z
    # falls into three pieces, its j loses the dot.
    "ecolier": "jzABCDEFGHIJKLMNOPQRSTUVWXYZ",
    # An open a that reads as an arch; bars of f, t, E, H drawn as branches;
    # a K of two parts.
    "breip": "aftEHK",
    # An s and a t that read as an 8 and a c; an i that loses its dot.
    "kaushan": "ist",
    # Bowls of B and D too thin to trace, an s like an 8, r and u that
    # break where the pen turns.
    "kristi": "rsuBD",
}
# Fonts whose forms go into the models (all are traced and previewed).
# The two scripts cost the validation ink of the models' own sources a
# point or so (the sets' room is fixed) and gain more on the ink of the
# faces the models never saw; the other three are kept unseen, to measure
# that on (the second script of them gained nothing on the others).
MODEL_FONTS = ("ecolier", "dancing", "kaushan")
CAP_PX = 160  # cap height in pixels, at least
MAX_STROKES = 4

_N8 = [(-1, -1), (0, -1), (1, -1), (1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0)]


# ---------------------------------------------------------------- rendering

def _render(path, ch):
    """(bitmap as bool array [y][x], baseline y, guide heights in pixels:
    x-height, cap height, descender depth)."""
    import numpy as np
    from PIL import Image, ImageDraw, ImageFont

    def draw(text, size):
        f = ImageFont.truetype(path, size)
        img = Image.new("L", (size * 3, size * 3), 0)
        ImageDraw.Draw(img).text((size // 2, size * 2), text, font=f, fill=255, anchor="ls")
        return np.array(img) > 127, size * 2

    def rows(text, size):
        a, base = draw(text, size)
        r = np.nonzero(a.any(axis=1))[0]
        return base - r.min(), r.max() - base

    # Cap height about CAP_PX, x-height at least half of it, so that the
    # hairlines of fonts with small x-heights still thin to a line.
    size = 200
    cap, xh = rows("H", size)[0], rows("x", size)[0]
    size = int(round(size * max(CAP_PX / cap, CAP_PX * 0.55 / xh)))
    cap, xh = rows("H", size)[0], rows("x", size)[0]
    desc = max(rows("p", size)[1], 1)
    a, base = draw(ch, size)
    return a, base, (xh, cap, desc)


# ---------------------------------------------------------------- thinning

def _thin(img):
    """Zhang-Suen thinning of a bool array."""
    import numpy as np
    a = np.pad(img.astype(np.uint8), 1)
    while True:
        changed = False
        for step in (0, 1):
            p = [np.roll(np.roll(a, -dy, 0), -dx, 1) for dx, dy in
                 [(0, -1), (1, -1), (1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1)]]
            # p[0]=N, p[1]=NE, p[2]=E, p[3]=SE, p[4]=S, p[5]=SW, p[6]=W, p[7]=NW
            b = sum(p)
            t = sum(((p[i] == 0) & (p[(i + 1) % 8] == 1)).astype(np.uint8) for i in range(8))
            if step == 0:
                c = (p[0] * p[2] * p[4] == 0) & (p[2] * p[4] * p[6] == 0)
            else:
                c = (p[0] * p[2] * p[6] == 0) & (p[0] * p[4] * p[6] == 0)
            kill = (a == 1) & (b >= 2) & (b <= 6) & (t == 1) & c
            if kill.any():
                a[kill] = 0
                changed = True
        if not changed:
            return a[1:-1, 1:-1].astype(bool)


# ---------------------------------------------------------------- graph

def _neighbours(pix, p):
    """m-adjacent skeleton neighbours: a diagonal only where no shared
    4-neighbour is set, so staircases are not junctions."""
    x, y = p
    out = []
    for dx, dy in _N8:
        q = (x + dx, y + dy)
        if q not in pix:
            continue
        if dx and dy and ((x + dx, y) in pix or (x, y + dy) in pix):
            continue
        out.append(q)
    return out


class Graph:
    """Multigraph of skeleton nodes; edges hold their pixel paths."""

    def __init__(self):
        self.pos = {}  # node -> (x, y)
        self.edges = {}  # id -> [u, v, path]
        self.next_id = 0

    def add(self, u, v, path):
        self.edges[self.next_id] = [u, v, path]
        self.next_id += 1

    def at(self, n):
        return [e for e, (u, v, _) in self.edges.items() if u == n or v == n]

    def degree(self, n):
        return sum((u == n) + (v == n) for u, v, _ in self.edges.values())

    def nodes(self):
        s = set()
        for u, v, _ in self.edges.values():
            s.add(u)
            s.add(v)
        return s


def _length(path):
    return sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(path, path[1:]))


def _graph(skel):
    import numpy as np
    ys, xs = np.nonzero(skel)
    pix = set(zip(xs.tolist(), ys.tolist()))
    nb = {p: _neighbours(pix, p) for p in pix}
    node_pix = {p for p in pix if len(nb[p]) != 2}
    # Node pixels that touch form one node.
    node_of = {}
    g = Graph()
    for p in sorted(node_pix):
        if p in node_of:
            continue
        nid = len(g.pos)
        stack, members = [p], []
        node_of[p] = nid
        while stack:
            q = stack.pop()
            members.append(q)
            for r in nb[q]:
                if r in node_pix and r not in node_of:
                    node_of[r] = nid
                    stack.append(r)
        g.pos[nid] = (sum(m[0] for m in members) / len(members),
                      sum(m[1] for m in members) / len(members))
    seen = set()
    for p in sorted(node_pix):
        for q in nb[p]:
            if q in node_pix:
                if node_of[q] != node_of[p] and (q, p) not in seen:
                    seen.add((p, q))
                    g.add(node_of[p], node_of[q], [p, q])
                continue
            if q in seen:
                continue
            path, prev, cur = [p], p, q
            while cur not in node_pix:
                seen.add(cur)
                path.append(cur)
                nxt = [r for r in nb[cur] if r != prev and (r not in seen or r in node_pix)]
                nxt = [r for r in nxt if r != p or len(path) > 2] or nxt
                if not nxt:
                    break
                prev, cur = cur, nxt[0]
            path.append(cur)
            if cur in node_pix:
                g.add(node_of[p], node_of[cur], path)
    # Closed loops without a node.
    for p in sorted(pix):
        if p in seen or p in node_pix:
            continue
        nid = len(g.pos)
        g.pos[nid] = p
        path, prev, cur = [p], None, p
        seen.add(p)
        while True:
            nxt = [r for r in nb[cur] if r != prev and r not in seen]
            if not nxt:
                break
            prev, cur = cur, nxt[0]
            seen.add(cur)
            path.append(cur)
        path.append(p)
        g.add(nid, nid, path)
    # Isolated pixels (tiny dots).
    for p in node_pix:
        if not nb[p]:
            g.add(node_of[p], node_of[p], [p, p])
    return g


def _merge(g, keep, gone):
    for e in g.edges.values():
        if e[0] == gone:
            e[0] = keep
        if e[1] == gone:
            e[1] = keep


def _simplify_graph(g, spur, bridge):
    """Drops spurs, joins junctions a short branch apart, and runs
    through nodes of degree 2."""
    changed = True
    while changed:
        changed = False
        for eid, (u, v, path) in sorted(g.edges.items()):
            if u == v:
                if len(path) > 2 and _length(path) < spur and len(g.edges) > 1:
                    del g.edges[eid]
                    changed = True
                    break
                continue
            du, dv = g.degree(u), g.degree(v)
            n = _length(path)
            if (du == 1) != (dv == 1) and n < spur and max(du, dv) >= 3:
                del g.edges[eid]
                changed = True
                break
            if du >= 3 and dv >= 3 and n < bridge:
                del g.edges[eid]
                _merge(g, u, v)
                x = (g.pos[u][0] + g.pos[v][0]) / 2, (g.pos[u][1] + g.pos[v][1]) / 2
                g.pos[u] = x
                changed = True
                break
        if changed:
            continue
        for n in sorted(g.nodes()):
            es = g.at(n)
            if len(es) == 2 and g.degree(n) == 2 and es[0] != es[1]:
                a, b = g.edges[es[0]], g.edges[es[1]]
                pa = a[2] if a[1] == n else list(reversed(a[2]))
                pb = b[2] if b[0] == n else list(reversed(b[2]))
                ua = a[0] if a[1] == n else a[1]
                vb = b[1] if b[0] == n else b[0]
                del g.edges[es[0]], g.edges[es[1]]
                g.add(ua, vb, pa + pb[1:])
                changed = True
                break


# ---------------------------------------------------------------- walking

def _direction(path, reach):
    """Unit vector from path[0] over about reach pixels of the path."""
    acc, i = 0.0, 1
    while i < len(path) - 1 and acc < reach:
        acc += math.hypot(path[i][0] - path[i - 1][0], path[i][1] - path[i - 1][1])
        i += 1
    i = min(i, len(path) - 1)
    dx, dy = path[i][0] - path[0][0], path[i][1] - path[0][1]
    n = math.hypot(dx, dy) or 1.0
    return dx / n, dy / n


def _connected_without(g, eid, n):
    """Whether every other edge is still reachable from n, the node eid
    leads to, once eid is walked."""
    rest = {k: e for k, e in g.edges.items() if k != eid}
    if not rest:
        return True
    reach, stack = {n}, [n]
    while stack:
        a = stack.pop()
        for u, v, _ in rest.values():
            for x, y in ((u, v), (v, u)):
                if x == a and y not in reach:
                    reach.add(y)
                    stack.append(y)
    return all(u in reach for u, v, _ in rest.values())


def _oriented(g, eid, n):
    u, v, path = g.edges[eid]
    return (path, v) if u == n else (list(reversed(path)), u)


def _walk(g, start, first_edge, reach):
    """One stroke from node start, along first_edge first (Fleury: no
    bridge while another way is open; at a junction the straightest way)."""
    out, n, heading = [], start, None
    while True:
        cands = g.at(n)
        if not cands:
            return out, n
        if first_edge is not None:
            cands, first_edge = [first_edge], None
        safe = [e for e in cands if _connected_without(g, e, _oriented(g, e, n)[1])] or cands

        def turn(e):
            path, _ = _oriented(g, e, n)
            d = _direction(path, reach)
            return -(d[0] * heading[0] + d[1] * heading[1])

        eid = min(safe, key=lambda e: (turn(e), e)) if heading else safe[0]
        path, nxt = _oriented(g, eid, n)
        del g.edges[eid]
        out += path if not out else path[1:]
        heading = _direction(list(reversed(out)), reach)
        heading = (-heading[0], -heading[1])
        n = nxt


def _loop_start(g, eid, target):
    """Opens a closed loop at the pixel nearest target."""
    u, v, path = g.edges[eid]
    ring = path[:-1]
    i = min(range(len(ring)), key=lambda k: (math.hypot(ring[k][0] - target[0],
                                                        ring[k][1] - target[1]), k))
    g.edges[eid] = [u, v, ring[i:] + ring[:i] + [ring[i]]]
    g.pos[u] = ring[i]


def _components(g):
    comp, out = {}, []
    for n in sorted(g.nodes()):
        if n in comp:
            continue
        stack, members = [n], set([n])
        comp[n] = len(out)
        while stack:
            a = stack.pop()
            for u, v, _ in g.edges.values():
                for x, y in ((u, v), (v, u)):
                    if x == a and y not in members:
                        members.add(y)
                        comp[y] = len(out)
                        stack.append(y)
        out.append(members)
    return out


def _retrace(g, limit, keep):
    """Doubles the shortest branch runs between odd nodes other than keep
    (up to limit pixels) while more than two are odd: the pen goes back
    along a stem, as in n, m, h, r, instead of being lifted."""
    while True:
        odd = sorted(n for n in g.nodes() if g.degree(n) % 2 and n != keep)
        if len(odd) <= 1:
            return
        best = None
        for s in odd:
            # Dijkstra over the edges from s.
            dist, via, todo = {s: 0.0}, {}, [(0.0, s)]
            while todo:
                todo.sort()
                d, a = todo.pop(0)
                if d > dist.get(a, 1e18) or d > limit:
                    continue
                for eid in g.at(a):
                    u, v, p = g.edges[eid]
                    b = v if u == a else u
                    nd = d + _length(p)
                    if nd < dist.get(b, 1e18):
                        dist[b], via[b] = nd, (a, eid)
                        todo.append((nd, b))
            for t in odd:
                if t > s and t in dist and dist[t] <= limit:
                    if best is None or (dist[t], s, t) < best[:3]:
                        best = (dist[t], s, t, via)
        if best is None:
            return
        _, s, t, via = best
        while t != s:
            a, eid = via[t]
            u, v, p = g.edges[eid]
            g.add(u, v, list(p))
            t = a


def _copy(g):
    c = Graph()
    c.pos = dict(g.pos)
    c.edges = {k: list(e) for k, e in g.edges.items()}
    c.next_id = g.next_id
    return c


def _walk_rest(g, reach):
    """The rest of a component, each stroke from its top-left odd node."""
    strokes = []
    while g.edges:
        nodes = sorted(g.nodes())
        odd = [n for n in nodes if g.degree(n) % 2] or nodes
        start = min(odd, key=lambda n: (g.pos[n][0] + g.pos[n][1], n))
        stroke, _ = _walk(g, start, None, reach)
        strokes.append(stroke)
    return strokes


def _best_walk(g, target, first_dir, weight, reach, size):
    """The walk of the first component that needs the fewest strokes and
    starts nearest target, heading as first_dir."""
    loops = [e for e, (u, v, _) in g.edges.items() if u == v]
    if loops and len(g.edges) == 1:
        _loop_start(g, loops[0], target)
    nodes = sorted(g.nodes())
    odd = [n for n in nodes if g.degree(n) % 2] or nodes
    # Top-left: the leftmost end, then the topmost.
    yw = 1.0 if weight > 0.2 else 0.4
    best = None
    for s in odd:
        for e, back in [(e, b) for e in g.at(s) for b in (False, True)]:
            if back and g.edges[e][0] != g.edges[e][1]:
                continue
            c = _copy(g)
            _retrace(c, size * 0.3, s)
            if back:
                c.edges[e][2] = list(reversed(c.edges[e][2]))
            first, _ = _walk(c, s, e, reach)
            strokes = [first] + _walk_rest(c, reach)
            d = _direction(first, reach)
            p = first[0]
            cost = (len(strokes),
                    round(math.hypot(p[0] - target[0], (p[1] - target[1]) * yw) / size +
                          weight * (1 - d[0] * first_dir[0] - d[1] * first_dir[1]), 6), s, e, back)
            if best is None or cost < best[0]:
                best = (cost, strokes)
    return best[1]


def _trace(g, target, first_dir, weight, size):
    """Pen strokes of the whole skeleton, in writing order."""
    reach = size * 0.08
    comps = []
    for members in _components(g):
        sub = Graph()
        sub.pos = g.pos
        for k, (u, v, p) in g.edges.items():
            if u in members:
                sub.add(u, v, p)
        pts = [q for _, _, p in sub.edges.values() for q in p]
        xs, ys = [q[0] for q in pts], [q[1] for q in pts]
        extent = max(max(xs) - min(xs), max(ys) - min(ys))
        comps.append((extent < size * 0.12, min(xs), sub, pts))
    # Main bodies left to right, then dots and small marks.
    comps.sort(key=lambda c: (c[0], c[1]))
    strokes = []
    for i, (small, _, sub, pts) in enumerate(comps):
        if small:
            cx = sum(q[0] for q in pts) / len(pts)
            cy = sum(q[1] for q in pts) / len(pts)
            strokes.append([(cx, cy), (cx, cy)])
            continue
        if i == 0:
            strokes += _best_walk(sub, target, first_dir, weight, reach, size)
        else:
            strokes += _walk_rest(sub, reach)
    return strokes


# ---------------------------------------------------------------- output

def _smooth(path):
    if len(path) < 5:
        return [tuple(map(float, p)) for p in path]
    out = [tuple(map(float, path[0]))]
    for i in range(1, len(path) - 1):
        a, b = max(0, i - 2), min(len(path), i + 3)
        seg = path[a:b]
        out.append((sum(p[0] for p in seg) / len(seg), sum(p[1] for p in seg) / len(seg)))
    out.append(tuple(map(float, path[-1])))
    return out


def _douglas_peucker(pts, eps):
    if len(pts) < 3:
        return list(pts)
    (x0, y0), (x1, y1) = pts[0], pts[-1]
    dx, dy = x1 - x0, y1 - y0
    n = math.hypot(dx, dy)
    best, idx = -1.0, 0
    for i in range(1, len(pts) - 1):
        x, y = pts[i]
        d = abs(dy * (x - x0) - dx * (y - y0)) / n if n else math.hypot(x - x0, y - y0)
        if d > best:
            best, idx = d, i
    if best <= eps:
        return [pts[0], pts[-1]]
    return _douglas_peucker(pts[:idx + 1], eps)[:-1] + _douglas_peucker(pts[idx:], eps)


def _resample(pts, step):
    """Adds points so no two are more than step apart."""
    out = [pts[0]]
    for a, b in zip(pts, pts[1:]):
        n = max(1, int(math.ceil(math.hypot(b[0] - a[0], b[1] - a[1]) / step)))
        out += [(a[0] + (b[0] - a[0]) * k / n, a[1] + (b[1] - a[1]) * k / n)
                for k in range(1, n + 1)]
    return out


def _y_map(base, guides):
    """Pixel row to Hershey y and back: baseline 9, x-height -5, cap
    height -12, descender 16, linear between the guide lines."""
    xh, cap, desc = guides
    # (pixels above the baseline, Hershey y) at each guide line.
    knots = [(-desc, 16.0), (0, 9.0), (xh, -5.0), (cap, -12.0)]

    def interp(v, pairs):
        for (h0, y0), (h1, y1) in zip(pairs, pairs[1:]):
            if v <= h1 or (h1, y1) == pairs[-1]:
                if v < h0 and (h0, y0) != pairs[0]:
                    continue
                return y0 + (v - h0) * (y1 - y0) / (h1 - h0)
        return pairs[-1][1]

    def to_units(py):
        return interp(base - py, knots)

    def to_pixels(y):
        inv = sorted((yy, h) for h, yy in knots)
        return base - interp(y, inv)

    return to_units, to_pixels


def _to_units(strokes, base, guides, capital):
    """Pixels to Hershey units, centred on x = 0."""
    xh, cap, _ = guides
    y_of, _ = _y_map(base, guides)
    sx = 21.0 / cap if capital else 14.0 / xh
    out = []
    for s in strokes:
        if len(s) == 2 and s[0] == s[1]:
            pts = [s[0], s[1]]
        else:
            pts = _douglas_peucker(_smooth(s), 1.0)
        out.append([(p[0] * sx, y_of(p[1])) for p in pts])
    xs = [p[0] for s in out for p in s]
    mid = (min(xs) + max(xs)) / 2
    res = []
    for s in out:
        s = [(x - mid, y) for x, y in s]
        if not (len(s) == 2 and s[0] == s[1]):
            s = _resample(s, 1.2)
        res.append([(round(x, 2), round(y, 2)) for x, y in s])
    return res


# Letters whose pen does not go down at the top-left end: where it does
# (fraction of the glyph's width, Hershey y) and which way it heads, as the
# print and hand forms of shapes.py and handforms.py write them: round
# letters anticlockwise from the top right, e from its bar.
_BOWL = ((0.75, -3.0), (-1.0, -0.4))
_ROUND_SMALL = ((0.55, -5.0), (-1.0, 0.2))
_ROUND_CAP = ((0.55, -12.0), (-1.0, 0.2))
_HOOK_CAP = ((0.9, -9.0), (-0.7, -0.7))
STARTS = {
    "a": _BOWL, "d": _BOWL, "g": _BOWL, "q": _BOWL,
    "c": ((0.9, -3.0), (-0.7, -0.7)), "e": ((0.0, 2.0), (1.0, -0.3)),
    "o": _ROUND_SMALL, "s": ((0.9, -4.0), (-1.0, -0.2)),
    "O": _ROUND_CAP, "Q": _ROUND_CAP, "0": _ROUND_CAP, "C": _HOOK_CAP, "G": _HOOK_CAP,
    "S": ((0.9, -10.0), (-1.0, -0.2)), "5": ((0.9, -12.0), (-1.0, 0.0)),
    "6": ((0.8, -12.0), (-0.7, 0.7)), "8": ((0.7, -10.0), (-1.0, 0.0)),
    "9": ((0.9, -7.0), (-1.0, 0.0)),
    "t": ((0.5, -12.0), (0.0, 1.0)), "f": ((0.9, -12.0), (-0.7, 0.7)),
}
# Joined script starts these from the left, with the lead-in.
_JOINED_LEFT = "fs"
_TOP_LEFT = ((0.0, -14.0), (0.0, 1.0))


def _aim(ch, to_pixels, x0, x1, joined):
    """The pixel where the pen should go down, its first direction and
    how much that direction counts."""
    special = ch in STARTS and not (joined and ch in _JOINED_LEFT)
    (fx, y), d = STARTS[ch] if special else _TOP_LEFT
    n = math.hypot(d[0], d[1])
    weight = 0.5 if special else 0.05
    return (x0 + fx * (x1 - x0), to_pixels(y)), (d[0] / n, d[1] / n), weight


def trace_letter(path, ch, joined=False):
    """The traced strokes of one letter in Hershey units, or None."""
    import numpy as np
    img, base, guides = _render(path, ch)
    if not img.any():
        return None
    skel = _thin(img)
    # Stroke width: ink area over skeleton length.
    width = img.sum() / max(skel.sum(), 1)
    size = guides[1]
    spur = max(6.0, width * 1.2)
    g = _graph(skel)
    _simplify_graph(g, spur, max(width * 1.5, size * 0.05))
    xs = np.nonzero(img.any(axis=0))[0]
    _, to_pixels = _y_map(base, guides)
    target, d, weight = _aim(ch, to_pixels, xs.min(), xs.max(), joined)
    strokes = _trace(g, target, d, weight, size)
    strokes = [s for s in strokes if (len(s) == 2 and s[0] == s[1]) or _length(s) >= spur]
    if not strokes or len(strokes) > MAX_STROKES:
        return None
    return _to_units(strokes, base, guides, not ch.islower())


def build():
    out = {}
    for name, path, joined in FONTS:
        for ch in LETTERS:
            if ch in DROP.get(name, ""):
                continue
            s = trace_letter(path, ch, joined)
            if s is not None:
                out.setdefault(ch, []).append([name, s])
    return out


def main():
    dest = sys.argv[1] if len(sys.argv) > 1 else DATA
    sys.setrecursionlimit(10000)
    data = build()
    with open(dest, "w") as f:
        f.write("{\n")
        keys = sorted(data)
        for i, ch in enumerate(keys):
            f.write("%s: %s%s\n" % (json.dumps(ch), json.dumps(data[ch], separators=(",", ":")),
                                    "," if i + 1 < len(keys) else ""))
        f.write("}\n")
    print(dest)


_cache = None


def forms(code, fonts=None):
    """The traced forms of a letter from the given fonts, MODEL_FONTS by
    default (none for other codes)."""
    global _cache
    if _cache is None:
        with open(DATA) as f:
            _cache = json.load(f)
    if not 0 <= code < 0x110000:
        return []
    fonts = MODEL_FONTS if fonts is None else fonts
    return [[[tuple(p) for p in s] for s in strokes] for name, strokes in
            _cache.get(chr(code), []) if name in fonts]


if __name__ == "__main__":
    main()
