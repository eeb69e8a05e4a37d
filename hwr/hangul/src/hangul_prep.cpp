// Characteristic points of a Hangul character: the ink is scaled into the
// 72-unit frame, each stroke is cut where its x or y direction reverses, small
// turns are merged, bulges between kept points are added back, and hooks are
// removed (hangul_hooks.cpp).
#include "hwr/hangul_prep.h"

#include <stdlib.h>
#include <string.h>

#include "hwr/preprocess.h"
#include "hwr/sentence.h"

namespace hwr {

// Reduces handwritten ink to a short list of characteristic points per stroke, held in these
// globals. PREP_Preprocessing checks the ink, scales it in place, then for each stroke collects
// direction reversals in _nTurn and filters them into _udPrepData, and finally removes hooks.
// Strokes must be taken in order, since each one starts at the index where the previous one ended.
// As the state is shared, one character has to be finished with before the next is prepared.
PREPDATA _udPrepData;
PREPDATA _udSampling;
PREPDATA _udRetouched;
// Borrowed from the caller of PREP_Preprocessing, not copied: the ink must outlive its readers and
// holds scaled coordinates.
INKC *_pudNormal;
int16_t _nTurn[kPrepPoints];
int8_t _cTurnType[kPrepPoints];
int _nTurnCount;
// Smallest movement that counts, in frame units; recomputed for each character by
// PREP_NormalizeCharacter.
int _cMinWLength = 4, _cMinHLength = 4;

namespace {

constexpr uint32_t kModeLoneVowel = 0x10000000;
// kTurnStart marks the stroke's end as well as its start.
enum : int8_t { kTurnStart = 0, kTurnX = 1, kTurnY = 2 };

int Clamp(int v, int lo, int hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

void ClearTurns() {
  memset(_nTurn, 0, sizeof(_nTurn));
  memset(_cTurnType, 0, sizeof(_cTurnType));
  _nTurnCount = 0;
}

// The strokes must lie in order inside the point array and hold a point each.
bool ValidInk(const INKC *inkc) {
  if (inkc->nStroke < 1 || inkc->nStroke >= kMaxInkCStrokes) return false;
  if (inkc->nPoint < 1 || inkc->nPoint > kMaxInkCPoints) return false;
  if (inkc->strokeStart[0] != 0 || inkc->strokeStart[inkc->nStroke] != inkc->nPoint) return false;
  for (int k = 0; k < inkc->nStroke; k++) {
    if (inkc->strokeStart[k + 1] <= inkc->strokeStart[k]) return false;
  }
  return true;
}

bool Within(const KPOINT &a, const KPOINT &b) {
  return abs(a.x - b.x) <= _cMinWLength && abs(a.y - b.y) <= _cMinHLength;
}

bool AppendTurn(int at, int8_t type) {
  if (_nTurnCount >= kPrepPoints) return false;
  _nTurn[_nTurnCount] = static_cast<int16_t>(at);
  _cTurnType[_nTurnCount] = type;
  _nTurnCount++;
  return true;
}

bool AppendKept(const KPOINT *points, int ink) {
  const int n = _udPrepData.nPoint;
  if (n >= kPrepPoints) return false;
  _udPrepData.inkIndex[n] = static_cast<int16_t>(ink);
  // The narrowing to bytes relies on the earlier scaling, which keeps both coordinates within
  // 0..71.
  _udPrepData.points[n] = {static_cast<uint8_t>(points[ink].x),
                           static_cast<uint8_t>(points[ink].y)};
  _udPrepData.nPoint = static_cast<uint8_t>(n + 1);
  return true;
}

// Two successive pieces that go on in much the same way.
bool Merges(int vx, int vy, int nx, int ny) {
  // A zero component agrees with either direction.
  const bool sameX = vx * nx >= 0, sameY = vy * ny >= 0;
  if (sameX && sameY &&
      ((abs(vx) <= _cMinWLength && abs(nx) <= _cMinWLength) ||
       (abs(vy) <= _cMinHLength && abs(ny) <= _cMinHLength))) {
    return true;
  }
  // Drops small zigzags across a long stroke: (3,20) followed by (-2,15) merges although x
  // reverses.
  if (sameY && abs(vx) <= 4 && abs(nx) <= 4) return true;
  return sameX && abs(vy) <= 4 && abs(ny) <= 4;
}

}  // namespace

void PREP_NormalizeCharacter(const VRKRC *rc, INKC *inkc) {
  KRECT box;
  PREP_GetBoundingRectangle(inkc->points, 0, inkc->nPoint, &box);
  // The added 1 keeps a flat or single-point character from dividing by zero, and the largest
  // scaled coordinate below the frame size.
  const int w = box.right - box.left + 1, h = box.bottom - box.top + 1;
  const int ratio = w > h ? w / h : h / w;
  // A long thin lone stroke is scaled by its longer side alone, since stretching the axes
  // separately would blow its slight wobble up to full width. The integer ratio has to reach 4.
  if (inkc->nStroke == 1 && (rc->recMode & kModeLoneVowel) && ratio > 3) {
    int s = w > h ? w : h;
    // A stroke smaller than the frame is not enlarged.
    if (s < kFrame) s = kFrame;
    for (int i = 0; i < inkc->nPoint; i++) {
      KPOINT &p = inkc->points[i];
      p.x = static_cast<int16_t>((p.x - box.left) * kFrame / s);
      p.y = static_cast<int16_t>((p.y - box.top) * kFrame / s);
    }
    _udPrepData.aspect = 0;
  } else {
    for (int i = 0; i < inkc->nPoint; i++) {
      KPOINT &p = inkc->points[i];
      p.x = static_cast<int16_t>((p.x - box.left) * kFrame / w);
      p.y = static_cast<int16_t>((p.y - box.top) * kFrame / h);
    }
    // Stretching the axes separately loses the proportions, so they are kept here: 50 wide and 100
    // high gives 200.
    const int32_t aspect = static_cast<int32_t>(h) * 100 / w;
    _udPrepData.aspect = static_cast<int16_t>(aspect > 32767 ? 32767 : aspect);
  }
  // Small characters get a coarser tolerance, since scaling magnifies their jitter: w = 48 gives
  // 6, w = 20 is capped at 7 and w = 100 raised to 4.
  _cMinWLength = Clamp(288 / w, 4, 7);
  _cMinHLength = Clamp(288 / h, 4, 7);
}

// Takes an inclusive end index. Success leaves at least two entries, start and end, even for a
// one-point stroke; PREP_GetSegmentationResult depends on that when it reads _nTurn[1].
int PREP_CheckXYTurn(const KPOINT *points, int start, int end) {
  _nTurnCount = 0;
  AppendTurn(start, kTurnStart);
  if (end - start <= 1) return AppendTurn(end, kTurnStart) ? 1 : 0;
  bool xUp = points[start].x < points[start + 1].x;
  bool yUp = points[start].y < points[start + 1].y;
  for (int i = start + 1; i < end; i++) {
    const KPOINT &p = points[i], &q = points[i + 1];
    if (p.x == q.x && p.y == q.y) continue;
    if (xUp ? q.x < p.x : q.x > p.x) {
      const int last = _nTurnCount - 1;
      // Two x reversals no more than 4 apart with no y turn between them cancel out: the earlier
      // one is removed and this one not added. The direction flips either way.
      if (_cTurnType[last] == kTurnY || abs(points[_nTurn[last]].x - p.x) > 4) {
        // A full array fails as well, because the end still needs a slot.
        if (!AppendTurn(i, kTurnX) || _nTurnCount >= kPrepPoints) return 0;
      } else if (_cTurnType[last] == kTurnX) {
        _nTurnCount--;
      }
      xUp = !xUp;
    }
    if (yUp ? q.y < p.y : q.y > p.y) {
      const int last = _nTurnCount - 1;
      if (_cTurnType[last] == kTurnX || abs(points[_nTurn[last]].y - p.y) > 4) {
        if (!AppendTurn(i, kTurnY) || _nTurnCount >= kPrepPoints) return 0;
      } else if (_cTurnType[last] == kTurnY) {
        _nTurnCount--;
      }
      yUp = !yUp;
    }
  }
  // A last turn close to the end is the end itself; the start always stays.
  if (_nTurnCount > 1 && Within(points[_nTurn[_nTurnCount - 1]], points[end])) _nTurnCount--;
  return AppendTurn(end, kTurnStart) ? 1 : 0;
}

// Turns the reversals of one stroke into kept points. lastInk is the last point kept and (vx, vy)
// the piece leading from it to the turn in hand, so dropping a turn means stretching that piece to
// the next one.
int PREP_GetSegmentationResult(const KPOINT *points, int stroke) {
  const int startIndex = _udPrepData.strokeStart[stroke];
  if (startIndex >= kPrepPoints) return 0;
  _udPrepData.nPoint = static_cast<uint8_t>(startIndex);
  const int count = _nTurnCount;
  if (!AppendKept(points, _nTurn[0])) return 0;
  int lastInk = _nTurn[0];
  int vx = points[_nTurn[1]].x - points[lastInk].x;
  int vy = points[_nTurn[1]].y - points[lastInk].y;
  bool bulgeAdded = false;
  for (int j = 1; j < count; j++) {
    const int at = _nTurn[j];
    const bool last = j == count - 1;
    const int next = last ? at : _nTurn[j + 1];
    if (!last) {
      const int nx = points[next].x - points[at].x, ny = points[next].y - points[at].y;
      if (Merges(vx, vy, nx, ny)) {
        vx = points[next].x - points[lastInk].x;
        vy = points[next].y - points[lastInk].y;
        bulgeAdded = false;
        continue;
      }
    }
    if (Within(points[at], points[lastInk])) {
      vx = points[next].x - points[lastInk].x;
      vy = points[next].y - points[lastInk].y;
      bulgeAdded = false;
      continue;
    }
    // Before a turn is kept, a long enough piece is checked for a bulge. The flag allows one bulge
    // before the same turn, so stepping j back cannot loop forever.
    if (!bulgeAdded && at - lastInk > 2) {
      const int bulge = PREP_GetMiddlePoint(points, lastInk, at);
      if (bulge != 0 && !Within(points[bulge], points[lastInk])) {
        if (!AppendKept(points, bulge)) return 0;
        lastInk = bulge;
        vx = points[at].x - points[lastInk].x;
        vy = points[at].y - points[lastInk].y;
        bulgeAdded = true;
        j--;  // the same turn again, from the bulge
        continue;
      }
    }
    if (!AppendKept(points, at)) return 0;
    lastInk = at;
    vx = points[next].x - points[at].x;
    vy = points[next].y - points[at].y;
    bulgeAdded = false;
  }
  const int end = _nTurn[count - 1];
  // A stroke gets at least two points, even if its end lies close to its start.
  if (_udPrepData.nPoint == startIndex + 1) {
    if (!AppendKept(points, end)) return 0;
  } else if (lastInk != end) {
    // The end was dropped as too close to the last kept point, so it takes that point's place and
    // the stroke still finishes where the pen lifted.
    _udPrepData.nPoint--;
    AppendKept(points, end);
  }
  _udPrepData.strokeStart[stroke + 1] = static_cast<int8_t>(_udPrepData.nPoint);
  return 1;
}

int PREP_Preprocessing(const VRKRC *rc, INKC *inkc) {
  ClearTurns();
  // Must precede the scaling, which stores the aspect in this structure.
  memset(&_udPrepData, 0, sizeof(_udPrepData));
  if (!ValidInk(inkc)) return 0;
  PREP_NormalizeCharacter(rc, inkc);
  _udPrepData.nStroke = static_cast<uint8_t>(inkc->nStroke);
  _udPrepData.strokeStart[0] = 0;
  _pudNormal = inkc;
  for (int k = 0; k < inkc->nStroke; k++) {
    // strokeStart marks the point after a stroke, hence the minus one. On failure the points of
    // earlier strokes stay in _udPrepData, so callers must heed the result.
    if (!PREP_CheckXYTurn(inkc->points, inkc->strokeStart[k], inkc->strokeStart[k + 1] - 1) ||
        !PREP_GetSegmentationResult(inkc->points, k)) {
      ClearTurns();
      return 0;
    }
  }
  _udPrepData.nPoint = static_cast<uint8_t>(_udPrepData.strokeStart[inkc->nStroke]);
  PREP_RemoveHook(&_udPrepData);
  ClearTurns();
  return 1;
}

}  // namespace hwr
