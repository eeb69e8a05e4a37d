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

// When a trial runs, judged on the accent type the trials before it left.
enum Guard : uint8_t {
  kAlways,
  kUnlessAcute,           // the type is not acute
  kNeitherGraveNorAcute,  // the type is neither grave nor acute
  kStillCircumflex,       // the type is circumflex
};

// One trial: the top code's letter with accent `to`, when it exists and the
// languages use it, replaces the top code if the decider answers `to` (or,
// with onOther, anything but circumflex); with last, a success ends the
// trials.
struct Trial {
  int to;
  AccentDecider decider;
  Guard guard;
  bool last;
  bool onOther;
};

constexpr Trial kGraveTrials[] = {
    {kAccentAcute, pair_acute_from_grave, kAlways, false, false},
    {kAccentMacron, pair_grave_from_macron, kUnlessAcute, false, false},
    {kAccentCircumflex, pair_circumflex_from_macron, kAlways, false, false},
    {kAccentTilde, pair_tilde_from_macron, kAlways, false, false},
    {kAccentCaron, pair_caron_from_acute, kAlways, false, false},
};
constexpr Trial kAcuteTrials[] = {
    {kAccentCaron, pair_caron_from_acute, kAlways, true, false},
    {kAccentMacron, pair_macron_from_acute, kAlways, false, false},
    {kAccentCircumflex, pair_circumflex_from_acute, kAlways, false, false},
};
constexpr Trial kCircumflexTrials[] = {
    {kAccentGrave, pair_grave_from_macron, kAlways, false, false},
    {kAccentAcute, pair_acute_from_circumflex, kAlways, false, false},
    {kAccentMacron, pair_circumflex_from_macron, kNeitherGraveNorAcute, false, false},
    {kAccentCaron, pair_caron_from_circumflex, kStillCircumflex, false, false},
    {kAccentTilde, pair_tilde_from_macron, kAlways, false, false},
    // A stroke too plain for a circumflex is read as a dot.
    {kAccentDot, pair_circumflex_from_acute, kStillCircumflex, false, true},
};
constexpr Trial kTildeTrials[] = {
    {kAccentCircumflex, pair_circumflex_from_macron, kAlways, false, false},
};
constexpr Trial kRingTrials[] = {
    {kAccentGrave, pair_grave_from_macron, kAlways, false, false},
    {kAccentAcute, pair_acute_from_macron, kAlways, false, false},
    {kAccentCircumflex, pair_circumflex_from_ring, kAlways, false, false},
};
constexpr Trial kMacronTrials[] = {
    {kAccentGrave, pair_grave_from_macron, kAlways, false, false},
    {kAccentAcute, pair_acute_from_macron, kAlways, false, false},
    {kAccentCircumflex, pair_circumflex_from_macron, kAlways, false, false},
    {kAccentTilde, pair_tilde_from_macron, kAlways, false, false},
};
constexpr Trial kCaronTrials[] = {
    {kAccentGrave, pair_grave_from_macron, kAlways, false, false},
    {kAccentAcute, pair_acute_from_caron, kAlways, false, false},
    {kAccentCircumflex, pair_circumflex_from_macron, kAlways, false, false},
    {kAccentTilde, pair_tilde_from_caron, kAlways, false, false},
    {kAccentRing, pair_ring_from_caron, kUnlessAcute, false, false},
    {kAccentMacron, pair_macron_from_caron, kNeitherGraveNorAcute, false, false},
};
constexpr Trial kDotTrials[] = {
    {kAccentAcute, pair_acute_from_caron, kAlways, false, false},
    {kAccentGrave, pair_grave_from_macron, kAlways, false, false},
    {kAccentCircumflex, pair_circumflex_from_macron, kAlways, false, false},
    {kAccentCaron, pair_caron_from_acute, kAlways, false, false},
};

struct TrialList {
  const Trial *trials;
  size_t count;
};
#define HWR_TRIALS(t) \
  { t, sizeof(t) / sizeof(t[0]) }
// Per accent type matched (the dieresis has its own test).
constexpr TrialList kTrials[kAccentTypes] = {
    HWR_TRIALS(kGraveTrials),
    HWR_TRIALS(kAcuteTrials),
    HWR_TRIALS(kCircumflexTrials),
    HWR_TRIALS(kTildeTrials),
    {nullptr, 0},
    HWR_TRIALS(kRingTrials),
    HWR_TRIALS(kMacronTrials),
    HWR_TRIALS(kCaronTrials),
    HWR_TRIALS(kDotTrials),
};
#undef HWR_TRIALS

bool GuardHolds(Guard g, int type) {
  switch (g) {
    case kUnlessAcute:
      return type != kAccentAcute;
    case kNeitherGraveNorAcute:
      return type != kAccentGrave && type != kAccentAcute;
    case kStillCircumflex:
      return type == kAccentCircumflex;
    default:
      return true;
  }
}

void RunTrials(const VRKRC *rc, const STROKEFET *fet, int stroke, int type) {
  const TrialList &list = kTrials[type];
  for (size_t i = 0; i < list.count; i++) {
    const Trial &t = list.trials[i];
    if (!GuardHolds(t.guard, GetAccentType(_ucMinModels[0]))) continue;
    const uint16_t code = GetCorrespondCode(t.to, _ucMinModels[0]);
    if (code == 0 || !MatchingEuroLang(rc, code)) continue;
    const int answer = t.decider(fet, stroke);
    if (t.onOther ? answer == kAccentCircumflex : answer != t.to) continue;
    _ucMinModels[0] = code;
    if (t.last) return;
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
  RunTrials(rc, fet, a, type);
}

}  // namespace hwr
