// Accent tests, base letters, the candidate swaps for accented letters and
// the shape tests of an accent stroke.
#include "hwr/accents.h"

#include "hwr/accent_sets.h"
#include "hwr/decider_points.h"
#include "hwr/euro_ranges.h"
#include "hwr/features.h"
#include "hwr/matching.h"

namespace hwr {

namespace {

// Classifies accented codes, finds the code for a letter and accent, and reorders the shared
// candidate list _ucMinModels to match the drawn accent. The Is...Char tests and GetAccentType
// search the code sets through this helper, while GetBaseCode searches the ranges.
// CheckAccentShape runs the shape tests in a fixed order on one stroke and promotes a candidate
// with the accent found. The lower i tests look at the size and place of the dot, in raw ink first
// and then in feature points.
int InSet(int setIndex, uint16_t code) {
  const AccentSet &s = kAccentSets[setIndex];
  for (size_t i = 0; i < s.count; i++) {
    if (s.codes[i] == code) return 1;
  }
  return 0;
}

// Feature points the record holds: its point-byte count halved, 1..12.
int PointCount(const STROKEFET &s) {
  int n = s.pointBytes / 2;
  // An empty record would give 0 points, and callers that read point n - 1 would then index -1.
  if (n < 1) n = 1;
  if (n > kFetPoints) n = kFetPoints;
  return n;
}

// The index is clamped because callers pass the stroke count less one: with no strokes, -1 becomes
// stroke 0. A null array comes back as null, which the shape tests answer with 0.
const STROKEFET *StrokeAt(const STROKEFET *fet, int stroke) {
  if (fet == nullptr) return nullptr;
  if (stroke < 0) stroke = 0;
  if (stroke >= kMaxFetStrokes) stroke = kMaxFetStrokes - 1;
  return &fet[stroke];
}

// First point from 2 on after which y grows, n-2 when none; 1 when the
// stroke has no rise from point 1.
int Apex(const STROKEFET &s, int n) {
  // y grows downwards, so the apex is where a climb turns into a descent. With y of 45, 40, 35,
  // 30, 33 at points 1 to 5 the answer is 4.
  if (n <= 3 || Y(s, 2) > Y(s, 1)) return 1;
  for (int k = 2; k <= n - 2; k++) {
    if (Y(s, k + 1) > Y(s, k)) return k;
  }
  return n - 2;
}

// Plain base letter row of a code, for the table look-ups that start from
// a letter without accent.
int PlainBase(uint16_t code) {
  for (int b = 0; b < kBaseLetters; b++) {
    if (static_cast<uint8_t>(kAccentBaseLetter[b]) == code) return b;
  }
  return kNoBase;
}

}  // namespace

int IsGraveChar(uint16_t c) {
  return InSet(0, c);
}
int IsAcuteChar(uint16_t c) {
  return InSet(1, c);
}
int IsCircumflexChar(uint16_t c) {
  return InSet(2, c);
}
int IsTildeChar(uint16_t c) {
  return InSet(3, c);
}
int IsRingChar(uint16_t c) {
  return InSet(4, c);
}
int IsDieresisChar(uint16_t c) {
  return InSet(5, c);
}
int IsMacronChar(uint16_t c) {
  return InSet(6, c);
}
int IsCaronChar(uint16_t c) {
  return InSet(7, c);
}
int IsDotChar(uint16_t c) {
  return InSet(8, c);
}

int GetAccentType(uint16_t code) {
  for (int i = 0; i < kAccentSetCount; i++) {
    if (InSet(i, code)) return kAccentSets[i].type;
  }
  return kAccentNone;
}

int GetBaseCode(uint16_t code) {
  for (size_t i = 0; i < kBaseRangeCount; i++) {
    if (code >= kBaseRanges[i].first && code <= kBaseRanges[i].last) return kBaseRanges[i].base;
  }
  return kNoBase;
}

uint16_t GetCorrespondCode(int type, uint16_t code) {
  int base = GetBaseCode(code);
  // GetBaseCode knows accented codes only, so a plain letter needs this second look-up: 'e' with
  // acute gives 0x00E9, just as 0x00E8 does.
  if (base == kNoBase) base = PlainBase(code);
  if (base == kNoBase || type < 0 || type >= kAccentTypes) return 0;
  return _ucAccentTable[base][type];
}

// Promotes the same letter with another accent only if the recogniser already listed it before the
// first kNoCode. Otherwise the list stays as it was. Only codes are exchanged here; _unMinDist is
// not touched.
void SwapResult(int type) {
  const uint16_t c = GetCorrespondCode(type, _ucMinModels[0]);
  if (c == 0) return;
  for (int r = 1; r < kMaxCands; r++) {
    if (_ucMinModels[r] == kNoCode) return;
    if (_ucMinModels[r] == c) {
      _ucMinModels[r] = _ucMinModels[0];
      _ucMinModels[0] = c;
      return;
    }
  }
}

// Unlike SwapResult this puts the code on top in any case. If it is listed, the two exchange
// places; if not, the old top is overwritten and lost from the list.
void SwapResultByValue(uint16_t code) {
  for (int r = 0; r < kMaxCands; r++) {
    if (_ucMinModels[r] == code) {
      _ucMinModels[r] = _ucMinModels[0];
      break;
    }
  }
  _ucMinModels[0] = code;
}

int SwapResultByBase(const VRKRC *rc, int base, int type) {
  if (base < 0 || base >= kBaseLetters || type < 0 || type >= kAccentTypes) return 0;
  const uint16_t c = _ucAccentTable[base][type];
  if (c == 0 || !MatchingEuroLang(rc, c)) return 0;
  SwapResultByValue(c);
  return 1;
}

int GetPossibleSimilarAccent(const VRKRC *rc, int base, int type) {
  if (base < 0 || base >= kBaseLetters || type < 0 || type >= kAccentTypes) return -1;
  for (int t : _cSimilarAccent[type]) {
    const uint16_t c = _ucAccentTable[base][t];
    if (c != 0 && vrkIsValidEuroAlpha(rc, c)) return t;
  }
  // SwapResultByBase rejects a negative type, so this answer can be passed straight on to it.
  return -1;
}

int IsGraveShape(const STROKEFET *fet, int stroke) {
  const STROKEFET *s = StrokeAt(fet, stroke);
  if (s == nullptr) return 0;
  const int n = PointCount(*s);
  // Four points or fewer always count as grave, and because CheckAccentShape asks this first, such
  // short strokes never reach the other tests there. For 12 points, points 2 to 10 must never go
  // left or up; the ends are ignored.
  if (n <= 4) return 1;
  for (int k = 2; k < n - 2; k++) {
    if (X(*s, k + 1) < X(*s, k) || Y(*s, k + 1) < Y(*s, k)) return 0;
  }
  return 1;
}

int IsAcuteShape(const STROKEFET *fet, int stroke) {
  const STROKEFET *s = StrokeAt(fet, stroke);
  if (s == nullptr) return 0;
  const int n = PointCount(*s);
  if (n <= 3) return 1;
  // Follows the stroke from point 1 while it goes down and left. With 12 points, reaching point 10
  // is enough. A break after point 4 refuses the stroke, while an earlier one is forgiven if x
  // does not grow from there on.
  int c = 1;
  while (c < n - 2 && X(*s, c + 1) <= X(*s, c) && Y(*s, c + 1) >= Y(*s, c)) c++;
  if (c >= n - 2) return 1;
  if (c > n / 3) return 0;
  for (int k = c; k < n - 2; k++) {
    if (X(*s, k + 1) > X(*s, k)) return 0;
  }
  return 1;
}

int IsCircumflexShape(const STROKEFET *fet, int stroke) {
  const STROKEFET *s = StrokeAt(fet, stroke);
  if (s == nullptr) return 0;
  const int n = PointCount(*s);
  const int i = Apex(*s, n);
  // The turn must lie in the middle half, points 3 to 9 of 12. Apex answers 1 for a stroke that
  // does not climb at first, which this refuses at that length.
  if (i < n / 4 || i > 3 * n / 4) return 0;
  for (int k = i + 1; k < n - 2; k++) {
    if (Y(*s, k + 1) < Y(*s, k)) return 0;
  }
  return 1;
}

int IsTildeShape(const STROKEFET *fet, int stroke) {
  const STROKEFET *s = StrokeAt(fet, stroke);
  if (s == nullptr) return 0;
  const int n = PointCount(*s);
  if (n <= 3 || Y(*s, 2) > Y(*s, 1)) return 0;
  const int i = Apex(*s, n);
  if (X(*s, 0) >= X(*s, i)) return 0;
  for (int d = i + 1; d <= n - 2; d++) {
    // The first new climb after the apex decides: that low point must be below the apex and not
    // right of the stroke's end. Without a second climb the stroke is no tilde.
    if (Y(*s, d + 1) < Y(*s, d)) return X(*s, d) <= X(*s, n - 1) && Y(*s, i) < Y(*s, d);
  }
  return 0;
}

int IsRingShape(const STROKEFET *fet, int stroke) {
  const STROKEFET *s = StrokeAt(fet, stroke);
  if (s == nullptr) return 0;
  const int n = PointCount(*s);
  // An end at or left of the start is taken as a closed ring. An open one must first turn upwards
  // at points 4 to 7 of 12.
  if (X(*s, n - 1) <= X(*s, 0)) return 1;
  if (n <= 4 || Y(*s, 3) < Y(*s, 2)) return 0;
  int i = n - 2;
  for (int k = 3; k <= n - 2; k++) {
    if (Y(*s, k + 1) < Y(*s, k)) {
      i = k;
      break;
    }
  }
  return i >= 4 && i <= n / 2 + 1;
}

void CheckAccentShape(const STROKEFET *fet, int stroke) {
  const uint16_t top = _ucMinModels[0];
  // A dieresis has two strokes for its accent, and the tests below judge just one.
  if (IsDieresisChar(top)) return;
  bool iCheck = true;
  if (IsGraveShape(fet, stroke)) {
    if (!IsGraveChar(top)) SwapResult(kAccentGrave);
  } else if (IsAcuteShape(fet, stroke)) {
    if (!IsAcuteChar(top)) SwapResult(kAccentAcute);
  } else if (IsCircumflexShape(fet, stroke)) {
    if (!IsCircumflexChar(top)) SwapResult(kAccentCircumflex);
  } else {
    iCheck = false;
    if (IsTildeShape(fet, stroke)) {
      if (!IsTildeChar(top)) SwapResult(kAccentTilde);
    } else if (IsRingShape(fet, stroke)) {
      if (!IsRingChar(top)) SwapResult(kAccentRing);
    }
  }
  // Grave, acute and circumflex marks can also be a slanted dot, so an i under them is tested once
  // more. Tilde and ring shapes skip this.
  if (iCheck && GetBaseCode(_ucMinModels[0]) == 9 && ConfirmEuropeanLower_i(fet) == 1) {
    SwapResultByValue('i');
  }
}

// Returns 1 when the second ink stroke is small enough for a dot, at most 10 wide and 6 high, or
// when the ink cannot be measured. It also has a side effect: a plain i further down the list
// changes places with the accented top.
int ConfirmLower_i() {
  const uint16_t top = _ucMinModels[0];
  const bool lowerI = top == 'i' || (top >= 0x00EC && top <= 0x00EE) || top == 0x012B;
  if (!lowerI) return 0;
  const INKC *ink = _pOrgInkData;
  if (ink != nullptr && ink->nStroke >= 2 && ink->nStroke < kMaxInkCStrokes) {
    const int first = ink->strokeStart[1], end = ink->strokeStart[2];
    if (first >= 0 && end <= kMaxInkCPoints && end <= ink->nPoint && first < end) {
      int minX = ink->points[first].x, maxX = minX, minY = ink->points[first].y, maxY = minY;
      for (int i = first + 1; i < end; i++) {
        const KPOINT &p = ink->points[i];
        if (p.x < minX) minX = p.x;
        if (p.x > maxX) maxX = p.x;
        if (p.y < minY) minY = p.y;
        if (p.y > maxY) maxY = p.y;
      }
      if (maxX - minX > 10 || maxY - minY > 6) return 0;
    }
  }
  if (top != 'i') {
    for (int r = 1; r < kMaxCands && _ucMinModels[r] != kNoCode; r++) {
      if (_ucMinModels[r] == 'i') {
        _ucMinModels[r] = top;
        _ucMinModels[0] = 'i';
        break;
      }
    }
  }
  return 1;
}

// Returns 1 to keep the plain i and 0 to let the caller look for an accent. Ink that ends lower
// than its first stroke did is accepted at once. ConfirmLower_i, asked next, may reorder the
// candidates, so this is not a pure test.
int ConfirmEuropeanLower_i(const STROKEFET *fet) {
  const INKC *ink = _pOrgInkData;
  if (ink != nullptr && ink->nStroke >= 1 && ink->nStroke < kMaxInkCStrokes && ink->nPoint > 0 &&
      ink->nPoint <= kMaxInkCPoints) {
    const int end0 = ink->strokeStart[1];
    if (end0 >= 1 && end0 <= ink->nPoint &&
        ink->points[ink->nPoint - 1].y > ink->points[end0 - 1].y) {
      return 1;
    }
  }
  if (ConfirmLower_i()) return 1;
  if (fet == nullptr || DeciderStrokeCount() < 2 || fet[1].pointBytes == 0) return 1;
  const STROKEFET &s = fet[1];
  const int n = PointCount(s);
  const int l = LeftmostIdx(s, 0, n - 1), r = RightmostIdx(s, 0, n - 1);
  const int t = TopmostIdx(s, 0, n - 1), b = LowestIdx(s, 0, n - 1);
  const int w = X(s, r) - X(s, l), h = Y(s, b) - Y(s, t);
  // Here the box is measured in feature points, with a limit of 13 each way. A mark without width
  // passes at any height.
  return w == 0 || (w <= 13 && h <= 13);
}

}  // namespace hwr
