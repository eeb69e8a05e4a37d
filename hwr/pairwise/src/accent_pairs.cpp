// The accent stage of the Latin branch: the accent stroke of an accented top
// code re-read, in a fixed order of trials per accent, as another accent on
// the same base letter; dieresis against double acute by the marks' size.
#include "hwr/accents.h"
#include "hwr/euro_ranges.h"
#include "hwr/features.h"
#include "hwr/latin_deciders.h"
#include "hwr/matching.h"
#include "hwr/pair_geometry.h"

namespace hwr {

// {base letter, dieresis letter, double-acute letter} rows, ended by 29.
const uint16_t _latinDoubleAccent[13] = {14,     0x00D6, 0x0150, 15,     0x00F6, 0x0151, 22,
                                         0x00DC, 0x0170, 23,     0x00FC, 0x0171, kNoBase};

uint16_t GetDoubleAccentCode(int base, int which) {
  for (int i = 0; i + 2 < 13 && _latinDoubleAccent[i] != kNoBase; i += 3) {
    if (_latinDoubleAccent[i] == base) return _latinDoubleAccent[i + 1 + (which ? 1 : 0)];
  }
  return 0;
}

namespace {

int StrokeCount(const ENGDATA *data) {
  const int n = data->nStroke;
  return n > kMaxFetStrokes ? kMaxFetStrokes : n;
}

// Greatest box height among the strokes other than i and j.
int TallestOther(const ENGDATA *data, int i, int j) {
  int h = 0;
  for (int k = 0; k < StrokeCount(data); k++) {
    if (k != i && k != j && data->stroke[k].box.height > h) h = data->stroke[k].box.height;
  }
  return h;
}

int SizeOf(const ENGDATA *data, int k) {
  if (k < 0 || k >= kMaxFetStrokes) return 0;
  return data->stroke[k].box.size;
}

}  // namespace

int IsDotAccentSize(const ENGDATA *data, int k) {
  if (data == nullptr) return 0;
  const int size = SizeOf(data, k);
  if (size < 3) return 1;
  return size < TallestOther(data, k, k) / 5 ? 1 : 0;
}

int IsTwoDotAccentSize(const ENGDATA *data, int i, int j) {
  if (data == nullptr) return 0;
  const int t = TallestOther(data, i, j) / 5;
  return SizeOf(data, i) <= t && SizeOf(data, j) <= t ? 1 : 0;
}

void LatinDieresisAccentPair(STROKEFET *fet, const VRKRC *rc) {
  if (_pcvtData == nullptr || _pcvtData->nStroke < 3) return;
  int i = 0, j = 0;
  if (!GetTopTwoStrokeIdx(fet, &i, &j)) return;
  const int base = GetBaseCode(_ucMinModels[0]);
  const uint16_t c = GetDoubleAccentCode(base, IsTwoDotAccentSize(_pcvtData, i, j) ? 0 : 1);
  if (c != 0 && vrkIsValidEuroAlpha(rc, c)) _ucMinModels[0] = c;
}

namespace {

using AccentDecider = int (*)(const STROKEFET *, int);

// One trial: the top code's letter with accent `to`, when it exists and the
// languages use it, replaces the top code if the decider answers `to`.
struct Trials {
  const VRKRC *rc;
  const STROKEFET *fet;
  int stroke;

  int type() const { return GetAccentType(_ucMinModels[0]); }
  bool to(int accent, AccentDecider d, bool onOtherAnswer = false) const {
    const uint16_t code = GetCorrespondCode(accent, _ucMinModels[0]);
    if (code == 0 || !MatchingEuroLang(rc, code)) return false;
    const int answer = d(fet, stroke);
    if (onOtherAnswer ? answer == kAccentCircumflex : answer != accent) return false;
    _ucMinModels[0] = code;
    return true;
  }
};

void RunTrials(const Trials &t, int type) {
  switch (type) {
    case kAccentGrave:
      t.to(kAccentAcute, pair_acute_from_grave);
      if (t.type() != kAccentAcute) t.to(kAccentMacron, pair_grave_from_macron);
      t.to(kAccentCircumflex, pair_circumflex_from_macron);
      t.to(kAccentTilde, pair_tilde_from_macron);
      t.to(kAccentCaron, pair_caron_from_acute);
      break;
    case kAccentAcute:
      if (t.to(kAccentCaron, pair_caron_from_acute)) break;
      t.to(kAccentMacron, pair_macron_from_acute);
      t.to(kAccentCircumflex, pair_circumflex_from_acute);
      break;
    case kAccentCircumflex:
      t.to(kAccentGrave, pair_grave_from_macron);
      t.to(kAccentAcute, pair_acute_from_circumflex);
      if (t.type() != kAccentGrave && t.type() != kAccentAcute) {
        t.to(kAccentMacron, pair_circumflex_from_macron);
        if (t.type() == kAccentCircumflex) t.to(kAccentCaron, pair_caron_from_circumflex);
      }
      t.to(kAccentTilde, pair_tilde_from_macron);
      // A stroke too plain for a circumflex is read as a dot.
      if (t.type() == kAccentCircumflex) t.to(kAccentDot, pair_circumflex_from_acute, true);
      break;
    case kAccentTilde:
      t.to(kAccentCircumflex, pair_circumflex_from_macron);
      break;
    case kAccentRing:
      t.to(kAccentGrave, pair_grave_from_macron);
      t.to(kAccentAcute, pair_acute_from_macron);
      t.to(kAccentCircumflex, pair_circumflex_from_ring);
      break;
    case kAccentMacron:
      t.to(kAccentGrave, pair_grave_from_macron);
      t.to(kAccentAcute, pair_acute_from_macron);
      t.to(kAccentCircumflex, pair_circumflex_from_macron);
      t.to(kAccentTilde, pair_tilde_from_macron);
      break;
    case kAccentCaron:
      t.to(kAccentGrave, pair_grave_from_macron);
      t.to(kAccentAcute, pair_acute_from_caron);
      t.to(kAccentCircumflex, pair_circumflex_from_macron);
      t.to(kAccentTilde, pair_tilde_from_caron);
      if (t.type() != kAccentAcute) t.to(kAccentRing, pair_ring_from_caron);
      if (t.type() != kAccentGrave && t.type() != kAccentAcute)
        t.to(kAccentMacron, pair_macron_from_caron);
      break;
    case kAccentDot:
      t.to(kAccentAcute, pair_acute_from_caron);
      t.to(kAccentGrave, pair_grave_from_macron);
      t.to(kAccentCircumflex, pair_circumflex_from_macron);
      t.to(kAccentCaron, pair_caron_from_acute);
      break;
    default:
      break;
  }
}

}  // namespace

void Latin1_LatinEx_AccentPairWise(const INKC *, STROKEFET *fet, const VRKRC *rc) {
  if (_pcvtData == nullptr || fet == nullptr) return;
  const int a = GetTopStrokeIdx(fet);
  const int type = GetAccentType(_ucMinModels[0]);
  if (type == kAccentDieresis) {
    LatinDieresisAccentPair(fet, rc);
    return;
  }
  if (IsDotAccentSize(_pcvtData, a)) {
    const uint16_t dot = GetCorrespondCode(kAccentDot, _ucMinModels[0]);
    if (dot != 0 && MatchingEuroLang(rc, dot)) {
      _ucMinModels[0] = dot;
      return;
    }
  }
  if (type > kAccentDot) return;
  RunTrials(Trials{rc, fet, a}, type);
}

}  // namespace hwr
