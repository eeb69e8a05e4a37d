// Base-line post-processing: every choice of offset class per character of
// the best path is a hypothesis of base line and body height; the best one
// re-ranks each character's same-shape candidates by size and position.
#include "hwr/alloc.h"
#include "hwr/api_state.h"
#include "hwr/baseline.h"
#include "hwr/klib.h"
#include "hwr/nbest.h"

namespace hwr {

namespace {

// Size of the per-character stack arrays; a longer path is refused before they are filled.
constexpr int kMaxPathChars = 20;
constexpr int kMaxHypotheses = 32767;
constexpr int16_t kShapePenalty = 25;
constexpr int kCloseTotals = 4;

// The line a * x + b * y + k = 0 in ink coordinates. A b of 0 gives no y for an x, so users of the
// line must test for it.
struct Line {
  int32_t a, b, k;
};

// A lower total is better; it adds the score of the line fit to the score of the body heights.
struct Hypothesis {
  int total;
  Line line;
  int bodyH;
};

int Abs(int v) {
  return v < 0 ? -v : v;
}

// A zero body height marks an unused record. This relies on the record block being cleared right
// after it is allocated.
bool Empty(const BASEPOS &r) {
  return r.bodyH == 0;
}

int LineY(const Line &l, int x, int fallback) {
  if (l.b == 0) return fallback;
  return static_cast<int>((-static_cast<int64_t>(l.a) * x - l.k) / l.b);
}

// The least-squares line of base y on x through the chosen points, in
// coordinates scaled to at most 100 units; its score is the deviation plus
// ten times the slope.
int FitLine(const int16_t *xs, const int16_t *ys, int m, Line *line) {
  int left = 32767, top = 32767, right = -32768, bottom = -32768;
  for (int i = 0; i < m; i++) {
    left = xs[i] < left ? xs[i] : left;
    right = xs[i] > right ? xs[i] : right;
    top = ys[i] < top ? ys[i] : top;
    bottom = ys[i] > bottom ? ys[i] : bottom;
  }
  const int w = right - left + 1, v = bottom - top + 1;
  // Up to 200 units each way nothing is scaled. Beyond that the longer side is brought to about
  // 200, which keeps the sums below small.
  const int s = (w <= 200 && v <= 200) ? 100 : (w > v ? w : v) / 2;
  int64_t sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (int i = 0; i < m; i++) {
    const int64_t x = static_cast<int16_t>((xs[i] - left) * 100 / s);
    const int64_t y = static_cast<int16_t>((ys[i] - top) * 100 / s);
    sx += x, sy += y, sxx += x * x, sxy += x * y;
  }
  const int64_t mx = sx / m, my = sy / m;
  // The means are whole numbers. For the points (0, 0) and (100, 10) they are 50 and 5, which
  // gives a = 500, b = -5000 and k = 0, the line y = x / 10.
  const int64_t a = sxy - m * mx * my;
  const int64_t b = m * mx * mx - sxx;
  // Takes the constant back from scaled coordinates to ink coordinates; a and b need no change, as
  // both axes share one scale and origin shift.
  const int64_t k = s * (my * sxx - mx * sxy) / 100 - a * left - b * top;
  *line = Line{static_cast<int32_t>(a), static_cast<int32_t>(b), static_cast<int32_t>(k)};
  int64_t dev = 0;
  if (m == 2) {
    // A line through two points fits them whatever their heights, so half their difference in y
    // stands in for the deviation. In the example above that is 5, and with 1 for the slope the
    // score is 6.
    dev = Abs(ys[0] - ys[1]) / 2;
  } else {
    for (int i = 0; i < m; i++) {
      if (b != 0) {
        const int64_t y = (-a * xs[i] - k) / b;
        dev += y > ys[i] ? y - ys[i] : ys[i] - y;
      }
    }
    dev /= m;
  }
  if (dev > 32767) dev = 32767;
  // No usable slope, as when all points share one x; a fixed 20 takes the place of the slope term.
  if (b == 0) return static_cast<int>(dev) + 20;
  const int64_t slope = 10 * a / b;
  const int64_t score = dev + (slope < 0 ? -slope : slope);
  return static_cast<int>(score > 32767 ? 32767 : score);
}

}  // namespace

// Returns the score, lower being better, and the line as a, b, k in out. The fit divides by m, so
// m must be at least 1.
int ARPOST_FitBaseLine(const int16_t *xs, const int16_t *ys, int m, int32_t out[3]) {
  Line l{0, 1, 0};
  const int score = FitLine(xs, ys, m, &l);
  out[0] = l.a, out[1] = l.b, out[2] = l.k;
  return score;
}

namespace {

// Scores how evenly the body heights agree and returns their mean as the body height. Heights 40
// and 50 have mean 45; each adds 5 * 200 / 50 = 20 to the spread, so the total grows by 2 * 40 / 2
// = 40. With fewer than two heights there is nothing to compare, and a fixed 10 is added.
int SizeScore(const int16_t *heights, int count, int lineScore, int wordHeight, int *bodyH) {
  if (count == 0) {
    *bodyH = wordHeight;
    return lineScore + 10;
  }
  int sum = 0, largest = 0;
  for (int i = 0; i < count; i++) {
    sum += heights[i];
    largest = heights[i] > largest ? heights[i] : largest;
  }
  const int mean = sum / count;
  *bodyH = mean;
  if (count == 1 || largest == 0) return lineScore + 10;
  int spread = 0;
  for (int i = 0; i < count; i++) spread += Abs(heights[i] - mean) * 200 / largest;
  return lineScore + 2 * spread / count;
}

void AddDistance(RCCAND *c, int16_t delta) {
  // Added as int and capped, since repeated penalties on a large distance would wrap the 16-bit
  // field and move the candidate to the front.
  const int d = c->dist + delta;
  c->dist = static_cast<int16_t>(d > 32767 ? 32767 : d);
}

// The one alternative that fits becomes the first candidate.
void Promote(const VRKRC *ctx, RCRESULT *list, uint16_t u) {
  if (list->count <= 0) {
    list->count = 1;
    list->cand[0] = RCCAND{u, 100, 0, 0, 0, 0, 0};
    return;
  }
  const int n = list->count < kMaxCands ? list->count : kMaxCands;
  int at = -1;
  for (int i = 0; i < n && at < 0; i++) {
    if (list->cand[i].code == u) at = i;
  }
  const RCCAND first = list->cand[0];
  if (at >= 0) {
    const uint16_t info = list->cand[at].info;
    for (int i = at; i > 0; i--) list->cand[i] = list->cand[i - 1];
    // The promoted code takes over the leader's distance and box but keeps its own info, so the
    // list stays sorted without another sort.
    list->cand[0] = RCCAND{u, first.dist, info, first.top, first.left, first.right, first.bottom};
    return;
  }
  const int limit = ctx->nCand < kMaxCands ? ctx->nCand : kMaxCands;
  // A code not yet listed is put in front; the list grows by one up to the context's limit, and at
  // the limit the last candidate drops out.
  const int grown = n < limit ? n + 1 : n;
  for (int i = grown - 1; i > 0; i--) list->cand[i] = list->cand[i - 1];
  list->cand[0] =
      RCCAND{u, first.dist, first.info, first.top, first.left, first.right, first.bottom};
  list->count = static_cast<int16_t>(grown);
}

void Rerank(const VRKRC *ctx, RCRESULT *list, const KRECT &box, const Line &line, int bodyH) {
  const uint16_t o = list->cand[0].code;
  // The line is read at the middle of the character's box, so a sloping line gives each character
  // its own base height.
  const int y = LineY(line, (box.left + box.right) / 2, box.bottom);
  uint16_t collected[kMaxCands];
  int classes[kMaxCands];
  int nCollected = 0, nClasses = 0;
  bool flag = false;
  for (uint16_t a = AOFFSET_GetFirstSameShapeCode(ctx, o, list); a != 0 && nCollected < kMaxCands;
       a = AOFFSET_GetNextSameShapeCode(ctx, o, list)) {
    // Result 0 collects the alternative itself, result 1 only its offset class; with other results
    // the alternative has no influence.
    const int r = AOFFSET_GetShiftMethod(ctx, list, o, a, bodyH, y, &box);
    if (r == 0) {
      collected[nCollected++] = a;
    } else if (r == 1) {
      if (nClasses < kMaxCands) classes[nClasses++] = AOFFSET_GetOffsetOfCode(a);
      flag = true;
    }
  }
  // A single fitting alternative settles the character, and the classes gathered on the way are
  // then ignored.
  if (nCollected == 1) {
    Promote(ctx, list, collected[0]);
    return;
  }
  const int n = list->count < kMaxCands ? list->count : kMaxCands;
  if (nCollected >= 2) {
    for (int i = 0; i < n; i++) {
      bool in = false;
      for (int k = 0; k < nCollected && !in; k++) in = list->cand[i].code == collected[k];
      if (!in) AddDistance(&list->cand[i], kShapePenalty);
    }
    vrkSortCandidate(list->cand, n);
  }
  // Runs in addition to the step above, so a candidate that is neither collected nor of a marked
  // class ends up 50 further back.
  if (flag) {
    for (int i = 0; i < n; i++) {
      const int c = AOFFSET_GetOffsetOfCode(list->cand[i].code);
      bool marked = false;
      for (int k = 0; k < nClasses && !marked; k++) marked = classes[k] == c;
      if (!marked) AddDistance(&list->cand[i], kShapePenalty);
    }
    vrkSortCandidate(list->cand, n);
  }
}

// Tells whether the choice of class really matters for this word. One character with a single
// record fixes the answer and gives 0, as does a row filled in all k places whose records agree in
// the compared values; characters without records are passed over.
int Ambiguity(const UDPATH *paths, const BASEPOS *records, int k, bool position) {
  const int n = paths[0].seg;
  for (int i = 0; i < n; i++) {
    const BASEPOS *row = records + i * k;
    if (Empty(row[0])) continue;
    if (k < 2 || Empty(row[1])) return 0;
    bool full = true, same = true;
    for (int j = 0; j < k; j++) {
      if (Empty(row[j])) {
        full = false;
        break;
      }
      same = same && (position ? (row[j].x == row[0].x && row[j].baseY == row[0].baseY)
                               : row[j].bodyH == row[0].bodyH);
    }
    if (full && same) return 0;
  }
  return 1;
}

}  // namespace

int ARPOST_HasPosAmbiguity(const UDPATH *paths, const BASEPOS *records, int k) {
  return Ambiguity(paths, records, k, true);
}

int ARPOST_HasSizeAmbiguity(const UDPATH *paths, const BASEPOS *records, int k) {
  return Ambiguity(paths, records, k, false);
}

// Returns 1 when done or when there is nothing to decide, and 0 when the path is too long, memory
// runs out or a base position can't be found. Only the first path is used, and its candidate lists
// are changed in place.
int ARPOST_BaseLinePostProcess(const VRKRC *ctx, const UDPATH *paths, int found,
                               const CFORM *form) {
  if (found < 1 || form == nullptr) return 1;
  const int n = paths[0].seg;
  if (n > kMaxPathChars) return 0;
  if (n < 1) return 1;
  BSEGMENT *nodes[kMaxPathChars];
  const BSEGMENT *node = paths[0].first;
  int k = 0;
  for (int i = 0; i < n; i++, node = node->next) {
    if (node == nullptr || node->cands == nullptr) return 1;
    nodes[i] = const_cast<BSEGMENT *>(node);
    const int c = AOFFSET_GetNumSameShapeCode(ctx, node->cands->cand[0].code, node->cands);
    k = c > k ? c : k;
  }
  if (k == 0) return 1;
  // One more place per row, for the recognised code itself, which goes into record 0.
  k += 1;
  BASEPOS *records = static_cast<BASEPOS *>(vrkAlloc(sizeof(BASEPOS) * static_cast<size_t>(n * k)));
  if (records == nullptr) return 0;
  KLIB_memset(records, 0, static_cast<uint32_t>(sizeof(BASEPOS) * static_cast<size_t>(n * k)));
  KRECT boxes[kMaxPathChars];
  KRECT word{32767, 32767, 0, 0};
  int usable[kMaxPathChars];
  int hypotheses = 1;
  for (int i = 0; i < n; i++) {
    RCRESULT *list = nodes[i]->cands;
    const uint16_t f = list->cand[0].code;
    GetBoundRect(&boxes[i], form, nodes[i]->first, nodes[i]->last);
    if (boxes[i].top < word.top) word.top = boxes[i].top;
    if (boxes[i].left < word.left) word.left = boxes[i].left;
    if (boxes[i].right > word.right) word.right = boxes[i].right;
    if (boxes[i].bottom > word.bottom) word.bottom = boxes[i].bottom;
    BASEPOS *row = records + i * k;
    if (!AOFFSET_GetBasePosition(f, &boxes[i], &row[0])) {
      vrkFree(records);
      return 0;
    }
    int used = 1;
    for (uint16_t a = AOFFSET_GetFirstSameShapeCode(ctx, f, list); a != 0 && used < k;
         a = AOFFSET_GetNextSameShapeCode(ctx, f, list)) {
      BASEPOS p;
      AOFFSET_GetBasePosition(a, &boxes[i], &p);
      bool seen = false;
      // Alternatives of a class already in the row would only repeat a hypothesis, so each class
      // is kept once.
      for (int j = 0; j < used && !seen; j++) seen = row[j].cls == p.cls;
      if (!seen) row[used++] = p;
    }
    // Counts the filled records of the row. The product over the characters is the number of
    // hypotheses: rows of 2, 3 and 1 give 6.
    usable[i] = 0;
    while (usable[i] < k && !Empty(row[usable[i]])) usable[i]++;
    // The product saturates step by step.
    if (usable[i] > 0)
      hypotheses =
          hypotheses * usable[i] > kMaxHypotheses ? kMaxHypotheses : hypotheses * usable[i];
  }
  Hypothesis best[2] = {{32767 * 4, {0, 1, 0}, 0}, {32767 * 4, {0, 1, 0}, 0}};
  int kept = 0;
  int choice[kMaxPathChars] = {};
  const int wordHeight = word.bottom - word.top + 1;
  // At the cap the remaining combinations are not tried; they are the ones with later choices for
  // the leading characters.
  for (int h = 0; h < hypotheses; h++) {
    int16_t xs[kMaxPathChars], ys[kMaxPathChars], heights[kMaxPathChars];
    int m = 0, nh = 0;
    for (int i = 0; i < n; i++) {
      if (usable[i] == 0) continue;
      const BASEPOS &r = records[i * k + choice[i]];
      xs[m] = r.x;
      ys[m++] = r.baseY;
      if (r.bodyH > 1) heights[nh++] = r.bodyH;
    }
    // The default is a level line along the bottom of the word, used when fewer than two
    // characters give a point to fit.
    Line line{0, 1, -word.bottom};
    const int lineScore = m < 2 ? 10 : FitLine(xs, ys, m, &line);
    int bodyH = 0;
    const int total = SizeScore(heights, nh, lineScore, wordHeight, &bodyH);
    const Hypothesis hyp{total, line, bodyH};
    // Keeps the two best: a newcomer enters the second place and is swapped forward if it beats
    // the first. Equal totals leave the earlier one ahead, which favours the recognised codes, as
    // the first hypothesis takes record 0 throughout.
    if (kept < 2 || total < best[1].total) {
      best[1] = hyp;
      if (kept < 2) kept++;
      if (kept == 1 || total < best[0].total) {
        const Hypothesis t = best[0];
        best[0] = best[1];
        best[1] = t;
      }
    }
    // Odometer: the last character's choice changes fastest.
    for (int i = n - 1; i >= 0; i--) {
      // Characters without records have no choice to advance; a choice that runs out returns to 0
      // and carries to the character before.
      if (usable[i] == 0) continue;
      if (++choice[i] < usable[i]) break;
      choice[i] = 0;
    }
  }
  if (kept == 0) {
    vrkFree(records);
    return 0;
  }
  Line line = best[0].line;
  int bodyH = best[0].bodyH;
  // With totals this close the ink does not decide, so the writing area does, separately for size
  // and position. An area 100 high at rate 80 gives a body height of 48; one from 0 to 300 puts
  // the base line at 200.
  if (kept == 2 && best[1].total - best[0].total <= kCloseTotals) {
    if (ARPOST_HasSizeAmbiguity(paths, records, k)) {
      bodyH = (_sizeRate * (_rtWritingArea.bottom - _rtWritingArea.top) / 100 * 6) / 10;
    }
    if (ARPOST_HasPosAmbiguity(paths, records, k)) {
      line = Line{0, 1, -((_rtWritingArea.top + 2 * _rtWritingArea.bottom) / 3)};
    }
  }
  // The ambiguity tests above still read the records, so they are freed only here; re-ranking
  // needs just the boxes, the line and the body height.
  vrkFree(records);
  for (int i = 0; i < n; i++) Rerank(ctx, nodes[i]->cands, boxes[i], line, bodyH);
  return 1;
}

}  // namespace hwr
