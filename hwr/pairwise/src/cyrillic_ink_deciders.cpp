// Cyrillic deciders on the ink as written: the points of stroke 0 between
// the places its feature points were taken from, measured against the
// character's size. A turn of three collinear points divides nothing: the
// decider gives its undecided answer instead.
#include <stdlib.h>

#include "hwr/cyrillic_deciders.h"
#include "hwr/decider_points.h"
#include "hwr/features.h"
#include "hwr/pair_geometry.h"
#include "hwr/point_runs.h"

namespace hwr {

namespace {

int Depth(int d) {
  return d < 0 ? 0 : d;
}

// The larger side of the character box.
int SizeOf(const ENGDATA *data) {
  return data->box.width > data->box.height ? data->box.width : data->box.height;
}

// Smallest turn(a, i, b) over i = first..last (or turn(a, b, i) with
// middle false); 32767 for an empty range.
int SmallestTurn(const InkStroke0 &s, int a, int b, int first, int last, bool middle) {
  int best = 32767;
  for (int i = first; i <= last; i++) {
    const int t = middle ? s.turn(a, i, b) : s.turn(a, b, i);
    best = t < best ? t : best;
  }
  return best;
}

}  // namespace

int GetFetIdxsLikeM(const INKC *ink, const ENGDATA *data, const STROKEFET *fet, int idx[6]) {
  const InkStroke0 s(ink, data);
  if (!s.ok()) return 0;
  const STROKEFET &f = fet[0];
  const int a = MaxAt(f, 0, 2, 170);
  const int b = MinAt(f, a + 1, a + 3, 150);
  const int q = MaxAt(f, b + 1, b + 3, 150);
  const int d = MinAt(f, q + 1, q + 3, 150);
  if (a < 0 || b < 0 || q < 0 || d < 0 || d == 11) return 0;
  const int e = MinAt(f, 9, 11, 0);
  const int g = MaxAt(f, e - 3, e - 1, 150);
  if (d >= g) return 0;
  idx[0] = s.maxAt(0, s.src(a + 1), 30);
  idx[1] = s.minAt(s.src(b - 1), s.src(b + 1), 150);
  idx[2] = s.maxAt(s.src(q - 1), s.src(q + 1), 150);
  idx[3] = s.minAt(s.src(d - 1), s.src(d + 1), 150);
  idx[4] = s.maxAt(s.src(g - 1), s.src(g + 1), 150);
  idx[5] = s.minAt(s.src(e - 1), s.src(11), 0);
  for (int k = 0; k < 6; k++) {
    if (idx[k] < 0) return 0;
  }
  return 1;
}

namespace {

// Stroke 0 of an M-shaped ink with its six landmarks, and the searches the
// ж, ш and т tests share.
struct MShape {
  InkStroke0 s;
  int i[6] = {};
  bool found;
  MShape(const INKC *ink, const ENGDATA *data, const STROKEFET *fet)
      : s(ink, data), found(GetFetIdxsLikeM(ink, data, fet, i) != 0) {}
  // Both outer arms bulge: the first to side 1, the last to side 0.
  bool armsBulge() const { return s.bulge(i[0], i[1], 1) >= 0 && s.bulge(i[4], i[5], 0) >= 0; }
  // The rightmost point after the second bottom, up to the third top.
  int right() const {
    const int k = s.maxAt(i[3] + 1, i[4], 90);
    return k < 0 ? i[4] : k;
  }
  // The leftmost point from the first bottom to before the second top.
  int left() const {
    const int k = s.minAt(i[1], i[2] - 1, 90);
    return k < 0 ? i[1] : k;
  }
};

}  // namespace

int pair_0442_from_0448_1(const INKC *ink, const ENGDATA *data, const STROKEFET *fet, int def) {
  const MShape m(ink, data, fet);
  if (!m.found) return def;
  int A = 0, B = 0;
  for (int k = 0; k < 5; k++) {
    A += Depth(m.s.bulge(m.i[k], m.i[k + 1], 0));
    B += Depth(m.s.bulge(m.i[k], m.i[k + 1], 1));
  }
  return B < A ? 0x448 : 0x442;
}

int pair_0436_from_0448_1(const INKC *ink, const ENGDATA *data, const STROKEFET *fet, int def) {
  const MShape m(ink, data, fet);
  if (!m.found) return def;
  const InkStroke0 &s = m.s;
  const int i0 = m.i[0], i1 = m.i[1], i2 = m.i[2], i3 = m.i[3], i5 = m.i[5];
  if (!m.armsBulge()) return 0x448;
  const int k = m.right();
  const int f = SmallestTurn(s, i2, i3, k + 1, i5, true);
  const int g = s.turn(i2, k, i3);
  if (g == 0) return 0x436;
  const int k2 = m.left();
  const int o = SmallestTurn(s, i2, i3, i0, k2 - 1, false);
  const int t = s.turn(i2, i3, k2);
  if (t == 0) return 0x436;
  const int u = 100 * f / g;
  const int v = u + 100 * o / t;
  if (v >= 170) return 0x448;
  if (v < 120) return 0x436;
  int A = i2, D = i0;
  if (s.bulge((i2 + i1) / 2, i2, 0, &A) < 0) A = i2;
  if (s.bulge(i0, (i1 + i0) / 2, 1, &D) < 0) D = i0;
  auto signedDepth = [&](int from, int to) {
    const int d0 = s.bulge(from, to, 0);
    if (d0 >= 0) return d0;
    const int d1 = s.bulge(from, to, 1);
    return d1 >= 0 ? -d1 : 0;
  };
  const int H = 100 * (signedDepth(D, i1) + signedDepth(i1, A)) / SizeOf(data);
  return H > 0 && (H > 3 || u >= 58) ? 0x448 : 0x436;
}

int pair_0442_from_0436_1(const INKC *ink, const ENGDATA *data, const STROKEFET *fet, int def) {
  const MShape m(ink, data, fet);
  if (!m.found) return def;
  const InkStroke0 &s = m.s;
  const int i0 = m.i[0], i1 = m.i[1], i2 = m.i[2], i3 = m.i[3], i4 = m.i[4], i5 = m.i[5];
  if (!m.armsBulge()) return 0x442;
  const int f = SmallestTurn(s, i2, i3, i4 + 1, i5, true);
  const int g = s.turn(i2, m.right(), i3);
  if (g == 0) return 0x436;
  const int h = 100 * f / g;
  if (h < 70) return 0x436;
  if (h > 100) return 0x442;
  const int r = i0 < i1 ? 100 * SmallestTurn(s, i2, i3, i0, i1 - 1, false) : 3276700;
  const int w = s.turn(i2, i3, m.left());
  if (w == 0) return def;
  if (r / w <= 39) return 0x436;
  int A = i3;
  if (s.bulge(i3, (i3 + i4) / 2, 1, &A) < 0) A = i3;
  const int depth = s.bulge(A, i4, 1);
  return depth >= 0 && 25 * depth >= SizeOf(data) ? 0x442 : def;
}

int pair_0434_from_0437(const INKC *ink, const ENGDATA *data, const STROKEFET *fet) {
  const STROKEFET &f = fet[0];
  int a = MaxAt(f, 1, 2, 135);
  if (SenseOf(f, a - 1, a, a + 1) < 0) return 0x434;
  a = MaxAt(f, a, a + 1, 90);
  int b = MaxAt(f, 5, 8, 45);
  b = MaxAt(f, b - 2, b, 90);
  const InkStroke0 s(ink, data);
  if (!s.ok()) return _ucMinModels[0];
  const int depth = s.bulge(s.src(a), s.src(b), 0);
  return depth >= 0 && 30 * depth >= SizeOf(data) ? 0x437 : 0x434;
}

int pair_0434_from_0443_1(const INKC *ink, const ENGDATA *data, const STROKEFET *, int def) {
  const InkStroke0 s(ink, data);
  if (!s.ok()) return def;
  const int a = s.minAt(0, s.src(3), 45);
  int b = s.maxAt((s.src(3) + s.src(4)) / 2, s.src(6), 135);
  b = s.minAt(b, s.src(7), 45);
  const int q = s.minAt(b + 1, s.src(9), 35);
  if (a < 0 || b < 0 || q < 0) return def;
  const int l = s.dist(b, q);
  if (l == 0) return def;
  const int f = s.turn(a, b, q) / l;
  const int S = SizeOf(data);
  for (int i = 0; i <= a; i++) {
    const int g = s.turn(i, b, q) / l;
    if (10 * g < S || 3 * f >= 5 * g) return 0x434;
  }
  return 0x443;
}

}  // namespace hwr
