// The rules of the mixed Hangul/Latin confirmation, each reading the ink of
// a one- or two-stroke character and answering the code it looks like.
#include <stdlib.h>

#include "hwr/geometry.h"
#include "hwr/hangul_mix.h"

namespace hwr {

namespace {

// Tells a Hangul syllable from the Latin letter it resembles by walking the stroke points for
// landmarks, mainly places where x or y reverses, and measuring what lies between them by a slope,
// sums of side offsets or a corner angle. A rule answers a Hangul code, a letter, or 0, which
// Apply turns back into the current top. The rules keep no state between calls. The caller picks
// them by stroke count: those that read a second stroke need nStroke 2, which MixedPairwise tests
// first.
int StrokeEnd(const INKC *inkc, int k) {
  return inkc->strokeStart[k + 1];
}

// Sums of the horizontal offsets of points [from, to] right of and left of
// the line through a and b.
void SidesOfLine(const INKC *inkc, int from, int to, const KPOINT &a, const KPOINT &b,
                 int32_t *right, int32_t *left) {
  *right = *left = 0;
  const int s = get_10slope_in_2points(a, b);
  for (int i = from; i <= to; i++) {
    const int d = get_xdiff_from_line(s, inkc->points[i], a);
    // Both sums are kept positive, so callers can compare them directly; a point on the line adds
    // to neither.
    if (d > 0) *right += d;
    if (d < 0) *left -= d;
  }
}

uint16_t Fold(uint16_t c) {
  return c >= 'A' && c <= 'Z' ? static_cast<uint16_t>(c + 32) : c;
}

}  // namespace

int get_10slope_in_2points(const KPOINT &p, const KPOINT &q) {
  if (q.x == p.x) return 32767;
  return 10 * (q.y - p.y) / (q.x - p.x);
}

int get_xdiff_from_line(int slope, const KPOINT &p, const KPOINT &l) {
  if (slope == 0) return l.y;
  // Positive means right of the line. With slope 6 through (0,0), the point (12,6) gives 12 - 60 /
  // 6 = 2.
  return p.x - (l.x + 10 * (p.y - l.y) / slope);
}

int is_include_code(const RCRESULT *result, uint16_t code) {
  for (int i = 0; i < result->count && i < kMaxCands; i++) {
    if (result->cand[i].code == code) return 1;
  }
  return 0;
}

int is_include_confuse(const RCRESULT *result, uint16_t key, uint16_t letter) {
  return is_include_code(result, key) &&
         (is_include_code(result, Fold(letter)) ||
          is_include_code(result, static_cast<uint16_t>(Fold(letter) - 32)));
}

// Four readings collect votes from the candidate list and from the shape around two landmarks: p1,
// the first upward turn in the lower half, and p2, the next downward turn more than half the
// height above it. Without both landmarks the answer is 0, whatever the list voted.
uint16_t confirm_han_ni_eng_nua(const INKC *inkc, const RCRESULT *result) {
  enum { kNi, kU, kN, kA };
  const uint16_t codes[4] = {kKsaNi, 'u', 'n', 'a'};
  int votes[4] = {};
  if (result->count > 1 && result->cand[1].dist - result->cand[0].dist <= 15) {
    votes[kNi] += 5;
    const uint16_t c1 = Fold(result->cand[1].code);
    if (c1 == 'n') votes[kN] += 5;
    if (c1 == 'u') votes[kU] += 5;
    if (c1 == 'a') votes[kA] += 5;
  }
  const KPOINT *p = inkc->points;
  const int n = StrokeEnd(inkc, 0);
  if (n < 2) return 0;
  int top = p[0].y, bottom = p[0].y, minX = p[0].x;
  for (int i = 1; i < n; i++) {
    if (p[i].y < top) top = p[i].y;
    if (p[i].y > bottom) bottom = p[i].y;
    if (p[i].x < minX) minX = p[i].x;
  }
  const int H = bottom - top;
  int p1 = -1, p2 = -1;
  for (int i = 0; i + 1 < n && p1 < 0; i++) {
    if (p[i + 1].y < p[i].y && p[i].y - top > H / 2) p1 = i;
  }
  for (int i = p1 + 1; p1 >= 0 && i + 1 < n && p2 < 0; i++) {
    if (p[i + 1].y > p[i].y && p[p1].y - p[i].y > H / 2) p2 = i;
  }
  if (p1 < 0 || p2 < 0) return 0;
  const int last = n - 1;
  if (p[p1].x == minX) {
    votes[kN] += 5;
    votes[kNi] += 3;
  }
  if (p[last].y <= p[p1].y) {
    votes[kU] += 5;
    votes[kN] += 3;
    votes[kA] += 5;
  }
  // The pen started nearer to the upper turn than to the left edge, by more than a factor of two.
  if (abs(p[0].x - p[p2].x) < abs(minX - p[p2].x) / 2) votes[kA] += 10;
  int32_t R, L;
  if (p[p1].x != p[p2].x) {
    SidesOfLine(inkc, p1, p2, p[p1], p[p2], &R, &L);
    // One side must hold less than a tenth of the other to count as a one-sided bow: R = 50, L = 3
    // votes for 'u', while L = 5 falls through to the weak vote for 'a'.
    if (L < R / 10) {
      votes[kU] += 10;
      votes[kNi] += 2;
    } else if (R < L / 10) {
      votes[kN] += 10;
    } else {
      votes[kA] += 2;
    }
  }
  if (p[p2].x == p[last].x) {
    if (p[(p2 + last) / 2].x != p[p2].x) {
      votes[kU] += 5;
      votes[kN] += 5;
    }
  } else {
    SidesOfLine(inkc, p2, last, p[p2], p[last], &R, &L);
    const int32_t small = R < L ? R : L, large = R < L ? L : R;
    if (R != L && small > large / 10) {
      votes[kNi] += 5;
    } else {
      votes[kN] += 1;
      votes[kU] += 3;
      votes[kA] += 5;
    }
  }
  // The winner must beat the other three outright. Votes of 8, 0, 20, 5 give 'n'; a tie for first
  // place gives 0.
  for (int c = 0; c < 4; c++) {
    bool most = true;
    for (int o = 0; o < 4; o++) most = most && (o == c || votes[c] > votes[o]);
    if (most) return codes[c];
  }
  return 0;
}

// After the first leftward turn, the first point back at or left of the start's x decides: within
// 4 units of the start's height it is kKsaDi. Otherwise the best-ranked non-Hangul candidate below
// the top is answered, or 0 if there is none.
uint16_t confirm_han_di_eng_a(const INKC *inkc, const RCRESULT *result) {
  const KPOINT *p = inkc->points;
  const int n = StrokeEnd(inkc, 0);
  int i = -1;
  for (int k = 2; k + 1 < n && i < 0; k++) {
    if (p[k + 1].x < p[k].x) i = k;
  }
  for (int k = i + 1; i >= 0 && k < n; k++) {
    if (p[k].x <= p[0].x) {
      if (abs(p[k].y - p[0].y) <= 4) return kKsaDi;
      break;
    }
  }
  for (int k = 1; k < result->count && k < kMaxCands; k++) {
    if (!(result->cand[k].code & 0x8000)) return result->cand[k].code;
  }
  return 0;
}

uint16_t confirm_han_g_eng_e(const INKC *inkc) {
  const KPOINT *p = inkc->points;
  const int n = StrokeEnd(inkc, 0);
  int b = -1, i = -1;
  for (int k = 0; k + 1 < n && b < 0; k++) {
    if (p[k + 1].x < p[k].x) b = k;
  }
  for (int k = b + 1; b >= 0 && k + 1 < n && i < 0; k++) {
    if (p[k + 1].x > p[k].x) i = k;
  }
  // A stroke that does not go left and then right again has no returning part to measure.
  if (b < 0 || i < 0) return kKsaGeu;
  int32_t R, L;
  SidesOfLine(inkc, b, i - 1, p[0], p[b], &R, &L);
  return R < L ? 'e' : kKsaGeu;
}

uint16_t confirm_han_g_eng_z(const INKC *inkc) {
  const KPOINT *p = inkc->points;
  const int n = StrokeEnd(inkc, 0);
  // Searching from the end finds the left corner where the last rightward run begins.
  int i = -1;
  for (int k = n - 1; k >= 1 && i < 0; k--) {
    if (p[k].x < p[k - 1].x) i = k;
  }
  if (i < 0) return kKsaGeu;
  int c = (p[n - 1].x - p[i].x) / 10;
  if (c == 0) c = p[i].x + 2;
  int b = -1, f = -1;
  // The arms of the corner end at the nearest points more than c to its right, which keeps jitter
  // at the corner out of the angle. With the corner at x 10 and the end at x 60, c is 5 and both
  // arms need x above 15.
  for (int k = i - 1; k >= 0 && b < 0; k--) {
    if (p[k].x - p[i].x > c) b = k;
  }
  for (int k = i + 1; k < n && f < 0; k++) {
    if (p[k].x - p[i].x > c) f = k;
  }
  // Without a point on either side there is no corner to measure.
  if (b < 0 || f < 0) return kKsaGeu;
  return newGetThreePtAngle(&p[b], &p[i], &p[f]) <= 9 ? kKsaGeu : 'z';
}

uint16_t confirm_han_oh_eng_Q(const INKC *inkc) {
  const KPOINT *p = inkc->points;
  int Y = p[0].y;
  for (int k = 0; k < StrokeEnd(inkc, 0); k++) {
    if (p[k].y > Y) Y = p[k].y;
  }
  const int s1 = inkc->strokeStart[1], e1 = StrokeEnd(inkc, 1);
  int X = p[s1].x;
  for (int k = s1; k < e1 - 1; k++) {
    if (p[k].x < X) X = p[k].x;
  }
  // A second stroke starting at two thirds of the first stroke's lowest y or below is kKsaO: with
  // Y = 60, a start at 40 qualifies and one at 39 does not.
  return 3 * p[s1].y >= 2 * Y || p[s1].x < X - 2 ? kKsaO : 'Q';
}

uint16_t confirm_eng_x_from_han(const INKC *inkc) {
  const KPOINT *p = inkc->points;
  int a = p[0].x, b = p[0].x;
  for (int k = 0; k < StrokeEnd(inkc, 0); k++) {
    if (p[k].x < a) a = p[k].x;
    if (p[k].x > b) b = p[k].x;
  }
  const int s1 = inkc->strokeStart[1], e1 = StrokeEnd(inkc, 1);
  int e = p[s1].x, f = p[s1].x;
  for (int k = s1; k < e1 - 1; k++) {
    if (p[k].x < e) e = p[k].x;
    if (p[k].x > f) f = p[k].x;
  }
  // Strokes standing apart with unlike widths are no 'x'. Spans 0..20 and 25..60 give 22 < 25 and
  // a width difference of 15, so 0; overlapping spans give 'x'.
  return b + 2 < e && abs((b - a) - (f - e)) > 4 ? 0 : 'x';
}

// Rules that never reach a decision of their own: the top stands.
uint16_t confirm_g_q_8(const INKC *) {
  return 0;
}
uint16_t confirm_y_7_9(const INKC *) {
  return 0;
}
uint16_t confirm_t_5(const INKC *) {
  return 0;
}

}  // namespace hwr
