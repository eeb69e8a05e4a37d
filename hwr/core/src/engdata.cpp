// Engine data of one character: its strokes relative to the character's
// corner, with stroke and character boxes.
#include "hwr/features.h"
#include "hwr/klib.h"
#include "hwr/preprocess.h"

namespace hwr {

ENGDATA _cvtData;
ENGDATA *_pcvtData = &_cvtData;
const INKC *_pOrgInkData;
int16_t _bUnistroke;

namespace {

constexpr int kMaxEngStrokes = 7;
constexpr int kMaxEngPoints = 499;
constexpr int kTinyPoints = 4;
constexpr int kTinySize = 7;

}  // namespace

void SetBoxDerived(ENGBOX *b) {
  b->cx = static_cast<int16_t>((b->left + b->right) / 2);
  b->cy = static_cast<int16_t>((b->top + b->bottom) / 2);
  // Width and height are at least 1 even for a dot, so size can serve as a divisor in
  // SizeNormalize.
  b->width = static_cast<int16_t>(b->right - b->left < 1 ? 1 : b->right - b->left);
  b->height = static_cast<int16_t>(b->bottom - b->top < 1 ? 1 : b->bottom - b->top);
  b->size = b->width > b->height ? b->width : b->height;
}

// Accepts at most 6 strokes and 498 points. Failing these limits or the index check returns 0
// before engdata is touched.
int Ink2engData(const VRKRC *ctx, const INKC *inkc, ENGDATA *engdata) {
  // Only the low byte is used as the stroke count.
  const int strokes = inkc->nStroke & 0xFF;
  if (strokes >= kMaxEngStrokes || inkc->nPoint >= kMaxEngPoints || inkc->nPoint < 0) return 0;
  // Stroke k owns the points from strokeStart[k] up to but not including strokeStart[k + 1], so
  // the array needs one entry more than there are strokes. The checks keep the reads below inside
  // the points.
  for (int k = 0; k < strokes; k++) {
    if (inkc->strokeStart[k] < 0 || inkc->strokeStart[k + 1] < inkc->strokeStart[k] ||
        inkc->strokeStart[k + 1] > inkc->nPoint) {
      return 0;
    }
  }
  // The corner is taken over all strokes together, so subtracting it keeps the strokes' positions
  // relative to one another.
  int minX = 0x7FFF, minY = 0x7FFF;
  for (int i = inkc->strokeStart[0]; i < inkc->strokeStart[strokes]; i++) {
    if (inkc->points[i].x < minX) minX = inkc->points[i].x;
    if (inkc->points[i].y < minY) minY = inkc->points[i].y;
  }
  const bool letters = (ctx->recMode & RM_LETTERS) != 0 && (ctx->recMode & RM_SYMBOLS) == 0;
  engdata->nStroke = static_cast<uint8_t>(strokes);
  ENGBOX &all = engdata->box;
  all.left = all.top = 0x7FFF;
  // The maxima start from 0, so the boxes rely on ink coordinates that are not negative.
  all.right = all.bottom = 0;
  bool allTiny = true;
  for (int k = 0; k < strokes; k++) {
    ENGSTROKE &s = engdata->stroke[k];
    const int first = inkc->strokeStart[k];
    const int count = inkc->strokeStart[k + 1] - first;
    s.nPoint = static_cast<int16_t>(count);
    s.box.left = s.box.top = 0x7FFF;
    s.box.right = s.box.bottom = 0;
    for (int i = 0; i < count; i++) {
      const KPOINT &p = inkc->points[first + i];
      s.points[i].x = static_cast<int16_t>(p.x - minX);
      s.points[i].y = static_cast<int16_t>(p.y - minY);
      // The boxes keep the original ink coordinates while the stored points are relative to the
      // corner. Code that combines the two must subtract left and top, as SizeNormalize does.
      if (p.x < s.box.left) s.box.left = p.x;
      if (p.y < s.box.top) s.box.top = p.y;
      if (p.x > s.box.right) s.box.right = p.x;
      if (p.y > s.box.bottom) s.box.bottom = p.y;
    }
    SetBoxDerived(&s.box);
    // Strokes count as tiny only when letters are enabled and symbols are not; with symbols
    // enabled a lone dot is accepted.
    const bool tiny =
        letters && count < kTinyPoints && s.box.width < kTinySize && s.box.height < kTinySize;
    allTiny = allTiny && tiny;
    if (s.box.left < all.left) all.left = s.box.left;
    if (s.box.top < all.top) all.top = s.box.top;
    if (s.box.right > all.right) all.right = s.box.right;
    if (s.box.bottom > all.bottom) all.bottom = s.box.bottom;
  }
  SetBoxDerived(&all);
  // If every stroke is tiny, or there are none, the result is 0 although engdata has been filled.
  // One larger stroke is enough to accept the character.
  return allTiny ? 0 : 1;
}

// Maps a corner-relative coordinate so that the box centre falls on 50 and the longer side spans 0
// to 100, preserving proportions. For a box 40 wide and 20 high, x runs from 0 to 100 and y from
// 25 to 75.
int SizeNormalize(const ENGDATA *engdata, int v, int axis) {
  const ENGBOX &b = engdata->box;
  const int offset = axis == 0 ? b.cx - b.left : b.cy - b.top;
  return (v - offset) * 100 / b.size + 50;
}

// Rebuilds the boxes from the stored points, which puts them in the same coordinates as those
// points, unlike the boxes from Ink2engData.
int newSetDataBound(ENGDATA *engdata) {
  ENGBOX &all = engdata->box;
  all.left = all.top = 0x7FFF;
  all.right = all.bottom = 0;
  for (int k = 0; k < engdata->nStroke && k < kMaxFetStrokes; k++) {
    ENGSTROKE &s = engdata->stroke[k];
    // An empty stroke has no box. Stopping here leaves earlier strokes updated and the character
    // box incomplete, so a 0 makes the boxes unusable.
    if (s.nPoint <= 0) return 0;
    KRECT r;
    PREP_GetBoundingRectangle(s.points, 0, s.nPoint, &r);
    s.box.left = r.left;
    s.box.top = r.top;
    s.box.right = r.right;
    s.box.bottom = r.bottom;
    SetBoxDerived(&s.box);
    if (r.left < all.left) all.left = r.left;
    if (r.top < all.top) all.top = r.top;
    if (r.right > all.right) all.right = r.right;
    if (r.bottom > all.bottom) all.bottom = r.bottom;
  }
  SetBoxDerived(&all);
  return 1;
}

int ResampleInk(const VRKRC *ctx, const INKC *inkc, ENGDATA *engdata, int n) {
  // The upper limit matches the work buffer below.
  if (n > kMaxResamplePoints || n < 2) return 0;
  if (!Ink2engData(ctx, inkc, engdata)) return 0;
  KPOINT work[kMaxResamplePoints];
  CustomSimplyLine(engdata, n, work);
  // Scaling comes after resampling, and the loop changes points but not the character box, so
  // every point is scaled by the same box. Scaling is not repeatable: the points are no longer
  // relative to the ink corner afterwards.
  for (int k = 0; k < engdata->nStroke; k++) {
    ENGSTROKE &s = engdata->stroke[k];
    for (int i = 0; i < s.nPoint; i++) {
      s.points[i].x = static_cast<int16_t>(SizeNormalize(engdata, s.points[i].x, 0));
      s.points[i].y = static_cast<int16_t>(SizeNormalize(engdata, s.points[i].y, 1));
    }
  }
  return 1;
}

}  // namespace hwr
