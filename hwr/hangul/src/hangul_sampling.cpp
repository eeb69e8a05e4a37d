// Equal-interval resampling of the characteristic points (about every 9 frame
// units, filling in ink points along long pieces) with a direction type per
// segment, and the records and frames of single jamo.
#include <string.h>

#include "hwr/hangul_prep.h"
#include "hwr/preprocess.h"

namespace hwr {

// Turns kept points into roughly evenly spaced ones, each tied to the index of its ink point, and
// then labels the segments by direction. Resample drives a Sampler over a run of strokes and sets
// the types last, because they are read off the finished spacing. The public samplers wrap it for
// a whole frame or a single jamo. PREP_NormalizeJaso instead scales the kept points of one jamo to
// a fixed size and leaves its original box in the globals here, which its next success overwrites.
int _cJasoWidth, _cJasoHeight;
KRECT _udJasoRect;
const uint8_t cJasoNormalSize[6][2] = {{21, 42}, {65, 20}, {62, 50}, {42, 29}, {0, 0}, {42, 29}};

namespace {

int Dist2(int ax, int ay, int bx, int by) {
  return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

// The resampled points of a run of strokes, written into a PREPDATA whose
// stroke starts count from the first stroke of the run.
class Sampler {
 public:
  Sampler(const INKC *ink, PREPDATA *out, int cap) : ink_(ink), out_(out), cap_(cap) {}

  bool Emit(int x, int y, int index) {
    if (out_->nPoint >= cap_) return false;
    out_->points[out_->nPoint] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
    out_->inkIndex[out_->nPoint] = static_cast<int16_t>(index);
    out_->nPoint++;
    return true;
  }
  void Replace(int x, int y, int index) {
    out_->points[out_->nPoint - 1] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
    out_->inkIndex[out_->nPoint - 1] = static_cast<int16_t>(index);
  }
  int LastDist2(int x, int y) const {
    const KPOINTB &l = out_->points[out_->nPoint - 1];
    return Dist2(l.x, l.y, x, y);
  }

  // Strokes [first, end) of the kept points.
  bool Run(const PREPDATA *prep, int first, int end) {
    for (int k = first; k < end; k++) {
      out_->strokeStart[k - first] = static_cast<int8_t>(out_->nPoint);
      if (!Stroke(prep, prep->strokeStart[k], prep->strokeStart[k + 1])) return false;
    }
    // The closing entry lets the last stroke's end be read as a next start. nStroke is set only
    // now, so a failed run leaves it at zero.
    out_->strokeStart[end - first] = static_cast<int8_t>(out_->nPoint);
    out_->nStroke = static_cast<uint8_t>(end - first);
    return true;
  }

 private:
  bool Stroke(const PREPDATA *prep, int s, int e) {
    const KPOINTB *p = prep->points;
    const int strokeFirst = out_->nPoint;
    if (!Emit(p[s].x, p[s].y, prep->inkIndex[s])) return false;
    int r = s;
    bool skipped = false;
    // r is the kept point that spacing is measured from, and skipped is set while points are being
    // passed over. Distances are squared: 81 is 9 units, 61 a little under 8.
    for (int i = s + 1; i < e; i++) {
      const int d2 = Dist2(p[r].x, p[r].y, p[i].x, p[i].y);
      if (d2 > 81) {
        const int to = prep->inkIndex[i];
        // A piece longer than 9 units is filled from the ink between the two kept points, taking
        // an ink point once it lies 9 units or more from the newest output.
        for (int j = prep->inkIndex[r] + 1; j < to && j < ink_->nPoint; j++) {
          const KPOINT &q = ink_->points[j];
          if (LastDist2(q.x, q.y) > 80 && !Emit(q.x, q.y, j)) return false;
        }
        // An ink point just before the kept point would leave a stub, so within 61 the kept point
        // takes its place.
        if (LastDist2(p[i].x, p[i].y) <= 61) {
          Replace(p[i].x, p[i].y, prep->inkIndex[i]);
        } else if (!Emit(p[i].x, p[i].y, prep->inkIndex[i])) {
          return false;
        }
        r = i;
        skipped = false;
      } else if (d2 == 81) {
        if (!Emit(p[i].x, p[i].y, prep->inkIndex[i])) return false;
        r = i;
        skipped = false;
      } else if (i == e - 1) {
        // The stroke's end is added or replaces a near neighbour. With only the first point out it
        // must be added, or the stroke would shrink to one point.
        if ((skipped && d2 >= 41) || out_->nPoint - 1 == strokeFirst || d2 > 61 ||
            LastDist2(p[i].x, p[i].y) > 61) {
          if (!Emit(p[i].x, p[i].y, prep->inkIndex[i])) return false;
        } else {
          Replace(p[i].x, p[i].y, prep->inkIndex[i]);
        }
      } else if ((skipped && d2 >= 41) || LastDist2(p[i].x, p[i].y) > 61) {
        if (!Emit(p[i].x, p[i].y, prep->inkIndex[i])) return false;
        r = i;
        skipped = false;
      } else {
        skipped = true;
        // The next distance then spans two steps, while LastDist2 above catches slow drift away
        // from the newest output.
        r = i - 1;
      }
    }
    return true;
  }

  const INKC *ink_;
  PREPDATA *out_;
  int cap_;
};

int Resample(const INKC *inkc, const PREPDATA *prep, int first, int end, int cap, PREPDATA *out) {
  memset(out, 0, sizeof(*out));
  if (first < 0 || end > prep->nStroke || first >= end) return 0;
  Sampler sampler(inkc, out, cap);
  if (!sampler.Run(prep, first, end)) return 0;
  PREP_SetSegmentType(out);
  return 1;
}

}  // namespace

void PREP_SetSegmentType(PREPDATA *data) {
  for (int k = 0; k < data->nStroke; k++) {
    const int s = data->strokeStart[k], e = data->strokeStart[k + 1];
    for (int i = s; i < e - 1; i++) {
      const int dx = data->points[i + 1].x - data->points[i].x;
      const int dy = data->points[i + 1].y - data->points[i].y;
      uint8_t t;
      // With more than two points, ties go vertical and a step to the left gets no type unless it
      // drops at least 3: (9, 0) is horizontal, (5, 5) vertical, (-9, 0) none.
      if (e - s > 2) {
        t = dy < dx && dx > 2 ? kSegHoriz : (dy < dx || dy < 3) ? kSegNone : kSegVert;
      } else if (dx + 1 >= 3 * (dy + 1)) {
        t = kSegHoriz;
      } else if (dy + 1 >= 2 * (dx + 1)) {
        t = kSegVert;
      } else {
        const KPOINTB &end = data->points[i + 1];
        // Neither flat nor steep enough: a slant can later serve as a horizontal and as a vertical
        // run.
        t = end.x < 66 || end.y > 47 ? kSegSlant : kSegHoriz;
      }
      data->segType[i] = t;
    }
    if (e > s) data->segType[e - 1] = kSegNone;
  }
}

int PREP_SameIntervalSampling(const INKC *inkc, const PREPDATA *prepdata, PREPDATA *out) {
  return Resample(inkc, prepdata, 0, prepdata->nStroke, kPrepPoints, out);
}

int PREP_SameIntervalJasoSampling(const INKC *inkc, const PREPDATA *prepdata, int firstStroke,
                                  int endStroke, JASODATA *jamo) {
  // The record's kind is left as it was, so the caller sets it. A failure leaves the whole record
  // untouched.
  if (endStroke - firstStroke > 8) return 0;
  PREPDATA work;
  if (!Resample(inkc, prepdata, firstStroke, endStroke, kJasoPoints, &work)) return 0;
  jamo->nStroke = work.nStroke;
  jamo->nPoint = work.nPoint;
  for (int k = 0; k <= work.nStroke; k++)
    jamo->strokeStart[k] = static_cast<uint8_t>(work.strokeStart[k]);
  memcpy(jamo->points, work.points, work.nPoint * sizeof(KPOINTB));
  memcpy(jamo->inkIndex, work.inkIndex, work.nPoint * sizeof(int16_t));
  memcpy(jamo->segType, work.segType, work.nPoint);
  return 1;
}

int PREP_CopyChosungSameInterval(const PREPDATA *sampled, int n, JASODATA *jamo) {
  memset(jamo, 0, sizeof(*jamo));
  if (n < 1 || n > kJasoPoints || n > sampled->nPoint) return 0;
  jamo->kind = kJasoInitial;
  jamo->nPoint = static_cast<uint8_t>(n);
  int k = 0;
  // A stroke that starts before n is kept even if n cuts it short: starts 0, 7, 15 with n = 10
  // give two strokes, 0 to 7 and 7 to 10.
  while (k < sampled->nStroke && sampled->strokeStart[k] < n) {
    if (k >= 8) return 0;  // more strokes than a jamo record holds
    jamo->strokeStart[k] = static_cast<uint8_t>(sampled->strokeStart[k]);
    k++;
  }
  jamo->strokeStart[k] = static_cast<uint8_t>(n);
  jamo->nStroke = static_cast<uint8_t>(k);
  memcpy(jamo->points, sampled->points, n * sizeof(KPOINTB));
  memcpy(jamo->inkIndex, sampled->inkIndex, n * sizeof(int16_t));
  memcpy(jamo->segType, sampled->segType, n);
  return 1;
}

int PREP_NormalizeJaso(const PREPDATA *prepdata, int firstStroke, int endStroke, JASODATA *jamo) {
  // The kind is an input, set before the call, and picks the target size.
  const int kind = jamo->kind;
  if (kind > kJasoFinal || kind == kJasoVowel) return 0;
  if (firstStroke < 0 || endStroke > prepdata->nStroke || firstStroke >= endStroke) return 0;
  if (endStroke - firstStroke > 8) return 0;
  const int s = prepdata->strokeStart[firstStroke], e = prepdata->strokeStart[endStroke];
  if (e - s > kJasoPoints || e <= s) return 0;
  const int W = cJasoNormalSize[kind][0], H = cJasoNormalSize[kind][1];
  KRECT box;
  PREP_GetBoundingRectangleB(prepdata->points, s, e, &box);
  const int w = box.right - box.left + 1, h = box.bottom - box.top + 1;
  _cJasoWidth = w;
  _cJasoHeight = h;
  _udJasoRect = box;
  jamo->nStroke = static_cast<uint8_t>(endStroke - firstStroke);
  jamo->nPoint = static_cast<uint8_t>(e - s);
  for (int k = firstStroke; k <= endStroke; k++) {
    jamo->strokeStart[k - firstStroke] = static_cast<uint8_t>(prepdata->strokeStart[k] - s);
  }
  int sx = W, dx = w, sy = H, dy = h;
  // A bar over seven times as tall as wide takes the height's scale for x too, so that a thin
  // stroke is not stretched to full width. The horizontal case mirrors this.
  if (kind == kJasoVertVowel && w < W && 7 * w < h) {
    sx = H;
    dx = h;
  } else if (kind == kJasoHorizVowel && h < H && 5 * h < 2 * w) {
    sy = W;
    dy = w;
  }
  for (int i = s; i < e; i++) {
    const KPOINTB &p = prepdata->points[i];
    jamo->points[i - s] = {static_cast<uint8_t>((p.x - box.left) * sx / dx),
                           static_cast<uint8_t>((p.y - box.top) * sy / dy)};
    jamo->inkIndex[i - s] = prepdata->inkIndex[i];
    jamo->segType[i - s] = prepdata->segType[i];
  }
  return 1;
}

namespace {

// Counts reversals of one coordinate's steps against the running sense.
int Straight(const KPOINT *points, int n, int tol, bool useY) {
  if (n <= 2) return 1;
  auto at = [&](int i) { return useY ? points[i].y : points[i].x; };
  int ref = at(n - 1) - at(0);
  int reversals = 0;
  for (int i = 1; i < n; i++) {
    const int step = at(i) - at(i - 1);
    // For y values 0, 5, 3, 10 and tol 2 the step of -2 is tolerated and the result is 1; with tol
    // 1 it runs against the overall +10 and the result is 0.
    if ((step > tol || step < -tol) && static_cast<int32_t>(step) * ref < 0) {
      reversals++;
      ref = step;
    }
  }
  return reversals == 0;
}

}  // namespace

int IsStraightLineX_Normal(const KPOINT *points, int n, int tol) {
  // A line along x is judged by its y steps, hence the true; the other variant reads x.
  return Straight(points, n, tol, true);
}

int IsStraightLineY_Normal(const KPOINT *points, int n, int tol) {
  return Straight(points, n, tol, false);
}

}  // namespace hwr
