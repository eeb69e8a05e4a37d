// Elastic distance of one jamo stroke against one model stroke: near points
// are merged into groups with directions and turns, a band of local costs
// mixes position with angle, and the accumulated cost admits steps of up to
// three points on either side.
#include <stdlib.h>
#include <string.h>

#include "hwr/alloc.h"
#include "hwr/hangul_match.h"

namespace hwr {

// Scores how far an input stroke lies from a model stroke, 0 being a perfect match and 600 the
// ceiling. MATCH_Elastic_Ang_P05 merges near points on both sides, derives group directions and
// turns, fills the local costs from them, and then accumulates the cheapest path from the first
// pair of points to the last. All intermediate results live in a MatchWork that the caller
// allocates, may reuse between calls and frees.
const int16_t _nAngPenalty[13] = {0, 1, 2, 3, 4, 5, 7, 9, 11, 14, 17, 20, 23};
// Both penalty tables are indexed by a folded angle difference in steps of 15 degrees, so 0 to 180
// uses entries 0 to 12.
const int16_t _nCurvePenalty[13] = {0, 0, 4, 8, 16, 32, 48, 64, 80, 96, 112, 128, 144};

namespace {

constexpr int kSide = kJasoPoints;
constexpr int kCap = 600;

// The points of one side after merging: groups, their directions and turns.
struct Merged {
  int count;              // groups
  KPOINTB points[kSide];  // group means
  uint8_t group[kSide];   // group of every unmerged point
  int16_t dir[kSide];
  int16_t turn[kSide];
};

}  // namespace

struct MatchWork {
  Merged model, input;
  int16_t local[kSide][kSide];
  int16_t acc[kSide][kSide];
};

MatchWork *MATCH_NewWork() {
  void *p = vrkAlloc(sizeof(MatchWork));
  if (p != nullptr) memset(p, 0, sizeof(MatchWork));
  return static_cast<MatchWork *>(p);
}

void MATCH_FreeWork(MatchWork *work) {
  vrkFree(work);
}

// Approximates the direction in whole degrees, 0 to 359, without trigonometry. Each octant spans
// 360 units, within which the ratio of the shorter to the longer side is taken as linear, and the
// division by 8 yields degrees. A step of (2, 1) gives 180 / 8 = 22. Coincident points give 0.
int HMATCH_FowlerAngle(int x1, int y1, int x2, int y2) {
  constexpr int S = 360;
  const int dx = x2 - x1, dy = y2 - y1, ax = abs(dx), ay = abs(dy);
  const bool steep = ax < ay, left = dx < 0, up = dy < 0;
  int v;
  if (!steep) {
    const int r = ax == 0 ? 0 : S * ay / ax;
    v = !left ? (!up ? r : 8 * S - r) : (!up ? 4 * S - r : 4 * S + r);
  } else {
    const int r = S * ax / ay;
    v = !left ? (!up ? 2 * S - r : 6 * S + r) : (!up ? 2 * S + r : 6 * S - r);
  }
  v /= 8;
  // A tiny negative dy can truncate r to 0 and yield 360, which must stay below a full circle.
  return v == S ? S - 1 : v;
}

// Finds the integer square root, rounded down, one binary digit at a time: 10 gives 3, and 0 gives
// 0.
int MATCH_Sqrt(uint32_t v) {
  uint32_t r = 0, bit = 1u << 30;
  while (bit > v) bit >>= 2;
  while (bit != 0) {
    if (v >= r + bit) {
      v -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
    bit >>= 2;
  }
  return static_cast<int>(r);
}

namespace {

// Reduces an angle difference to 0 to 180, so 350 becomes 10. This keeps the penalty indexes
// within their 13 entries.
int Fold(int t) {
  t = abs(t) % 360;
  return t > 180 ? 360 - t : t;
}

int CityBlock(const KPOINTB &a, const KPOINTB &b) {
  return abs(a.x - b.x) + abs(a.y - b.y);
}

// Groups consecutive points while the next step is short against the
// stroke's length; the last point always stands alone.
void MergeNearPoints(const KPOINTB *p, int n, Merged *out) {
  int total = 0;
  for (int i = 0; i + 1 < n; i++) total += CityBlock(p[i], p[i + 1]);
  out->count = 0;
  int sx = 0, sy = 0, members = 0;
  for (int i = 0; i + 1 < n; i++) {
    sx += p[i].x;
    sy += p[i].y;
    members++;
    out->group[i] = static_cast<uint8_t>(out->count);
    // A group closes when the next step is at least 1 / (4 * n) of the whole length: with 10
    // points and length 200, a step of 5. The first test closes the open group before the last
    // point. If all points coincide, total is 0 and each point forms its own group.
    if (i + 1 == n - 1 || CityBlock(p[i], p[i + 1]) * 4 * n >= total) {
      out->points[out->count++] = {static_cast<uint8_t>(sx / members),
                                   static_cast<uint8_t>(sy / members)};
      sx = sy = members = 0;
    }
  }
  out->group[n - 1] = static_cast<uint8_t>(out->count);
  out->points[out->count++] = p[n - 1];
}

void CalcCurvature(Merged *m) {
  const int g = m->count;
  for (int k = 0; k + 1 < g; k++) {
    m->dir[k] = static_cast<int16_t>(
        HMATCH_FowlerAngle(m->points[k].x, m->points[k].y, m->points[k + 1].x, m->points[k + 1].y));
  }
  // The last group has no successor and takes over the previous direction; a single group gets 0.
  m->dir[g - 1] = g > 1 ? m->dir[g - 2] : 0;
  m->turn[0] = 0;
  m->turn[g - 1] = 0;
  for (int k = 1; k + 1 < g; k++) {
    // Wraps the turn into -179 to 180: from direction 350 to 10 it is 20, not -340.
    int t = m->dir[k] - m->dir[k - 1];
    while (t > 180) t -= 360;
    while (t <= -180) t += 360;
    m->turn[k] = static_cast<int16_t>(t == -180 ? 180 : t);
  }
}

int Local(const MatchWork *w, const KPOINTB *model, const KPOINTB *input, int i, int j) {
  const int gm = w->model.group[i], gi = w->input.group[j];
  int cost = abs(model[i].x - input[j].x) + 9 * abs(model[i].y - input[j].y) / 10;
  const int angle = Fold(w->model.dir[gm] - w->input.dir[gi]) / 15;
  // End groups have no real turn, so they pay the full direction penalty alone. Inner groups pay
  // for the turn plus half the direction penalty.
  const bool end = gm == 0 || gm == w->model.count - 1 || gi == 0 || gi == w->input.count - 1;
  if (end) {
    cost += _nAngPenalty[angle];
  } else {
    cost +=
        _nCurvePenalty[Fold(w->model.turn[gm] - w->input.turn[gi]) / 15] + _nAngPenalty[angle] / 2;
  }
  return cost;
}

}  // namespace

int MATCH_Elastic_Ang_P05(MatchWork *w, const KPOINTB *model, int n, const KPOINTB *input, int m,
                          int kind) {
  if (n < 1 || m < 1 || n > kSide || m > kSide) return kCap;
  MergeNearPoints(model, n, &w->model);
  MergeNearPoints(input, m, &w->input);
  CalcCurvature(&w->model);
  CalcCurvature(&w->input);
  for (int i = 0; i < n; i++) {
    // The workspace is reused, so costs of an earlier pair must be cleared before the band is
    // filled.
    memset(w->local[i], 0, m * sizeof(int16_t));
    int lo = i / 3, hi = m - 1 - (n - i - 1) / 3;
    if (3 * (i - n) + m > lo) lo = 3 * (i - n) + m;
    if (3 * i + 2 < hi) hi = 3 * i + 2;
    for (int j = lo < 0 ? 0 : lo; j <= hi && j < m; j++) {
      w->local[i][j] = static_cast<int16_t>(Local(w, model, input, i, j));
    }
  }
  if (kind == kJasoInitial || kind == kJasoFinal) {
    // Consonants weigh their first and last point pairs twice as heavily as vowels do.
    w->local[0][0] = static_cast<int16_t>(2 * w->local[0][0]);
    w->local[n - 1][m - 1] = static_cast<int16_t>(2 * w->local[n - 1][m - 1]);
  }
  // rowLo and rowHi bound the cells that steps of at most three to one can reach from the start
  // and still leave for the end. With n and m both 10, row 3 allows j from 1 to 7.
  auto rowLo = [&](int i) {
    if (i == 0) return 0;
    const int a = (i + 2) / 3, b = m - 3 * n + 2 + 3 * i;
    return a > b ? a : b;
  };
  auto rowHi = [&](int i) {
    if (i == 0) return 0;
    const int a = m - 1 - (n - i + 1) / 3, b = 3 * i;
    return a < b ? a : b;
  };
  auto L = [&](int i, int j) { return static_cast<int>(w->local[i][j]); };
  for (int i = 0; i < n; i++) {
    // Unreached cells keep the cap, so lengths too unequal to align, such as 10 against 3, return
    // 600.
    for (int j = 0; j < m; j++) w->acc[i][j] = kCap;
  }
  w->acc[0][0] = static_cast<int16_t>(2 * L(0, 0) > kCap ? kCap : 2 * L(0, 0));
  for (int i = 1; i < n; i++) {
    const int lo = rowLo(i), hi = rowHi(i);
    for (int j = lo < 0 ? 0 : lo; j <= hi && j < m; j++) {
      int best = kCap;
      auto from = [&](int a, int b, int way) {
        const int pi = i - a, pj = j - b;
        if (pi < 0 || pj < 0 || pj < rowLo(pi) || pj > rowHi(pi)) return;
        const int v = w->acc[pi][pj] + way;
        if (v < best) best = v;
      };
      // The weights of a step add up to the points it advances on both sides, here 2. Every full
      // path thus weighs n + m in total, which keeps paths of different shapes comparable.
      from(1, 1, 2 * L(i, j));
      if (i >= 2) {
        from(2, 1,
             2 * L(i - 1, j) + L(i, j) < L(i - 1, j - 1) + 2 * L(i, j)
                 ? 2 * L(i - 1, j) + L(i, j)
                 : L(i - 1, j - 1) + 2 * L(i, j));
      }
      if (i >= 3) {
        // The three candidates differ in where the diagonal move falls, first, second or last; the
        // cell it enters has weight 2.
        int way = 2 * L(i - 2, j) + L(i - 1, j) + L(i, j);
        const int b = L(i - 2, j - 1) + 2 * L(i - 1, j) + L(i, j);
        const int c = L(i - 2, j - 1) + L(i - 1, j - 1) + 2 * L(i, j);
        if (b < way) way = b;
        if (c < way) way = c;
        from(3, 1, way);
      }
      if (j >= 2) {
        from(1, 2,
             2 * L(i, j - 1) + L(i, j) < L(i - 1, j - 1) + 2 * L(i, j)
                 ? 2 * L(i, j - 1) + L(i, j)
                 : L(i - 1, j - 1) + 2 * L(i, j));
      }
      if (j >= 3) {
        int way = 2 * L(i, j - 2) + L(i, j - 1) + L(i, j);
        const int b = L(i - 1, j - 2) + 2 * L(i, j - 1) + L(i, j);
        const int c = L(i - 1, j - 2) + L(i - 1, j - 1) + 2 * L(i, j);
        if (b < way) way = b;
        if (c < way) way = c;
        from(1, 3, way);
      }
      w->acc[i][j] = static_cast<int16_t>(best > kCap ? kCap : best);
    }
  }
  return w->acc[n - 1][m - 1];
}

}  // namespace hwr
