// The projection of ink on one axis into 2-unit bins, smoothed by the line
// and word separators' five-bin median filter, held as runs of equal
// counts: building and reading it costs what the ink's segments need,
// never what the width or height it spans would.
#ifndef HWR_BIN_PROFILE_H
#define HWR_BIN_PROFILE_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

// Bins [start, the next run's start) all hold `value`.
struct BinRun {
  int32_t start;
  int32_t value;
};

// The smoothed counts of `bins` bins: runs[0].start is 0, starts rise and
// neighbouring runs differ in value.
struct BinProfile {
  BinRun *runs = nullptr;
  int count = 0;
  int bins = 0;
  BinProfile() = default;
  BinProfile(const BinProfile &) = delete;
  BinProfile &operator=(const BinProfile &) = delete;
  ~BinProfile();
};

// Strokes [first, end) of `ink` on y (onY) or x from `origin`: every value
// that a segment between two points of a stroke passes, ends included,
// adds one to bin (value - origin) / 2 of the `bins` bins; then, as
// `median_filter_buff` with window 5 does, bin k + 1 takes the median of
// bins k .. k + 4 for k = 0 .. bins - 6. False when memory runs out.
bool BuildBinProfile(const VRKINK *ink, int first, int end, bool onY, int origin, int bins,
                     BinProfile *out);

// The run that holds `bin` (0 <= bin < bins).
int BinRunAt(const BinProfile &p, int bin);
int BinValue(const BinProfile &p, int bin);

// Dips below `level`: at each bin j of [from, to), from 1 on, where the
// counts fall below it (bin j - 1 at or above it, bin j below), the first
// later bin i back at or above it ends the dip, and i is recorded in
// `ends` when i - j >= minRun; the scan goes on from bin i + 1 and stops
// at a dip that never ends. `ends` has room for p.count entries. Returns
// the number recorded.
int BinDipEnds(const BinProfile &p, int from, int to, int level, int minRun, int *ends);

}  // namespace hwr

#endif
