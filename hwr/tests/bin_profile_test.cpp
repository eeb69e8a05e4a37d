// The separators' projection held as runs: every bin against the plain
// reading (one count per value a segment passes, then the five-bin median
// filter over the whole array), the dips against a bin-by-bin scan, and
// the line and word separators against the same separators read over
// whole arrays, on varied inks: handwriting-like lines, sparse dots far
// apart, segments across the whole coordinate range, single points.
#include "hwr/bin_profile.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "hwr/alloc.h"
#include "hwr/preprocess.h"
#include "hwr/sentence.h"
#include "hwr/word_seg.h"
#include "ink_builder.h"

using namespace hwr;

namespace {

constexpr uint32_t kLines = 0x800000;

std::vector<int> DenseProfile(const VRKINK &ink, int first, int end, bool onY, int origin,
                              int bins) {
  std::vector<int16_t> hist(static_cast<size_t>(bins), 0);
  for (int s = first; s < end; s++) {
    for (int i = ink.strokeStart[s]; i + 1 < ink.strokeStart[s + 1]; i++) {
      const int a = onY ? ink.points[i].y : ink.points[i].x;
      const int b = onY ? ink.points[i + 1].y : ink.points[i + 1].x;
      for (int v = std::min(a, b); v <= std::max(a, b); v++) {
        if (v >= origin && v < origin + 2 * bins) hist[static_cast<size_t>((v - origin) / 2)]++;
      }
    }
  }
  std::vector<int16_t> filtered = hist;
  median_filter_buff(filtered.data(), hist.data(), bins, 5);
  return std::vector<int>(filtered.begin(), filtered.end());
}

std::vector<int> DenseDipEnds(const std::vector<int> &f, int from, int to, int level, int minRun) {
  std::vector<int> ends;
  const int n = static_cast<int>(f.size());
  for (int j = from; j < to;) {
    if (j >= 1 && f[j - 1] >= level && f[j] < level) {
      int i = j + 1;
      while (i < n && f[i] < level) i++;
      if (i >= n) break;
      if (i - j >= minRun) ends.push_back(i);
      j = i + 1;
    } else {
      j++;
    }
  }
  return ends;
}

int FirstMax(const std::vector<int> &f, int lo, int hi) {
  int top = 0, at = 0;
  for (int i = lo; i < hi; i++) {
    if (f[i] > top) top = f[i], at = i;
  }
  return at;
}

// The word separator read over the whole array.
std::vector<int> DenseWords(const VRKINK &ink, int first, int end, const KRECT *rects, int size) {
  KRECT box;
  PREP_GetBoundingRectangle(ink.points, ink.strokeStart[first], ink.strokeStart[end], &box);
  const int n = box.right >= box.left ? (box.right - box.left) / 2 + 1 : 1;
  const std::vector<int> f = DenseProfile(ink, first, end, false, box.left, n);
  const int a = n / 5, b = n - n / 5;
  int peak = 0, top = 0, valley = 0, low = n;
  for (int i = a; i < b; i++) {
    if (f[i] > top) top = f[i], peak = i;
    if (peak != 0 && f[i] < low) low = f[i], valley = i;
  }
  std::vector<int> starts;
  if (a < b && peak != 0 && valley != 0 && n > 1) {
    starts = DenseDipEnds(f, 1, n, 1, ((size / 2) * 7) / 5);
  }
  std::vector<int> list = {first};
  for (int s = first; s < end && list.size() <= starts.size(); s++) {
    if (rects[s].left > box.left + 2 * starts[list.size() - 1]) list.push_back(s);
  }
  list.push_back(end);
  return list;
}

// The line separator's cuts (y of each line start), read over the whole
// array.
std::vector<int> DenseLineStarts(const VRKINK &ink, int size) {
  KRECT box;
  PREP_GetBoundingRectangle(ink.points, 0, ink.nPoint, &box);
  const int n = (box.bottom + 1 - box.top) / 2 + 1;
  if (n < size || n <= 0) return {};
  const std::vector<int> f = DenseProfile(ink, 0, ink.nStroke, true, box.top, n);
  const int peak1 = FirstMax(f, 0, n / 2), peak2 = FirstMax(f, n / 2, n);
  int valley = 0, low = n;
  for (int i = std::min(peak1, peak2); i < std::max(peak1, peak2); i++) {
    if (f[i] < low) low = f[i], valley = i;
  }
  if (peak1 == 0 || peak2 == 0 || valley == 0 || n / 5 >= n - n / 5) return {};
  std::vector<int> ends = DenseDipEnds(f, n / 5, n - n / 5, f[valley] + 2, 4);
  for (int &e : ends) e = box.top + 2 * e;
  return ends;
}

// Inks of every kind the separators meet, seeded.
std::vector<Stroke> RandomInk(std::mt19937 &rng, int kind) {
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<Stroke> ink;
  const int strokes = uni(1, kind == 0 ? 40 : 99);
  int budget = 2400;
  for (int s = 0; s < strokes && budget > 0; s++) {
    Stroke st;
    const int pts = std::min(uni(1, kind == 0 ? 40 : 8), budget);
    budget -= pts;
    if (kind == 0) {
      // A written line: strokes in rows of letters, a random walk each.
      int x = 20 + s * uni(15, 40) % 900, y = 30 + (s / 12) * uni(60, 140) + uni(-10, 10);
      for (int i = 0; i < pts; i++) {
        st.emplace_back(x, y);
        x += uni(-6, 6);
        y += uni(-6, 6);
      }
    } else if (kind == 1) {
      // Small marks scattered over the whole coordinate range.
      const int x = uni(-32000, 32000), y = uni(-32000, 32000);
      for (int i = 0; i < pts; i++) st.emplace_back(x + uni(0, 9), y + uni(0, 9));
    } else {
      // Segments across the whole range, and some single points.
      for (int i = 0; i < pts; i++) st.emplace_back(uni(-32768, 32767), uni(-32768, 32767));
    }
    ink.push_back(st);
  }
  return ink;
}

TEST(BinProfile, EveryBinAsThePlainReading) {
  std::mt19937 rng(4242);
  for (int round = 0; round < 60; round++) {
    const VRKINK ink = MakeInk(RandomInk(rng, round % 3));
    for (bool onY : {false, true}) {
      KRECT box;
      PREP_GetBoundingRectangle(ink.points, 0, ink.nPoint, &box);
      const int origin = onY ? box.top : box.left;
      // The whole extent, a window inside it (segments clipped) and a few
      // bins (no filtering under six).
      for (int bins : {((onY ? box.bottom - box.top : box.right - box.left) / 2 + 1), 40, 5}) {
        BinProfile p;
        ASSERT_TRUE(BuildBinProfile(&ink, 0, ink.nStroke, onY, origin, bins, &p));
        const std::vector<int> want = DenseProfile(ink, 0, ink.nStroke, onY, origin, bins);
        ASSERT_EQ(p.bins, bins);
        ASSERT_EQ(p.runs[0].start, 0);
        for (int r = 1; r < p.count; r++) {
          ASSERT_LT(p.runs[r - 1].start, p.runs[r].start);
          ASSERT_NE(p.runs[r - 1].value, p.runs[r].value) << "runs are coalesced";
        }
        for (int k = 0; k < bins; k++) {
          ASSERT_EQ(BinValue(p, k), want[static_cast<size_t>(k)])
              << "round " << round << " bin " << k << " of " << bins;
        }
        for (int level : {1, 2, 5}) {
          for (int from : {0, 1, bins / 5}) {
            std::vector<int> ends(static_cast<size_t>(p.count) + 1);
            const int n = BinDipEnds(p, from, bins - bins / 5, level, 3, ends.data());
            ends.resize(static_cast<size_t>(n));
            EXPECT_EQ(ends, DenseDipEnds(want, from, bins - bins / 5, level, 3))
                << "round " << round << " level " << level << " from " << from;
          }
        }
      }
    }
  }
}

TEST(BinProfile, RunsFollowTheSegmentsNotTheExtent) {
  // Two dots at the ends of the coordinate range and one segment across
  // it: a handful of runs over 32768 bins.
  const VRKINK ink =
      MakeInk({{{-32768, 0}, {-32760, 3}}, {{32760, 0}, {32767, 9}}, {{-20000, 5}, {20000, 5}}});
  BinProfile p;
  ASSERT_TRUE(BuildBinProfile(&ink, 0, 3, false, -32768, 32768, &p));
  EXPECT_LE(p.count, 12);
  EXPECT_EQ(BinValue(p, 0), 2) << "both dots' values lie in the first bins";
  EXPECT_EQ(BinValue(p, 16384), 2) << "two values of the long segment per bin";
  EXPECT_EQ(BinValue(p, 32000), 0);
  // An ink without segments (single points) projects to nothing.
  const VRKINK dots = MakeInk({{{5, 5}}, {{900, 7}}});
  ASSERT_TRUE(BuildBinProfile(&dots, 0, 2, false, 5, 448, &p));
  EXPECT_EQ(p.count, 1);
  EXPECT_EQ(BinValue(p, 447), 0);
}

TEST(BinProfile, SeparatorsAsReadOverWholeArrays) {
  std::mt19937 rng(977);
  for (int round = 0; round < 90; round++) {
    const VRKINK ink = MakeInk(RandomInk(rng, round % 3));
    KRECT rects[kMaxWordStrokes] = {};
    int16_t maxW = 0, maxH = 0;
    WORD_CharSizeEstimation(rects, &ink, &maxW, &maxH);
    // The engine's character size and smaller ones, so that words split.
    for (int size : {(maxW + maxH) / 2, 30, 4}) {
      int16_t *words = nullptr;
      const int n = GetSpaceSeparate(&ink, 0, ink.nStroke, rects, size, &words);
      ASSERT_GE(n, 1);
      EXPECT_EQ(std::vector<int>(words, words + n + 1),
                DenseWords(ink, 0, ink.nStroke, rects, size))
          << "round " << round << " size " << size;
      vrkFree(words);
      VRKRC ctx{};
      ctx.recMode = kLines;
      int16_t *lines = nullptr;
      const int nl = GetLineSeparate(&ctx, &ink, rects, &lines, size);
      ASSERT_GE(nl, 1);
      // Lines start at strokes in order, each below one of the cuts read
      // over the whole array, at most one line more than there are cuts.
      const std::vector<int> cuts = DenseLineStarts(ink, size);
      EXPECT_LE(nl, static_cast<int>(cuts.size()) + 1) << "round " << round << " size " << size;
      EXPECT_EQ(lines[0], 0);
      EXPECT_EQ(lines[nl], ink.nStroke);
      for (int l = 1; l < nl; l++) {
        EXPECT_LT(lines[l - 1], lines[l]);
        const KRECT &r = rects[lines[l]];
        bool below = false;
        for (int c : cuts) below |= c < r.top + (r.bottom - r.top) / 2;
        EXPECT_TRUE(below) << "round " << round << " line " << l;
      }
      vrkFree(lines);
    }
  }
}

TEST(BinProfile, EveryAllocationFailedInTurn) {
  std::mt19937 rng(5);
  const VRKINK ink = MakeInk(RandomInk(rng, 0));
  KRECT rects[kMaxWordStrokes] = {};
  WORD_CharSizeEstimation(rects, &ink, nullptr, nullptr);
  const int32_t live = vrkAllocLive();
  for (uint32_t k = 1; k < 12; k++) {
    vrkAllocFailAt(k);
    int16_t *words = nullptr, *lines = nullptr;
    if (GetSpaceSeparate(&ink, 0, ink.nStroke, rects, 20, &words) > 0) vrkFree(words);
    VRKRC ctx{};
    ctx.recMode = kLines;
    if (GetLineSeparate(&ctx, &ink, rects, &lines, 20) > 0) vrkFree(lines);
    vrkAllocFailAt(0);
    EXPECT_EQ(vrkAllocLive(), live) << "failure " << k;
  }
}

}  // namespace
