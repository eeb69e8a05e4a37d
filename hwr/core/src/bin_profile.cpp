// The separators' smoothed projection as runs: each segment of the ink
// adds a few count changes at its end bins; sorted, they give the raw
// counts as runs, and the median filter changes a bin only where its
// five-bin window meets a change, so only those bins are filtered.
#include "hwr/bin_profile.h"

#include "hwr/alloc.h"
#include "hwr/int_minmax.h"
#include "hwr/sentence.h"

namespace hwr {

namespace {

constexpr int kWindow = 5;
constexpr int kNone = 0x7FFFFFFF;

// A change of the raw count from `bin` on.
struct Step {
  int32_t bin;
  int32_t delta;
};

// Ascending bins by byte-wise radix passes (the bins are non-negative).
void SortSteps(Step *steps, Step *work, int n, int maxBin) {
  for (int shift = 0; (maxBin >> shift) != 0; shift += 8) {
    int counts[257] = {};
    for (int i = 0; i < n; i++) counts[((steps[i].bin >> shift) & 0xFF) + 1]++;
    for (int k = 1; k < 257; k++) counts[k] += counts[k - 1];
    for (int i = 0; i < n; i++) work[counts[(steps[i].bin >> shift) & 0xFF]++] = steps[i];
    for (int i = 0; i < n; i++) steps[i] = work[i];
  }
}

// The count changes of every segment: a segment over the values lo .. hi
// adds 2 to each bin from lo's to hi's, less one for a bin whose first
// value lies before lo or whose second lies after hi.
int SegmentSteps(const VRKINK *ink, int first, int end, bool onY, int origin, int bins,
                 Step *steps) {
  const int top = origin + 2 * bins - 1;
  int n = 0;
  auto add = [&](int bin, int delta) {
    if (delta != 0 && bin < bins) steps[n++] = Step{bin, delta};
  };
  for (int s = first; s < end; s++) {
    for (int i = ink->strokeStart[s]; i + 1 < ink->strokeStart[s + 1]; i++) {
      const int a = onY ? ink->points[i].y : ink->points[i].x;
      const int b = onY ? ink->points[i + 1].y : ink->points[i + 1].x;
      const int lo = Max(Min(a, b), origin), hi = Min(Max(a, b), top);
      if (lo > hi) continue;
      const int bl = (lo - origin) / 2, bh = (hi - origin) / 2;
      const int oddLo = (lo - origin) % 2, evenHi = (hi - origin) % 2 == 0 ? 1 : 0;
      add(bl, 2 - oddLo);
      add(bl + 1, oddLo);
      add(bh, -evenHi);
      add(bh + 1, evenHi - 2);
    }
  }
  return n;
}

int SegmentCount(const VRKINK *ink, int first, int end) {
  int n = 0;
  for (int s = first; s < end; s++) n += Max(ink->strokeStart[s + 1] - ink->strokeStart[s] - 1, 0);
  return n;
}

// The raw counts as runs from the sorted changes; returns the run count.
int RawRuns(const Step *steps, int n, BinRun *runs) {
  int count = 1, value = 0;
  runs[0] = BinRun{0, 0};
  for (int i = 0; i < n;) {
    const int bin = steps[i].bin;
    for (; i < n && steps[i].bin == bin; i++) value += steps[i].delta;
    if (bin == 0) {
      runs[0].value = value;
    } else if (value != runs[count - 1].value) {
      runs[count++] = BinRun{bin, value};
    }
  }
  return count;
}

// Reads runs at rising bins.
struct Cursor {
  const BinRun *runs;
  int count;
  int at = 0;
  int Value(int bin) {
    while (at + 1 < count && runs[at + 1].start <= bin) at++;
    return runs[at].value;
  }
  int NextStart() const { return at + 1 < count ? runs[at + 1].start : kNone; }
};

// The filtered bins (1 .. last) whose window holds more than one run,
// rising: bin m takes the median of bins m - 1 .. m + 3, so a run starting
// at b reaches the windows of m = b - 3 .. b; every other bin keeps its
// own count.
struct Filtered {
  const BinRun *runs;
  int count;
  int last;
  int r = 1, lo = 0, hi = -1, done = 0;
  int Next() {
    for (;;) {
      if (lo <= hi) {
        done = lo;
        return lo++;
      }
      if (r >= count) return kNone;
      const int b = runs[r++].start;
      lo = Max(Max(b - 3, 1), done + 1);
      hi = Min(b, last);
    }
  }
};

}  // namespace

BinProfile::~BinProfile() {
  vrkFree(runs);
}

bool BuildBinProfile(const VRKINK *ink, int first, int end, bool onY, int origin, int bins,
                     BinProfile *out) {
  vrkFree(out->runs);
  out->runs = nullptr;
  out->count = 0;
  out->bins = bins;
  const int segments = SegmentCount(ink, first, end);
  const size_t room = 4 * static_cast<size_t>(segments) + 1;
  Step *steps = static_cast<Step *>(vrkAlloc(sizeof(Step) * room));
  Step *work = static_cast<Step *>(vrkAlloc(sizeof(Step) * room));
  BinRun *raw = static_cast<BinRun *>(vrkAlloc(sizeof(BinRun) * (room + 1)));
  bool ok = steps != nullptr && work != nullptr && raw != nullptr;
  if (ok) {
    const int n = SegmentSteps(ink, first, end, onY, origin, bins, steps);
    SortSteps(steps, work, n, Max(bins, 1));
    const int nRaw = RawRuns(steps, n, raw);
    // Each filtered bin adds at most itself and the run after it.
    const int changed = bins > kWindow ? Min(4 * (nRaw - 1), bins) : 0;
    out->runs = static_cast<BinRun *>(vrkAlloc(sizeof(BinRun) * (nRaw + 2 * changed + 1)));
    ok = out->runs != nullptr;
    if (ok) {
      Cursor own{raw, nRaw}, window{raw, nRaw};
      Filtered filtered{raw, bins > kWindow ? nRaw : 0, bins - kWindow};
      int next = filtered.Next();
      auto emit = [&](int start, int value) {
        if (out->count > 0 && out->runs[out->count - 1].value == value) return;
        out->runs[out->count++] = BinRun{start, value};
      };
      for (int pos = 0; pos < bins;) {
        if (pos == next) {
          int w[kWindow];
          Cursor c = window;
          for (int k = 0; k < kWindow; k++) w[k] = c.Value(pos - 1 + k);
          window.Value(pos);
          emit(pos, median(w, kWindow - 1));
          next = filtered.Next();
          pos++;
        } else {
          emit(pos, own.Value(pos));
          pos = Min(Min(own.NextStart(), next), bins);
        }
      }
    }
  }
  vrkFree(steps);
  vrkFree(work);
  vrkFree(raw);
  if (!ok) {
    vrkFree(out->runs);
    out->runs = nullptr;
    out->count = 0;
  }
  return ok;
}

int BinRunAt(const BinProfile &p, int bin) {
  int lo = 0, hi = p.count - 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (p.runs[mid].start <= bin) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return lo;
}

int BinValue(const BinProfile &p, int bin) {
  return p.count > 0 ? p.runs[BinRunAt(p, bin)].value : 0;
}

int BinDipEnds(const BinProfile &p, int from, int to, int level, int minRun, int *ends) {
  int n = 0;
  from = Max(from, 1);
  if (p.count == 0 || from >= p.bins) return 0;
  // Counts can only fall below the level where a run starts; run 0 starts
  // before `from`.
  int r = BinRunAt(p, from);
  if (p.runs[r].start < from) r++;
  while (r < p.count && p.runs[r].start < to) {
    if (p.runs[r - 1].value < level || p.runs[r].value >= level) {
      r++;
      continue;
    }
    int back = r + 1;
    while (back < p.count && p.runs[back].value < level) back++;
    if (back >= p.count) break;
    if (p.runs[back].start - p.runs[r].start >= minRun) ends[n++] = p.runs[back].start;
    r = back + 1;
  }
  return n;
}

}  // namespace hwr
