// Bounded point reads and the extreme-point searches of the deciders.
#include "hwr/decider_points.h"

#include <stdlib.h>

#include "hwr/features.h"
#include "hwr/geometry.h"
#include "hwr/pair_geometry.h"

namespace hwr {

// Reads point k as if the record were one run of coordinate pairs, so an index outside the 12
// points yields the neighbouring fields: k = 12 gives (minX, minY), k = 13 gives (maxX, maxY), and
// k = -1 gives the two bytes of pointBytes.
KPOINTB RecordPt(const STROKEFET &s, int k) {
  // The record's bytes in their order: mask, point-byte count, points, box.
  uint8_t bytes[sizeof(STROKEFET)];
  bytes[0] = static_cast<uint8_t>(s.mask & 0xFF);
  bytes[1] = static_cast<uint8_t>(s.mask >> 8);
  bytes[2] = static_cast<uint8_t>(s.pointBytes & 0xFF);
  bytes[3] = static_cast<uint8_t>(s.pointBytes >> 8);
  for (int i = 0; i < kFetPoints; i++) {
    bytes[4 + 2 * i] = s.points[i].x;
    bytes[5 + 2 * i] = s.points[i].y;
  }
  const uint8_t tail[10] = {s.minX,      s.minY,   s.maxX,   s.maxY,      s.spare1[0],
                            s.spare1[1], s.topIdx, s.botIdx, s.spare2[0], s.spare2[1]};
  for (int i = 0; i < 10; i++) bytes[28 + i] = tail[i];
  int at = 4 + 2 * k;
  if (at < 0) at = 0;
  // The last start allowed is two bytes before the end, so that a whole pair can still be read.
  if (at > static_cast<int>(sizeof(bytes)) - 2) at = static_cast<int>(sizeof(bytes)) - 2;
  return KPOINTB{bytes[at], bytes[at + 1]};
}

// The result can be used as an index without a check: the range is clamped to the points of the
// record, and an empty one gives its clamped first index rather than -1.
int ExtremeIdx(const STROKEFET &s, int first, int last, Axis axis, bool wantMax, Ties ties) {
  if (first < 0) first = 0;
  if (last > kFetPoints - 1) last = kFetPoints - 1;
  if (first > kFetPoints - 1) first = kFetPoints - 1;
  int best = first;
  auto value = [&](int k) { return axis == Axis::kX ? s.points[k].x : s.points[k].y; };
  for (int k = first + 1; k <= last; k++) {
    const int v = value(k), b = value(best);
    const bool better = wantMax ? v > b : v < b;
    if (better || (ties == Ties::kLast && v == b)) best = k;
  }
  return best;
}

StrokeBox BoxOf(const STROKEFET &s) {
  StrokeBox b{};
  const int l = LeftmostIdx(s, 0, 11), r = RightmostIdx(s, 0, 11);
  b.top = TopmostIdx(s, 0, 11);
  b.bot = LowestIdx(s, 0, 11);
  b.minX = X(s, l);
  b.maxX = X(s, r);
  b.minY = Y(s, b.top);
  b.maxY = Y(s, b.bot);
  return b;
}

// Segment i joins points i and i + 1, so the last one of a stroke is 10. The crossing point is
// written only when there is one; on false, *at keeps its old value.
bool SegmentsCross(const STROKEFET &a, int i, const STROKEFET &b, int j, KPOINTB *at) {
  const KPOINTB a1 = Pt(a, i), a2 = Pt(a, i + 1), b1 = Pt(b, j), b2 = Pt(b, j + 1);
  KPOINTB x{};
  if (!vrkGetIntersectPt(&a1, &a2, &b1, &b2, &x)) return false;
  if (at != nullptr) *at = x;
  return true;
}

int TurnAt(const STROKEFET &s, int a, int b, int c) {
  const KPOINTB pa = Pt(s, a), pb = Pt(s, b), pc = Pt(s, c);
  return newGetThreePtAngleB(&pa, &pb, &pc);
}

// The sign of the turn is dropped, so bends to either side compare alike: turns of 30 and -30 both
// give 150, and a smaller result means a sharper corner.
int CornerAt(const STROKEFET &s, int k) {
  return 180 - abs(TurnAt(s, k - 1, k, k + 1));
}

int DirOf(const STROKEFET &s, int a, int b) {
  const KPOINTB pa = Pt(s, a), pb = Pt(s, b);
  return newGetTwoPtAngleB(&pa, &pb);
}

int SenseOf(const STROKEFET &s, int a, int b, int c) {
  const KPOINTB pa = Pt(s, a), pb = Pt(s, b), pc = Pt(s, c);
  return vrkRecClockwiseB(&pa, &pb, &pc);
}

int DistOf(const STROKEFET &s, int a, int b) {
  const KPOINTB pa = Pt(s, a), pb = Pt(s, b);
  return newGetPointDistB(&pa, &pb);
}

// Finds the sharpest corner at points first to end - 1, keeping the earliest of equals. Point 0 is
// refused because each corner needs the point before it. An empty range still returns 1, with
// index 11 and angle 360, so callers must judge by the angle.
int GetMinAngle4ManyPtsB(const KPOINTB *points, int first, int end, int *index, int *angle) {
  if (points == nullptr || index == nullptr || angle == nullptr || first <= 0) return 0;
  int best = 360, at = 11;
  // The runs are the 12 feature points of a stroke: neighbours stay inside.
  for (int k = first; k < end && k + 1 < kFetPoints; k++) {
    const int c = 180 - abs(newGetThreePtAngleB(&points[k - 1], &points[k], &points[k + 1]));
    if (c < best) {
      best = c;
      at = k;
    }
  }
  *index = at;
  *angle = best;
  return 1;
}

KPOINT ResampledPt(int s, int k) {
  if (_pcvtData == nullptr || s < 0 || s >= kMaxFetStrokes) return KPOINT{0, 0};
  const ENGSTROKE &st = _pcvtData->stroke[s];
  int n = st.nPoint;
  // The count is capped to the array before k is clamped against it, so a k past the end gives the
  // last stored point: with 24 points, k = 30 reads point 23.
  if (n > kMaxInkCPoints) n = kMaxInkCPoints;
  if (n <= 0) return KPOINT{0, 0};
  if (k < 0) k = 0;
  if (k >= n) k = n - 1;
  return st.points[k];
}

// Overwrites the shared engine data in place, so whatever reads _pcvtData afterwards sees the
// resampled points. With onlyWhenShort set, the length of stroke 0 alone decides for the whole
// ink.
void ResampleFor(const VRKRC *rc, const INKC *ink, bool onlyWhenShort) {
  if (_pcvtData == nullptr || rc == nullptr || ink == nullptr) return;
  if (onlyWhenShort && _pcvtData->stroke[0].nPoint >= 24) return;
  ResampleInk(rc, ink, _pcvtData, 24);
}

int FarthestIdx(const STROKEFET &s, int first, int last, KPOINTB ref, int a, bool wantMax,
                int *dist) {
  if (first < 0) first = 0;
  if (last > kFetPoints - 1) last = kFetPoints - 1;
  int idx = -1, d = 0;
  // A failed search gives -1 and leaves *dist untouched, so the index has to be checked before the
  // distance is used.
  if (!GetMaxDistSlope(s.points, first, last, &ref, a, wantMax ? 1 : 0, &d, &idx)) return -1;
  if (dist != nullptr) *dist = d;
  return idx;
}

int PeakIdx(const STROKEFET &s, int first, int last, KPOINTB ref, int a, bool peak, int *dist) {
  if (first < 0) first = 0;
  if (last > kFetPoints - 1) last = kFetPoints - 1;
  int idx = -1, d = 0;
  if (!GetPeakIdxSlope(s.points, first, last, &ref, a, peak ? 1 : 0, &d, &idx)) return -1;
  if (dist != nullptr) *dist = d;
  return idx;
}

// Returns -1 when no curve point is found, which callers must keep apart from a depth of 0; *at is
// then left as it was.
int BulgeDepth(const STROKEFET &s, int f, int l, int side, int *at) {
  if (f < 0) f = 0;
  if (l > kFetPoints - 1) l = kFetPoints - 1;
  int idx = 0, depth = 0;
  if (!vrkGetMaxCurvePointB(s.points, f, l, side, &idx, &depth)) return -1;
  if (at != nullptr) *at = idx;
  return depth;
}

int DeciderStrokeCount() {
  return _pcvtData != nullptr ? _pcvtData->nStroke : 0;
}

}  // namespace hwr
