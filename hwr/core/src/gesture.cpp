// Gesture recogniser: template ranking over the Gesture set and the shape
// checks that keep look-alike strokes of characters from becoming edits.
#include "hwr/gesture.h"

#include "hwr/adapter.h"
#include "hwr/char_class.h"
#include "hwr/features.h"
#include "hwr/geometry.h"
#include "hwr/matching.h"
#include "hwr/model_record.h"
#include "hwr/model_set.h"
#include "hwr/pair_geometry.h"
#include "hwr/pairwise_dispatch.h"

namespace hwr {

namespace {

// Turns a single stroke into a gesture code, or 0 when none fits. vrkRecognizeGesture converts the
// ink, extracts its features and has newTestGesture rank the gesture records; GestureConfirm then
// keeps or refuses the winner by its shape. The two best codes, with their distances and info,
// live in the shared _ucMinModels, _unMinDist and _cModelInfo, so each ranking overwrites the
// last. CHAR_GesPostProcessing takes a code from its caller and either makes it the only candidate
// or switches the gesture modes off.
constexpr int kLast = kFetPoints - 1;

int Abs(int v) {
  return v < 0 ? -v : v;
}

int Sign(int v) {
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// "Straight in x": the x coordinates do not reverse; "in y" likewise.
bool StraightX(const STROKEFET *fet, int tol) {
  // The names cross here: the x test is answered by IsStraightLineY and the y test by
  // IsStraightLineX.
  return IsStraightLineY(fet, tol) != 0;
}
bool StraightY(const STROKEFET *fet, int tol) {
  return IsStraightLineX(fet, tol) != 0;
}

bool In(uint16_t c, uint16_t lo, uint16_t hi) {
  return c >= lo && c <= hi;
}

// Deepest bulge of points f..l off their chord, on either side, in percent
// of the chord's length.
int LegDepthPercent(const KPOINTB *p, int f, int l) {
  // Neighbouring points have nothing between them that could bulge.
  if (l - f < 2) return 0;
  const int len = newGetPointDistB(&p[f], &p[l]);
  // A closed leg has no chord to measure against, and the division below would be by zero.
  if (len == 0) return 0;
  int a = 0, b = 0;
  if (!vrkGetMaxCurvePointB(p, f, l, 0, nullptr, &a)) a = 0;
  if (!vrkGetMaxCurvePointB(p, f, l, 1, nullptr, &b)) b = 0;
  // A depth of 12 over a chord of 60 gives 20 percent; the division truncates.
  return (a > b ? a : b) * 100 / len;
}

}  // namespace

int newEvalMatchingG(const STROKEFET *fet, int strokes, const uint8_t *points, int n) {
  return newEvalMatching(fet, strokes, points, n);
}

// Measures how far apart the stroke's ends lie, relative to its extent along one axis. A nearly
// closed stroke has its ends close together and gets 0.
int pair_halfcircle_from_circle(const STROKEFET *fet, int side) {
  const KPOINTB *p = fet->points;
  int minX = 255, maxX = 0, minY = 255, maxY = 0;
  for (int i = 0; i < kFetPoints; i++) {
    if (p[i].x < minX) minX = p[i].x;
    if (p[i].x > maxX) maxX = p[i].x;
    if (p[i].y < minY) minY = p[i].y;
    if (p[i].y > maxY) maxY = p[i].y;
  }
  // The gap must exceed 5/7 of the extent: at a height of 70, a gap of 51 gives 357 > 350 and
  // passes, while 50 gives 350 and fails.
  if (side == 1 || side == 3) return Abs(p[0].y - p[kLast].y) * 7 > (maxY - minY) * 5 ? 5 : 0;
  if (side == 0 || side == 2) return Abs(p[0].x - p[kLast].x) * 7 > (maxX - minX) * 5 ? 5 : 0;
  return side > 0 ? 5 : 0;
}

// Counts changes of direction over points 0 to 11, separately in x and y, so one sharp turn back
// can count twice. A step of zero gives a product of 0: moving +5, 0, -5 in x counts no reversal.
int isGestureDelete(const STROKEFET *fet) {
  const KPOINTB *p = fet->points;
  int reversals = 0;
  for (int k = 1; k <= 10; k++) {
    const int dx0 = p[k].x - p[k - 1].x, dx1 = p[k + 1].x - p[k].x;
    const int dy0 = p[k].y - p[k - 1].y, dy1 = p[k + 1].y - p[k].y;
    if (Sign(dx0) * Sign(dx1) < 0) reversals++;
    if (Sign(dy0) * Sign(dy1) < 0) reversals++;
  }
  return reversals >= 4 ? 1 : 0;
}

// Finds the point with the smallest y, the first one on a tie, and allows at most one leftward
// step between point 2 and just past it.
int isGestureUser1(const STROKEFET *fet) {
  const KPOINTB *p = fet->points;
  int top = 0;
  for (int i = 1; i < kFetPoints; i++) {
    if (p[i].y < p[top].y) top = i;
  }
  int left = 0;
  // The second bound keeps p[k + 1] inside the array when the topmost point is near the end.
  for (int k = 2; k <= top + 1 && k < kLast; k++) {
    if (p[k + 1].x < p[k].x) left++;
  }
  return left <= 1 ? 1 : 0;
}

// Looks for one corner by comparing the angle value at each inner point with the value before it.
// The point at 2 only supplies the first value to compare with.
int IsRightAng(const STROKEFET *fet) {
  const KPOINTB *p = fet->points;
  int counted = 0, prev = 0;
  for (int i = 2; i <= 9; i++) {
    const int a = 180 - Abs(newGetThreePtAngleB(&p[i - 1], &p[i], &p[i + 1]));
    // A lone 90 among zeros counts twice, once for itself and once for the drop back to 0, and so
    // still passes the limit of two. Another such corner makes the count too high.
    if (i >= 3 && (Abs(a - prev) > 45 || (a >= 71 && a <= 135))) counted++;
    prev = a;
  }
  return counted >= 1 && counted <= 2 ? 1 : 0;
}

// Takes the point farthest from the chord as the corner, then requires two fairly straight legs
// and a suitable angle between them.
int IsVerticalEnter(const STROKEFET *fet) {
  const KPOINTB *p = fet->points;
  int c0 = -1, c1 = -1, d0 = 0, d1 = 0;
  if (!vrkGetMaxCurvePointB(p, 0, kLast, 0, &c0, &d0)) c0 = -1;
  if (!vrkGetMaxCurvePointB(p, 0, kLast, 1, &c1, &d1)) c1 = -1;
  // The deeper side supplies the corner; side 0 wins a tie, and a side where the search failed is
  // left out.
  const int c = c0 < 0 ? c1 : (c1 < 0 || d0 >= d1 ? c0 : c1);
  if (c < 0) return 0;
  const int first = LegDepthPercent(p, 0, c), second = LegDepthPercent(p, c, kLast);
  if (first >= 16 || second > 20) return 0;
  const int turn = Abs(newGetThreePtAngleB(&p[0], &p[c], &p[kLast]));
  if (turn < 70 || turn > 115) return 0;
  // Above 104 the second leg must be straighter: a turn of 110 passes with a depth of 10 percent
  // but not with 11.
  return turn > 104 && second >= 11 ? 0 : 1;
}

// Returns the code unchanged when the stroke has the shape its branch asks for, otherwise 0. A
// code that no branch names is returned as it is.
int GestureConfirm(uint16_t code, uint16_t information, const STROKEFET *fet) {
  bool ok = true;
  if (code == 0) return 0;
  if (code == 8 || code == 32) {
    // The height comes from the converted ink, not from fet, so _pcvtData must still hold this
    // same stroke.
    const int high = _pcvtData->box.bottom - _pcvtData->box.top;
    // A box at most 6 high passes even if the y test fails, but x must not reverse at tolerance 0
    // in either case.
    ok = StraightX(fet, 0) && (StraightY(fet, 7) || high <= 6);
  } else if (code == 13) {
    // Bit 0 of the winning model's info asks for the stricter corner test as well.
    ok = IsRightAng(fet) && (!(information & 1) || IsVerticalEnter(fet));
  } else if (code == 0x2006 || code == 0x2009 || code == 0x200E) {
    ok = !StraightX(fet, 2);
  } else if (In(code, 0x2007, 0x2008) || In(code, 0x200B, 0x200D)) {
    ok = !StraightY(fet, 2);
  } else if (code == 0x207D || code == 0x208D) {
    // Curvature alone is not enough for these codes: the ends must also lie apart, which rules out
    // a nearly closed loop.
    ok = !StraightX(fet, 2) && pair_halfcircle_from_circle(fet, 3) != 0;
  } else if (code == 0x207E || code == 0x208E) {
    ok = !StraightX(fet, 2) && pair_halfcircle_from_circle(fet, 1) != 0;
  } else if (code == 0x2190 || code == 0x2192) {
    ok = StraightY(fet, 5);
  } else if (code == 0x2191 || code == 0x2193) {
    ok = StraightX(fet, 5);
  } else if (code == 0x25DA || code == 0x25E0) {
    ok = !StraightY(fet, 2) && pair_halfcircle_from_circle(fet, 0) != 0;
  } else if (code == 0x25DB || code == 0x25E1) {
    ok = !StraightY(fet, 2) && pair_halfcircle_from_circle(fet, 2) != 0;
  }
  return ok ? code : 0;
}

int newTestGesture(const VRKRC *ctx, const STROKEFET *fet, int strokes, const uint8_t *records,
                   const uint8_t *end, int count, RCRESULT *list, int wide) {
  // Reset before any return, so that a refused call leaves no ranking from an earlier stroke.
  for (int i = 0; i < 2; i++) {
    _ucMinModels[i] = 0;
    _unMinDist[i] = kNoMatch;
    _cModelInfo[i] = 0;
  }
  list->count = 0;
  if (strokes < 1 || strokes > kMaxFetStrokes) return 0;
  uint16_t masks[kMaxFetStrokes];
  for (int s = 0; s < strokes; s++) masks[s] = fet[s].mask;
  const uint8_t *p = records;
  for (int m = 0; m < count && p != nullptr; m++) {
    ModelRecord r;
    // The next record is found only through this one, so an unreadable record ends the walk.
    if (!ReadModelRecord(p, end, wide, strokes, &r)) break;
    p = r.next;
    // Gesture 11 has models but is never reported.
    if (r.code == 11 || !IsSameMode(ctx, r.code) || !TestPreClass(masks, r.masks, strokes))
      continue;
    const int d = r.uniform ? newEvalMatchingG(fet, strokes, r.points, r.n) : kNoMatch;
    // A distance equal to the second best is dropped, so the earlier record keeps its place. A
    // record that is not uniform has kNoMatch and is dropped here too.
    if (d >= _unMinDist[1] || d >= kGestureRankLimit) continue;
    if (d < _unMinDist[0]) {
      // The old best moves down only if its code differs, which keeps the two slots distinct. From
      // A 40, B 60, a new A at 30 gives A 30, B 60; a C at 20 then gives C 20, A 30.
      if (_ucMinModels[0] != r.code) {
        _ucMinModels[1] = _ucMinModels[0];
        _unMinDist[1] = _unMinDist[0];
        _cModelInfo[1] = _cModelInfo[0];
      }
      _ucMinModels[0] = r.code;
      _unMinDist[0] = static_cast<uint16_t>(d);
      _cModelInfo[0] = r.info;
    } else if (r.code != _ucMinModels[0]) {
      _ucMinModels[1] = r.code;
      _unMinDist[1] = static_cast<uint16_t>(d);
      _cModelInfo[1] = r.info;
    }
  }
  if (ctx->nCand >= 1 && _unMinDist[0] < kGestureListLimit && _unMinDist[0] != 0) {
    int n = 0;
    for (int i = 0; i < 2 && n < ctx->nCand; i++) {
      if (_unMinDist[i] >= kGestureListLimit) continue;
      list->cand[n] =
          RCCAND{_ucMinModels[i], static_cast<int16_t>(_unMinDist[i]), _cModelInfo[i], 0, 0, 0, 0};
      n++;
    }
    list->count = static_cast<int16_t>(n);
  }
  const uint16_t best = _ucMinModels[0];
  const int d = _unMinDist[0];
  // A close match is accepted at once, except that code 4 must also pass isGestureUser1. A weaker
  // one needs to be in the user's character set, or to be code 12 with enough reversals.
  if (d < kGestureAcceptLimit) return best == 4 && !isGestureUser1(fet) ? 0 : best;
  if (d < kGestureListLimit && _nUserCharSet > 0 && IsUserCharSet(best)) return best;
  return best == 12 && isGestureDelete(fet) ? 12 : 0;
}

int vrkRecognizeGesture(VRKRC *ctx, const INKC *inkc, void *) {
  RCRESULT list{};
  // Ink2engData must succeed first: GetFeature reads the converted ink, and GestureConfirm later
  // reads its box.
  if (_pcvtData == nullptr || inkc->nStroke != 1 || !Ink2engData(ctx, inkc, _pcvtData)) return 0;
  GetFeature(_pcvtData, _pFet);
  int code = 0;
  if (ctx->recMode & RM_GESTURE) {
    const MODELSET *set = vrkModelSets().sets[MS_GESTURE];
    // Bases count 16-bit units. With a base of 10 the group's count word fills bytes 20 and 21, so
    // the stream must hold at least 22 bytes.
    if (set != nullptr && set->streamBytes >= (set->bases[0] + 1u) * 2) {
      const uint8_t *group = set->stream + set->bases[0] * 2;
      // A count that disagrees with the set's own table becomes 0, so no record is read.
      const uint16_t count = ModelLoad16(group) == set->models[0] ? set->models[0] : 0;
      code = newTestGesture(ctx, _pFet, 1, group + 2, set->stream + set->streamBytes, count, &list,
                            set->wide);
    }
  }
  const uint16_t info = list.count > 0 ? list.cand[0].info : 0;
  const int c = GestureConfirm(static_cast<uint16_t>(code), info, _pFet);
  if (c != 0 && (ctx->recMode & RM_GESTURE_EX)) {
    PairWiseRecognizer(&list, inkc, _pFet, ctx);
    // The answer is read from the shared best slot after the pairwise step, not from the code
    // confirmed above.
    return _ucMinModels[0];
  }
  return c;
}

int CHAR_GesPostProcessing(VRKRC *ctx, const VRKINK *, RCRESULT *list, void *, const INKC *,
                           uint16_t *code) {
  if (*code != 0) {
    list->count = 1;
    list->cand[0] = RCCAND{*code, 0, 0, 0, 0, 0, 0};
    return 1;
  }
  // The bits stay cleared in ctx after the return, so later steps using this context run without
  // gestures.
  ctx->recMode &= ~(RM_GESTURE | RM_GESTURE_EX);
  return 0;
}

}  // namespace hwr
