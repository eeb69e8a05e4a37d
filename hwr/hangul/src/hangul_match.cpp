// The model loop of one jamo: every model of its class that the hypothesis
// allows is matched stroke by stroke; the best distance of each code goes
// into the match list, from which candidates are taken best first. Doubled
// consonants are confirmed by recognising their halves.
#include "hwr/hangul_match.h"

#include <stdlib.h>
#include <string.h>

#include "hwr/hangul_code.h"

namespace hwr {

// Entries hold pointers to model records in the store, not copies, so the store must outlive the
// list. There is one list for the whole module, and a new matching run overwrites it.
MATCHENTRY _udMatchList[kMaxMatchList];
int _nMatchNum;
MATCHCOUNTS _udMatchCounts;
JAMOCAND _udConCand[4];
JamoModelStore g_jamoModels = kEngineJamoModels;

namespace {

constexpr int kSplitMarker = 0xF;
constexpr int kModeAnyFinal = 0x10;

uint16_t Le16(const uint8_t *p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The consonant clusters that Hangul writes only as finals, such as ㄳ or ㅄ, so no model of one can
// serve as an initial.
bool IsCluster(int c) {
  return c == 3 || c == 5 || c == 6 || (c >= 10 && c <= 16) || c == 20;
}

// The n + 1 stroke starts follow the 7 header bytes, and the last of them is also the point count.
// A wrong n would read some other byte, which is why the class's stroke count is kept with the
// list.
int ModelPoints(const uint8_t *model, int n) {
  return model[7 + n];
}

// Strokes of the class last matched; the list's records are read with it.
int _nMatchStrokes = 1;

}  // namespace

// Record layout: total length, then info, code and number as low-byte-first pairs, then n + 1
// stroke starts and the points as x, y bytes. The output points into the record instead of copying
// it. With 2 strokes and 10 points a record needs at least 8 + 2 + 20 = 30 bytes.
int MATCH_ReadModel(const uint8_t *at, uint32_t avail, int n, JamoModel *out) {
  if (n < 1 || n > 8 || avail < static_cast<uint32_t>(8 + n)) return 0;
  const int len = at[0];
  if (len > static_cast<int>(avail) || len < 8 + n) return 0;
  out->info = Le16(at + 1);
  out->code = Le16(at + 3);
  out->number = Le16(at + 5);
  out->nStroke = n;
  out->strokeStart = at + 7;
  out->nPoint = at[7 + n];
  out->points = at + 8 + n;
  if (out->strokeStart[0] != 0 || out->nPoint > kJasoPoints || 8 + n + 2 * out->nPoint > len) {
    return 0;
  }
  for (int k = 0; k < n; k++) {
    // Strictly rising starts guarantee at least one point per stroke, which the matching relies on
    // when it takes a stroke's last point.
    if (out->strokeStart[k + 1] <= out->strokeStart[k]) return 0;
  }
  return 1;
}

// A nonzero result means skip. An initial is filtered by consonant, a final by whether it may
// follow the hypothesis's vowel in bits 5 to 9, and a vowel model must equal those bits exactly.
int MATCH_SkipModel(const VRKRC *rc, int kind, int hypothesisCode, int modelCode) {
  const int consonant = KsaCho(static_cast<KSA>(modelCode));
  switch (kind) {
    case kJasoInitial:
      if (hypothesisCode & kSplitMarker)
        return !(consonant == 18 || consonant == 27 || consonant == 19);
      return IsCluster(consonant);
    case kJasoFinal:
      if (rc->recMode & kModeAnyFinal) return 0;
      return !_cJJMatrix[(hypothesisCode >> 5) & 31][consonant];
    case kJasoVertVowel:
    case kJasoHorizVowel:
    case kJasoCompVowel:
      return (modelCode & 0x7FFF) != (hypothesisCode & 0x3E0);
    default:
      return 0;
  }
}

int MATCH_LigarturePenalty(const KPOINTB &modelFrom, const KPOINTB &modelTo, const KPOINTB &inFrom,
                           const KPOINTB &inTo) {
  const int ax = modelTo.x - modelFrom.x, ay = modelTo.y - modelFrom.y;
  const int bx = inTo.x - inFrom.x, by = inTo.y - inFrom.y;
  const int a = MATCH_Sqrt(static_cast<uint32_t>(ax * ax + ay * ay));
  const int b = MATCH_Sqrt(static_cast<uint32_t>(bx * bx + by * by));
  // Directions are compared only when both jumps measure 5 or more, since shorter ones have no
  // stable angle. The difference is folded into 0 to 180, so 350 and 20 differ by 30. Jumps of 30
  // and 24 then cost 6 / 3 = 2, but 2 * 54 / 3 = 36 once they differ by more than 40.
  if (a >= 5 && b >= 5) {
    int t = abs(HMATCH_FowlerAngle(0, 0, ax, ay) - HMATCH_FowlerAngle(0, 0, bx, by));
    if (t > 180) t = 360 - t;
    if (t > 40) return 2 * (a + b) / 3;
  }
  return abs(a - b) / 3;
}

int MATCH_PutMatchResult(int dist, const uint8_t *model) {
  const uint16_t code = Le16(model + 3);
  for (int k = 0; k < _nMatchNum; k++) {
    MATCHENTRY &e = _udMatchList[k];
    if (Le16(e.model + 3) != code) continue;
    // One entry per code: a smaller distance replaces it, and on a tie the model with more points
    // does. The result is 0 only for a new code that finds the list full.
    if (dist < e.dist || (dist == e.dist && ModelPoints(model, _nMatchStrokes) >
                                                ModelPoints(e.model, _nMatchStrokes))) {
      e = {static_cast<int16_t>(dist), model};
    }
    return 1;
  }
  if (_nMatchNum >= kMaxMatchList) return 0;
  _udMatchList[_nMatchNum++] = {static_cast<int16_t>(dist), model};
  return 1;
}

int MATCH_GetBestMatch(JAMOCAND *out, int strokeCount) {
  int best = -1;
  for (int k = 0; k < _nMatchNum; k++) {
    const MATCHENTRY &e = _udMatchList[k];
    if (e.dist >= kJamoNoMatch) continue;
    if (best < 0 || e.dist < _udMatchList[best].dist ||
        (e.dist == _udMatchList[best].dist &&
         ModelPoints(e.model, strokeCount) > ModelPoints(_udMatchList[best].model, strokeCount))) {
      best = k;
    }
  }
  if (best < 0) {
    out->dist = kJamoNoMatch;
    return 0;
  }
  MATCHENTRY &e = _udMatchList[best];
  out->code = Le16(e.model + 3);
  out->info = Le16(e.model + 1);
  out->dist = e.dist;
  // Marking the entry as used makes repeated calls deliver candidates in order of rising distance.
  // The model stays in the list, and its code is not returned again until the next matching run.
  e.dist = kJamoNoMatch;
  return 1;
}

int MATCH_ModelMatching(const VRKRC *rc, int cls, const JASODATA *jamo, int hypothesisCode) {
  // Cleared before the checks, so after an early return the list is empty rather than left over
  // from the previous jamo.
  _nMatchNum = 0;
  const int n = CLAS_StrokesOfClass(cls);
  if (cls < 0 || n == 0 || n != jamo->nStroke || g_jamoModels.headers == nullptr) return 0;
  const CLASSHEADER &h = g_jamoModels.headers[cls];
  if (h.count <= 0 || h.offset < 0 ||
      static_cast<uint32_t>(h.offset) + h.bytes > g_jamoModels.size) {
    return 0;
  }
  MatchWork *work = MATCH_NewWork();
  if (work == nullptr) return 0;
  _nMatchStrokes = n;
  _udMatchCounts.calls++;
  const uint8_t *at = g_jamoModels.models + h.offset;
  uint32_t left = h.bytes;
  const int kind = jamo->kind;
  for (int r = 0; r < h.count; r++) {
    JamoModel m;
    // A record's length is the only way to the next one, so an unreadable record ends the loop.
    // Leaving by break still reaches the release of the work buffer.
    if (!MATCH_ReadModel(at, left, n, &m)) break;
    const uint8_t *record = at;
    at += record[0];
    left -= record[0];
    _udMatchCounts.visited++;
    if (MATCH_SkipModel(rc, kind, hypothesisCode, m.code)) continue;
    bool fits = true;
    for (int k = 0; k < n && fits; k++) {
      const int a = m.strokeStart[k + 1] - m.strokeStart[k];
      const int b = jamo->strokeStart[k + 1] - jamo->strokeStart[k];
      const int lo = a < b ? a : b, hi = a < b ? b : a;
      // Rejects strokes whose point counts are too far apart before the costly comparison: 4
      // points allow up to 10 on the other side, and 1 allows only 1.
      fits = hi <= 3 * lo - 2;
    }
    if (!fits) continue;
    _udMatchCounts.compared++;
    const KPOINTB *mp = reinterpret_cast<const KPOINTB *>(m.points);
    int total = 0;
    for (int k = 0; k < n && total <= 599; k++) {
      const int ms = m.strokeStart[k], a = m.strokeStart[k + 1] - ms;
      const int js = jamo->strokeStart[k], b = jamo->strokeStart[k + 1] - js;
      const int d = MATCH_Elastic_Ang_P05(work, mp + ms, a, &jamo->points[js], b, kind);
      total += d;
      // A stroke costing more than 35 per point rules the whole model out, because 600 passes the
      // limit of 599 and stops the loop.
      if (d > 35 * (a + b)) total = 600;
      if (k + 1 < n && total <= 599) {
        total += MATCH_LigarturePenalty(mp[ms + a - 1], mp[ms + a], jamo->points[js + b - 1],
                                        jamo->points[js + b]);
      }
    }
    if (total > 599) continue;
    const int sum = jamo->nPoint + m.nPoint;
    // Normalises by the points of both sides: a total of 240 over 40 points gives 30. Below 60
    // points an initial or final also gets a correction from the table, whose index then stays
    // under 30.
    int dist = 5 * total / sum;
    if (sum < 60 && kind <= kJasoFinal) dist += _cSmoothVal[kind][sum / 2];
    if (dist < kJamoNoMatch && !MATCH_PutMatchResult(dist, record)) break;
  }
  MATCH_FreeWork(work);
  return 1;
}

int MATCH_IsPartialCode(int doubled, int code) {
  static const uint8_t kHalves[][2] = {{2, 1}, {8, 7}, {19, 18}, {22, 21}, {25, 24}};
  for (const auto &h : kHalves) {
    if (KsaCho(static_cast<KSA>(doubled)) == h[0]) return KsaCho(static_cast<KSA>(code)) == h[1];
  }
  return 0;
}

// Needs room for four candidates in out. It overwrites jamo and the shared match list, so the
// caller must have taken its own candidates beforehand.
int MATCH_PartialChosungReco(const VRKRC *rc, JAMOCAND *out, const PREPDATA *prepdata,
                             int firstStroke, int endStroke, const JUNGCAND *hypothesis,
                             JASODATA *jamo) {
  const int cls = CLAS_PreClassification(prepdata, firstStroke, endStroke, kJasoInitial, 0, jamo);
  if (cls < 0) return 0;
  MATCH_ModelMatching(rc, cls, jamo, hypothesis->code & ~kSplitMarker);
  int n = 0;
  while (n < 4 && MATCH_GetBestMatch(&out[n], jamo->nStroke)) n++;
  return n;
}

void MATCH_ConfirmCompositeJaso(const VRKRC *rc, JAMOCAND *cands, int count,
                                const PREPDATA *prepdata, const JUNGCAND *hypothesis,
                                JASODATA *jamo) {
  if (count < 1 || !(cands[0].info & 0x4000)) return;
  const int c = KsaCho(cands[0].code);
  if (c != 2 && c != 8 && c != 19 && c != 22 && c != 25) return;
  // Two bits of info give the number of strokes in the first half, less one: 0x5000 has the
  // composite flag and 1 in those bits, so the first half is strokes 0 and 1.
  const int k = ((cands[0].info >> 12) & 3) + 1;
  const int strokes = hypothesis->choStrokes;
  auto halfFound = [&](int first, int end) {
    if (end <= first) return false;
    JAMOCAND part[4];
    const int n = MATCH_PartialChosungReco(rc, part, prepdata, first, end, hypothesis, jamo);
    for (int i = 0; i < n; i++) {
      if (part[i].dist <= 73 && MATCH_IsPartialCode(cands[0].code, part[i].code)) return true;
    }
    return false;
  };
  // Each half that is not recognised as the plain consonant within 73 costs 20, and so does an
  // empty half. The sum is added to the whole list, so the candidates keep their order but lose
  // ground to other readings.
  int penalty = 0;
  if (!halfFound(0, k)) penalty += 20;
  if (!halfFound(k, strokes)) penalty += 20;
  if (penalty == 0) return;
  for (int i = 0; i < count; i++) cands[i].dist = static_cast<int16_t>(cands[i].dist + penalty);
}

}  // namespace hwr
