// Stroke features: 12 feature points in the character's 0..100 frame and
// the four-nibble pre-class mask.
#include "hwr/features.h"

#include "hwr/geometry.h"
#include "hwr/preprocess.h"

namespace hwr {

STROKEFET _pFet[kMaxFetStrokes];

// Entry 0 is the highest bit, so codes count from the left within each nibble.
const uint16_t _unBitOp[16] = {0x8000, 0x4000, 0x2000, 0x1000, 0x0800, 0x0400, 0x0200, 0x0100,
                               0x0080, 0x0040, 0x0020, 0x0010, 0x0008, 0x0004, 0x0002, 0x0001};

namespace {

constexpr int kMiddlePoint = 6;
constexpr int kLast = kFetPoints - 1;

// Sets one bit in each nibble: direction, start position, end position and number of down runs,
// from the top. Codes 0, 0, 3 and 0 give 0x8000, 0x0800, 0x0010 and 0x0008, together 0x8818.
uint16_t Mask(const STROKEFET &f) {
  return static_cast<uint16_t>(_unBitOp[GetDirS2E(&f)] | _unBitOp[4 + GetPosSpt(&f)] |
                               _unBitOp[8 + GetPosEpt(&f)] | _unBitOp[12 + GetNumDown(&f)]);
}

}  // namespace

// Reduces the angle from first to last point to a quarter turn, with 90, 180 and 270 belonging to
// the higher code.
int GetDirS2E(const STROKEFET *stroke) {
  const int a = newGetTwoPtAngleB(&stroke->points[0], &stroke->points[kLast]);
  if (a < 90) return 0;
  if (a < 180) return 1;
  if (a < 270) return 2;
  return 3;
}

// The x half chooses between codes 0 and 1 or 2 and 3, and the y half picks within the pair. A
// coordinate of exactly 50 falls in the upper half of the range.
int GetPositionCode(int x, int y) {
  if (x < 50) return y < 50 ? 0 : 1;
  return y < 50 ? 2 : 3;
}

int GetPosSpt(const STROKEFET *stroke) {
  return GetPositionCode(stroke->points[0].x, stroke->points[0].y);
}

int GetPosEpt(const STROKEFET *stroke) {
  return GetPositionCode(stroke->points[kLast].x, stroke->points[kLast].y);
}

// Counts stretches of growing y by their ends. For y values 10, 40, 40, 20, 60 the first 40 ends
// one run and the final 60 another, giving 2. A level step ends a run even if y grows again after
// it.
int NumDownStroke(const STROKEFET *stroke, int first, int n) {
  const KPOINTB *p = stroke->points + first;
  if (first < 0 || n < 2 || first + n > kFetPoints) return 0;
  int runs = 0;
  for (int i = 1; i <= n - 2; i++) {
    if (p[i].y > p[i - 1].y && p[i].y >= p[i + 1].y) runs++;
  }
  // The loop needs a following point, so a run still growing at the last point is counted here.
  if (p[n - 1].y > p[n - 2].y) runs++;
  return runs;
}

// Folds the count into four codes to fit one nibble: none and one share code 0, and four or more
// share code 3.
int GetNumDown(const STROKEFET *stroke) {
  const int runs = NumDownStroke(stroke, 0, kFetPoints);
  if (runs <= 1) return 0;
  if (runs == 2) return 1;
  if (runs == 3) return 2;
  return 3;
}

// Replaces just the two position nibbles. Direction and down runs are kept, as moving or evenly
// scaling a stroke is not meant to change them.
void CalcPositionPreclass(STROKEFET *fet) {
  fet->mask = static_cast<uint16_t>((fet->mask & 0xF00F) | _unBitOp[4 + GetPosSpt(fet)] |
                                    _unBitOp[8 + GetPosEpt(fet)]);
}

int IsShortStroke(const STROKEFET *fet, int index) {
  return fet[index].pointBytes == 2 ? 1 : 0;
}

int GetFeature(ENGDATA *engdata, STROKEFET *fet) {
  // The point counts are saved before preprocessing, since the loop below reads kFetPoints points
  // from each stroke and nPoint may no longer tell which strokes were single dots.
  int16_t original[kMaxFetStrokes];
  for (int k = 0; k < engdata->nStroke && k < kMaxFetStrokes; k++)
    original[k] = engdata->stroke[k].nPoint;
  newPreprocessing(engdata);
  for (int k = 0; k < engdata->nStroke && k < kMaxFetStrokes; k++) {
    ENGSTROKE &s = engdata->stroke[k];
    STROKEFET &f = fet[k];
    for (int i = 0; i < kFetPoints; i++) {
      f.points[i].x = static_cast<uint8_t>(SizeNormalize(engdata, s.points[i].x, 0));
      f.points[i].y = static_cast<uint8_t>(SizeNormalize(engdata, s.points[i].y, 1));
    }
    // The mask is taken from the full set of points, before a dot's first point is replaced.
    f.mask = Mask(f);
    if (original[k] == 1) {
      // A one-point stroke keeps only its middle point.
      f.pointBytes = 2;
      f.points[0] = f.points[kMiddlePoint];
    } else {
      f.pointBytes = 2 * kFetPoints;
    }
  }
  return 1;
}

// Tells whether y moves by more than 20 in one direction and, in another stretch, by more than 20
// in the other. The first and last segments are left out, and strokes with fewer than five points
// return 0.
int GetYTurnCount(const STROKEFET *fet) {
  if (fet->pointBytes < 10) return 0;
  int lowest = 0, highest = 0, run = 0, sign = 0;
  for (int k = 2; k <= 10; k++) {
    const int d = fet->points[k - 1].y - fet->points[k].y;
    const int s = d > 0 ? 1 : (d < 0 ? -1 : 0);
    // A change of direction restarts the sum, and so does a level step, so two rises of 15 with a
    // flat step between them do not add up to 30.
    if (s != sign) {
      run = 0;
      sign = s;
    }
    run += d;
    if (run < lowest) lowest = run;
    if (run > highest) highest = run;
  }
  return lowest < -20 && highest > 20 ? 1 : 0;
}

// Tests whether one coordinate keeps to the overall direction from first to last point, tolerating
// steps back of up to tol. If the ends are level, a step beyond tol either way counts as a
// reversal. The last segment is not tested.
static int StraightLine(const STROKEFET *fet, int tol, bool onY) {
  auto c = [&](int i) {
    return onY ? static_cast<int>(fet->points[i].y) : static_cast<int>(fet->points[i].x);
  };
  int d = onY ? c(kLast) - c(0) : static_cast<int8_t>(c(kLast) - c(0));
  int reversals = 0;
  for (int i = 1; i <= 9; i++) {
    const int s = onY ? c(i + 1) - c(i) : static_cast<int8_t>(c(i + 1) - c(i));
    if ((d <= 0 && s > tol) || (d >= 0 && s < -tol)) {
      reversals++;
      d = s;
    }
  }
  return reversals == 0 ? 1 : 0;
}

// This one checks the y coordinates, and IsStraightLineY checks x.
int IsStraightLineX(const STROKEFET *fet, int tol) {
  return StraightLine(fet, tol, true);
}
int IsStraightLineY(const STROKEFET *fet, int tol) {
  return StraightLine(fet, tol, false);
}

// Scales by the longer side and centres the shorter one. In a box 50 wide and 100 high, x is
// scaled to about half the range and then moved by (100 - 50) / 2 = 25.
KPOINTB FetSizeNormalize(const KRECT *box, KPOINTB point) {
  const int w = box->right - box->left + 1;
  const int h = box->bottom - box->top + 1;
  const int m = w > h ? w : h;
  int x = (point.x - box->left) * 100 / m;
  int y = (point.y - box->top) * 100 / m;
  if (h > w) x += (100 - w * 100 / h) / 2;
  if (w > h) y += (100 - h * 100 / w) / 2;
  return KPOINTB{static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
}

// Drops strokes first to last and refits the rest to a box of their own. Returns the number kept,
// or 0 for bad arguments or when nothing remains; last may exceed the final stroke. Since kept
// never passes k, out may be the same array as fet.
int ExtractBodyFet(const STROKEFET *fet, int n, STROKEFET *out, int first, int last) {
  if (fet == nullptr || out == nullptr || n == 0 || n > kMaxFetStrokes || first > last ||
      first >= n) {
    return 0;
  }
  int kept = 0;
  for (int k = 0; k < n; k++) {
    if (k < first || k > last) out[kept++] = fet[k];
  }
  if (kept == 0) return 0;
  // One box is gathered over all kept strokes before any point is changed, so they are scaled
  // together and keep their arrangement.
  KRECT box{32767, 32767, 0, 0};
  for (int k = 0; k < kept; k++) {
    KRECT r;
    PREP_GetBoundingRectangleB(out[k].points, 0, out[k].pointBytes / 2, &r);
    if (r.top < box.top) box.top = r.top;
    if (r.left < box.left) box.left = r.left;
    if (r.right > box.right) box.right = r.right;
    if (r.bottom > box.bottom) box.bottom = r.bottom;
  }
  for (int k = 0; k < kept; k++) {
    for (int i = 0; i < out[k].pointBytes / 2 && i < kFetPoints; i++) {
      out[k].points[i] = FetSizeNormalize(&box, out[k].points[i]);
    }
    // The new frame can move a stroke's ends across 50, so the position nibbles must be recomputed
    // from the new points.
    CalcPositionPreclass(&out[k]);
  }
  return kept;
}

}  // namespace hwr
