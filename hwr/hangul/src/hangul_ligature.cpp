// Ligatures between a consonant and the vowel written in one stroke: the cut
// points of a hypothesis are refined along the resampled stroke, and a
// corrected point record is built in which each jamo owns whole strokes.
#include <stdlib.h>
#include <string.h>

#include "hwr/hangul_jamo.h"
#include "hwr/hangul_prep.h"

namespace hwr {

namespace {

const PREPDATA &S = _udSampling;
int X(int i) {
  return S.points[i].x;
}
int Y(int i) {
  return S.points[i].y;
}
int T(int i) {
  return i >= 0 && i < S.nPoint ? S.segType[i] : 0;
}
int First(int k) {
  return S.strokeStart[k];
}
int Last(int k) {
  return S.strokeStart[k + 1] - 1;
}

// Consecutive points from i on, within the stroke ending at `last`, whose
// segment has type t.
int RunOf(int i, int t, int last) {
  int n = 0;
  while (i + n <= last && T(i + n) == t) n++;
  return n;
}

// The point walking back from `from` to `stop` (not past it) that lies
// closest to the level y, taking the first one above it when it is the
// closest so far or within 3 of the closest.
int LevelPoint(int from, int stop, int level) {
  int closest = -1, best = 0;
  for (int i = from; i >= stop; i--) {
    const int d = abs(Y(i) - level);
    if (closest < 0 || d < best) {
      closest = i;
      best = d;
    }
    if (Y(i) < level) return d <= best + 3 ? i : closest;
  }
  return closest;
}

void CutInitial(JUNGCAND *h, int code) {
  int v = h->firstPoint;
  const int s0 = h->firstStroke, f0 = First(s0);
  switch (code) {
    case 384:
    case 416:
    case 448:
    case 480:
    case 576: {  // ㅗ ㅘ ㅙ ㅚ ㅛ
      const int n = RunOf(v, 2, Last(s0));
      if (T(v) == 2 && n > 3) h->firstPoint = static_cast<int8_t>(v + n - 3);
      break;
    }
    case 192:
    case 224:
    case 320:
    case 352: {  // ㅓ ㅔ ㅕ ㅖ
      h->lastChoPoint = static_cast<int8_t>(v);
      if (T(v - 1) == 1 || v + 1 > Last(s0) || v - 1 < f0) break;
      const int n = RunOf(v, 1, Last(s0));
      if (n >= 4 && abs(X(v) - X(v + 1)) < 2 * abs(Y(v) - Y(v + 1))) {
        h->firstPoint = static_cast<int8_t>(v + n - 3);
      }
      const int dx = X(v) - X(v - 1), dy = Y(v) - Y(v - 1);
      if (T(v - 1) == 0 && dy < 0 && 2 * abs(dx) <= abs(dy)) {
        int w = v - 2;
        while (w >= f0 && T(w) == 0) w--;
        if (w >= f0 && w + 2 <= Last(s0)) {
          const int ex = X(w + 2) - X(w + 1), ey = Y(w + 2) - Y(w + 1);
          if (ey < 0 && 2 * abs(ex) <= abs(ey) && T(w) == 2 && X(w) <= X(h->firstPoint)) {
            h->lastChoPoint = static_cast<int8_t>(w + 1);
          }
        }
      }
      break;
    }
    case 608:
    case 640:
    case 672:
    case 704:
    case 736:
    case 832:
    case 864: {  // ㅜ-like, ㅡ ㅢ
      if (v - 1 < f0) break;
      int c = v - 1;
      int typed1 = c;
      while (typed1 >= f0 && T(typed1) != 1) typed1--;
      if (Y(v - 1) < Y(v) && X(v - 1) - X(v) <= Y(v) - Y(v - 1) && T(v - 1) != 1 &&
          (typed1 < f0 || c - typed1 > 3)) {
        c = v - 3;
      }
      for (int j = c; j >= f0; j--) {
        if (T(j) == 1) {
          h->lastChoPoint =
              static_cast<int8_t>(T(j + 1) == 0 ? (j + 3 < v - 1 ? j + 3 : v - 1) : j + 2);
          break;
        }
        if (T(j) != 0 && (Y(j + 1) <= Y(j) || X(j) - X(j + 1) <= Y(j + 1) - Y(j))) {
          h->lastChoPoint = static_cast<int8_t>(j + 1);
          break;
        }
      }
      break;
    }
    default: {  // ㅏ ㅐ ㅑ ㅒ ㅣ
      for (int j = v - 1; j >= f0; j--) {
        if (T(j) == 2) {
          if (v >= j + 3) h->lastChoPoint = static_cast<int8_t>(j + 3);
          break;
        }
        if (T(j) != 0 && (Y(j) <= Y(j + 1) || abs(X(j + 1) - X(j)) > abs(Y(j + 1) - Y(j)))) {
          h->lastChoPoint = static_cast<int8_t>(j + 1);
          break;
        }
      }
      break;
    }
  }
}

void CutFinal(JUNGCAND *h, int code) {
  const int e = h->lastPoint, s1 = h->lastStroke, l1 = Last(s1);
  const bool lastStroke = s1 == S.nStroke - 1;
  const int lastPoint = S.nPoint - 1;
  auto level = [&]() {
    int lv = Y(lastPoint);
    if (lastPoint - 1 > e && Y(lastPoint - 1) < lv) lv = Y(lastPoint - 1);
    return lv;
  };
  switch (code) {
    case 64:
    case 128:
    case 416: {  // ㅏ ㅑ ㅘ
      if (e >= l1 || T(e) == 1 || Y(e + 1) <= Y(e)) break;
      int j = e;
      while (j < l1 && T(j) != 1 && Y(j + 1) > Y(j) &&
             3 * abs(X(j) - X(j + 1) + 1) > abs(Y(j) - Y(j + 1) + 1)) {
        j++;
      }
      if (j == e) break;
      int start = j;
      if (j == l1 && j - e > 2) start = j - 2;
      if (lastStroke) {
        int t = lastPoint;
        while (t > start && T(t - 1) == 1) t--;
        if (t < lastPoint && RunOf(t, 1, lastPoint - 1) > 0) {
          start = start - 1 > e ? start - 1 : e;
        } else if (Y(lastPoint) < Y(start)) {
          const int p = LevelPoint(start - 1, First(s1), level());
          if (p > e) start = p;
        }
      }
      h->firstJongPoint = static_cast<int8_t>(start);
      break;
    }
    case 384:
    case 576:
    case 832: {  // ㅗ ㅛ ㅡ
      if (e >= l1 || T(e) == 1 || Y(e + 1) <= Y(e)) break;
      int j = e;
      while (j + 1 < l1 && abs(X(j) - X(j + 1) + 1) > abs(Y(j) - Y(j + 1) + 1) &&
             Y(j + 2) > Y(j + 1) && T(j + 1) != 1) {
        j++;
      }
      h->firstJongPoint = static_cast<int8_t>(j);
      break;
    }
    default: {
      if (lastStroke && Y(lastPoint) < Y(e) && !(Y(e) < 58 && e + 1 <= l1 && Y(e + 1) < Y(e))) {
        const int p = LevelPoint(e - 1, First(s1), level());
        if (p >= First(s1)) {
          h->firstJongPoint = static_cast<int8_t>(p);
          h->lastPoint = static_cast<int8_t>(p);
        }
        break;
      }
      int f = e;
      while (f + 1 < l1 - 2 && T(f) != 1 && Y(f + 1) > Y(f) &&
             abs(Y(f + 1) - Y(f)) < abs(X(f + 1) - X(f))) {
        f++;
      }
      h->firstJongPoint = static_cast<int8_t>(f);
      int b = e - 1;
      while (b > First(s1) && T(b) != 1 && Y(b + 1) > Y(b) &&
             abs(Y(b + 1) - Y(b)) < abs(X(b + 1) - X(b))) {
        b--;
      }
      if (b >= First(s1) && b < e - 1 && T(b) == 2) h->lastPoint = static_cast<int8_t>(b + 1);
      break;
    }
  }
}

}  // namespace

void LIGAT_RemoveLigarture(JUNGCAND *h) {
  const int code = h->code & 0x3E0;
  if (h->firstPoint == h->lastChoPoint && h->firstPoint > First(h->firstStroke)) {
    CutInitial(h, code);
  }
  if (h->lastPoint == h->firstJongPoint && h->lastPoint < Last(h->lastStroke)) CutFinal(h, code);
}

namespace {

// Writes kept points and cut points into the corrected record, bounded by
// its 100 points and 21 strokes.
struct Writer {
  PREPDATA *out;
  bool ok = true;
  void Open() {
    if (out->nStroke >= kMaxInkCStrokes - 1) {
      ok = false;
      return;
    }
    out->strokeStart[out->nStroke] = static_cast<int8_t>(out->nPoint);
  }
  void Close() {
    out->nStroke++;
    out->strokeStart[out->nStroke] = static_cast<int8_t>(out->nPoint);
  }
  void Point(KPOINTB p, int16_t ink) {
    if (out->nPoint >= kPrepPoints) {
      ok = false;
      return;
    }
    out->points[out->nPoint] = p;
    out->inkIndex[out->nPoint] = ink;
    out->nPoint++;
  }
  int Count() const { return out->nPoint - out->strokeStart[out->nStroke]; }
  bool Near(KPOINTB p) const {
    if (Count() == 0) return false;
    const KPOINTB &l = out->points[out->nPoint - 1];
    return abs(l.x - p.x) <= 3 && abs(l.y - p.y) <= 3;
  }
};

}  // namespace

int MAIN_RetouchPreprocessedData(JUNGCAND *h, const PREPDATA *prepdata, const PREPDATA *sampled,
                                 PREPDATA *out) {
  memset(out, 0, sizeof(*out));
  const int s0 = h->firstStroke, s1 = h->lastStroke;
  if (s0 < 0 || s1 < s0 || s1 >= prepdata->nStroke) return 0;
  // A cut ends one jamo at point `end` and opens the next at point `open`
  // (resampled points); either may lie outside the cut stroke.
  struct Cut {
    int stroke, end, open;
    bool initial;
  } cuts[2];
  int nCuts = 0;
  if (h->firstPoint > sampled->strokeStart[s0]) {
    cuts[nCuts++] = {s0, h->lastChoPoint, h->firstPoint, true};
  }
  if (h->lastPoint < sampled->strokeStart[s1 + 1] - 1) {
    cuts[nCuts++] = {s1, h->lastPoint, h->firstJongPoint, false};
  }
  Writer w{out};
  int choStrokes = -1, jongFirst = -1;
  for (int k = 0; k < prepdata->nStroke && w.ok; k++) {
    if (k == s0 && (nCuts == 0 || !cuts[0].initial)) choStrokes = out->nStroke;
    const int first = sampled->strokeStart[k], last = sampled->strokeStart[k + 1] - 1;
    w.Open();
    int skipUpTo = -1;  // kept points up to this ink index fall between two jamo
    bool justOpened = false, dropRest = false;
    int c = 0;
    while (c < nCuts && cuts[c].stroke != k) c++;
    // A jamo that ends before this stroke: the stroke opens at the next one.
    if (c < nCuts && cuts[c].end < first) {
      if (cuts[c].initial) choStrokes = out->nStroke;
      w.Point(sampled->points[cuts[c].open], sampled->inkIndex[cuts[c].open]);
      skipUpTo = sampled->inkIndex[cuts[c].open];
      justOpened = true;
      c++;
      while (c < nCuts && cuts[c].stroke != k) c++;
    }
    for (int i = prepdata->strokeStart[k]; i < prepdata->strokeStart[k + 1] && w.ok && !dropRest;
         i++) {
      const int ink = prepdata->inkIndex[i];
      if (c < nCuts && cuts[c].stroke == k && ink >= sampled->inkIndex[cuts[c].end]) {
        const Cut &cut = cuts[c++];
        const KPOINTB endPoint = sampled->points[cut.end];
        if (w.Near(endPoint)) out->nPoint--;
        w.Point(endPoint, sampled->inkIndex[cut.end]);
        w.Close();
        if (cut.initial) {
          choStrokes = out->nStroke;
        } else {
          jongFirst = out->nStroke;
        }
        if (cut.open > last) {  // the next jamo begins with the next stroke
          dropRest = true;
          w.Open();
          break;
        }
        w.Open();
        w.Point(sampled->points[cut.open], sampled->inkIndex[cut.open]);
        skipUpTo = sampled->inkIndex[cut.open];
        justOpened = true;
        while (c < nCuts && cuts[c].stroke != k) c++;
      }
      if (ink <= skipUpTo) continue;
      if (justOpened && w.Near(prepdata->points[i])) {
        justOpened = false;
        continue;
      }
      justOpened = false;
      w.Point(prepdata->points[i], prepdata->inkIndex[i]);
    }
    if (!w.ok) break;
    if (w.Count() > 0) w.Close();
    if (k == s1 && jongFirst < 0) jongFirst = out->nStroke;
  }
  if (!w.ok || choStrokes < 0) return 0;
  h->choStrokes = static_cast<uint8_t>(choStrokes);
  h->jongFirstStroke = static_cast<uint8_t>(jongFirst < 0 ? out->nStroke : jongFirst);
  return 1;
}

}  // namespace hwr
