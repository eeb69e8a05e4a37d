// The ink of a line reduced to its turning points: x and y reversals of
// each stroke, with a bulge point kept where a curve leaves the chord
// between two turns.
#include "hwr/sentence.h"

namespace hwr {

namespace {

constexpr int kMaxTurns = 500;
constexpr int kMinExtent = 4;

// Scratch shared by the two passes: WORD_CheckXYTurn fills it for one stroke and
// WORD_GetSegmentationResult reads it, so they must run back to back on the same points and cannot
// serve two threads at once.
int16_t _nTurnW[kMaxTurns];
uint8_t _cTurnTypeW[kMaxTurns];
int _nTurnCountW;

enum : uint8_t { kStart = 0, kXTurn = 1, kYTurn = 2 };

int Abs(int v) {
  return v < 0 ? -v : v;
}

bool Near(const KPOINT &a, const KPOINT &b) {
  return Abs(a.x - b.x) <= kMinExtent && Abs(a.y - b.y) <= kMinExtent;
}

bool Same(const KPOINT &a, const KPOINT &b) {
  return a.x == b.x && a.y == b.y;
}

void AddTurn(int index, uint8_t type) {
  if (_nTurnCountW >= kMaxTurns) return;
  _nTurnW[_nTurnCountW] = static_cast<int16_t>(index);
  _cTurnTypeW[_nTurnCountW] = type;
  _nTurnCountW++;
}

// A reversal on one axis: a new turn, or the cancelling of a turn of the
// same kind that lies within the minimum extent.
void Reversal(const KPOINT *p, int i, uint8_t type) {
  const int last = _nTurnW[_nTurnCountW - 1];
  const uint8_t lastType = _cTurnTypeW[_nTurnCountW - 1];
  const uint8_t other = type == kXTurn ? kYTurn : kXTurn;
  const int d = type == kXTurn ? Abs(p[last].x - p[i].x) : Abs(p[last].y - p[i].y);
  // A turn on the other axis is accepted at any distance. With the last x turn at x = 50, a
  // reversal at x = 47 gives d = 3 and removes that turn, so a small wobble leaves no trace. The
  // start entry matches neither type and is never removed.
  if (lastType == other || d > kMinExtent) {
    // One slot stays free for the stroke's end point.
    if (_nTurnCountW < kMaxTurns - 1) AddTurn(i, type);
  } else if (lastType == type && _nTurnCountW > 1) {
    _nTurnCountW--;
  }
}

bool Append(VRKINK *out, const KPOINT &p) {
  if (out->nPoint >= kMaxInkPoints) return false;
  out->points[out->nPoint++] = p;
  return true;
}

}  // namespace

int PREP_GetMiddlePoint(const KPOINT *points, int a, int b) {
  const int64_t cx = points[b].x - points[a].x, cy = points[b].y - points[a].y;
  int64_t best = -1;
  int at = 0;
  for (int i = a + 1; i < b; i++) {
    int64_t cross = cx * (points[i].y - points[a].y) - cy * (points[i].x - points[a].x);
    if (cross < 0) cross = -cross;
    if (cross > best) {
      best = cross;
      at = i;
    }
  }
  if (at == 0) return 0;
  // The cross product is the distance from the chord times its length, so this asks for a bulge of
  // at least 17% of the chord. For a chord of (100, 0) a point 17 off gives 1700 * 100 = 17 *
  // 10000 and just passes. 0 means no bulge.
  return best * 100 >= 17 * (cx * cx + cy * cy) ? at : 0;
}

int WORD_CheckXYTurn(const KPOINT *p, int first, int last) {
  _nTurnCountW = 0;
  AddTurn(first, kStart);
  if (last - first + 1 <= 2) {
    AddTurn(last, kXTurn);
    return _nTurnCountW;
  }
  bool xUp = p[first].x < p[first + 1].x;
  bool yUp = p[first].y < p[first + 1].y;
  for (int i = first + 1; i < last; i++) {
    if (Same(p[i], p[i + 1])) continue;
    if (xUp ? p[i + 1].x < p[i].x : p[i + 1].x > p[i].x) {
      Reversal(p, i, kXTurn);
      xUp = !xUp;
    }
    if (yUp ? p[i + 1].y < p[i].y : p[i + 1].y > p[i].y) {
      Reversal(p, i, kYTurn);
      yUp = !yUp;
    }
  }
  // The end point replaces a turn that lies almost on it; the start is kept.
  if (_nTurnCountW > 1 && Near(p[_nTurnW[_nTurnCountW - 1]], p[last])) _nTurnCountW--;
  AddTurn(last, kXTurn);
  return _nTurnCountW;
}

int WORD_GetSegmentationResult(const KPOINT *p, int first, int last, VRKINK *out) {
  const int kept0 = out->nPoint;
  if (!Append(out, p[first])) return 0;
  bool bulge = false;
  for (int j = 1; j < _nTurnCountW;) {
    const int prev = _nTurnW[j - 1];
    const int t = _nTurnW[j];
    const KPOINT &lastKept = out->points[out->nPoint - 1];
    if (Near(p[t], lastKept)) {
      j++;
      continue;
    }
    // Coinciding ends make a zero chord, against which any point would pass the 17% test.
    if (!bulge && t - prev >= 3 && !Same(p[t], p[prev])) {
      const int m = PREP_GetMiddlePoint(p, prev, t);
      if (m != 0 && !Near(p[m], p[prev])) {
        if (!Append(out, p[m])) return 0;
        bulge = true;
        // j stays put, so the next pass handles the turn itself; the flag prevents a second bulge
        // search there.
        continue;
      }
    }
    if (!Append(out, p[t])) return 0;
    bulge = false;
    j++;
  }
  // Even a dot yields two points, here the same one twice.
  if (out->nPoint - kept0 == 1) {
    if (!Append(out, p[last])) return 0;
  } else if (!Same(out->points[out->nPoint - 1], p[last])) {
    // The last turn may have been skipped as too near, so the last kept point moves to the true
    // end.
    out->points[out->nPoint - 1] = p[last];
  }
  return 1;
}

void WORD_Preprocessing(const VRKINK *ink, VRKINK *out) {
  const int strokes = ink->nStroke < 0
                          ? 0
                          : (ink->nStroke > kMaxInkStrokes - 1 ? kMaxInkStrokes - 1 : ink->nStroke);
  out->nStroke = static_cast<int16_t>(strokes);
  out->nPoint = 0;
  out->strokeStart[0] = 0;
  for (int k = 0; k < strokes; k++) {
    const int a = ink->strokeStart[k], b = ink->strokeStart[k + 1];
    if (a >= 0 && b > a && b <= ink->nPoint && b <= kMaxInkPoints) {
      WORD_CheckXYTurn(ink->points, a, b - 1);
      WORD_GetSegmentationResult(ink->points, a, b - 1, out);
    }
    // Set for rejected strokes too, which become empty, so stroke numbers match those of the
    // input.
    out->strokeStart[k + 1] = out->nPoint;
  }
}

}  // namespace hwr
