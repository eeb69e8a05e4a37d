// Stroke boxes, blocks of strokes and the cutting of a line into words by
// the gaps between blocks.
#include "hwr/alloc.h"
#include "hwr/klib.h"
#include "hwr/preprocess.h"
#include "hwr/word_seg.h"

namespace hwr {

// Groups strokes into blocks and finds where one word ends and the next begins. Stroke boxes are
// measured first, WORD_MakeRect decides whether a stroke may join a block, and blocks are kept in
// a linked list. From that list come the average sizes and a gap threshold, which
// WORD_GetNextBlockSegment uses to walk to the end of a word. WORD_Blklist2cForm then copies such
// a run of blocks into arrays, on which WORD_IsConnectedBlk looks for close neighbours.
KRECT _udRectBound[kMaxWordStrokes];
BLK *_pudBasicBlock;
MATRIXLST _udMList;
int _nWordCount;

namespace {

constexpr uint32_t kLineMode = 0x800000;
constexpr uint32_t kRightToLeft = 0x4;
constexpr int kMaxMeansRounds = 64;

int Abs(int v) {
  return v < 0 ? -v : v;
}
int Max(int a, int b) {
  return a > b ? a : b;
}
int Min(int a, int b) {
  return a < b ? a : b;
}
int Width(const KRECT &r) {
  return r.right - r.left;
}
int Height(const KRECT &r) {
  return r.bottom - r.top;
}

// The fields are filled in the order top, left, right, bottom, which any other braced KRECT must
// follow too.
KRECT Union(const KRECT &a, const KRECT &b) {
  return KRECT{static_cast<int16_t>(Min(a.top, b.top)), static_cast<int16_t>(Min(a.left, b.left)),
               static_cast<int16_t>(Max(a.right, b.right)),
               static_cast<int16_t>(Max(a.bottom, b.bottom))};
}

}  // namespace

// The largest width and height are found separately and may come from different strokes. boxes
// must hold kMaxWordStrokes entries, and those past the last stroke stay zero.
void WORD_CharSizeEstimation(KRECT *boxes, const VRKINK *ink, int16_t *maxWidth,
                             int16_t *maxHeight) {
  if (boxes == nullptr) return;
  KLIB_memset(boxes, 0, sizeof(KRECT) * kMaxWordStrokes);
  int w = -32768, h = -32768;
  const int strokes = Min(ink->nStroke, kMaxWordStrokes);
  for (int k = 0; k < strokes; k++) {
    const int a = Max(ink->strokeStart[k], 0);
    const int b = Min(ink->strokeStart[k + 1], kMaxInkPoints);
    PREP_GetBoundingRectangle(ink->points, a, b, &boxes[k]);
    w = Max(w, Width(boxes[k]));
    h = Max(h, Height(boxes[k]));
  }
  if (maxWidth != nullptr) *maxWidth = static_cast<int16_t>(w);
  if (maxHeight != nullptr) *maxHeight = static_cast<int16_t>(h);
}

// Returns 1 and widens *block when the stroke may join it, or 0 with *block unchanged.
int WORD_MakeRect(const VRKRC *ctx, KRECT *block, KRECT stroke, int lineHeight, int keepLine) {
  const KRECT &r = *block;
  // A stroke wholly left of the block and far back is taken as the start of a new line. With
  // lineHeight 40, a block ending at 200 and a stroke starting at 130 give 140 > 120, so they stay
  // apart.
  if ((ctx->recMode & kLineMode) && lineHeight != 0 && r.left > stroke.right && keepLine == 0 &&
      2 * (r.right - stroke.left) > 3 * lineHeight) {
    return 0;
  }
  const KRECT u = Union(r, stroke);
  if (Width(u) > 3 * Height(u)) return 0;
  if (r.right - stroke.left > 3 * Max(Width(r), Height(r))) return 0;
  *block = u;
  return 1;
}

// With after null the block stands alone and can start a list. The caller owns the blocks and
// frees the list with WORD_FreeBlock; on a failed allocation the list is unchanged.
BLK *WORD_InsertBlock(BLK *after, KRECT box, int16_t flag, int16_t first, int16_t end) {
  BLK *b = static_cast<BLK *>(vrkAlloc(sizeof(BLK)));
  if (b == nullptr) return nullptr;
  b->first = first;
  b->end = end;
  b->box = box;
  b->flag = flag;
  b->next = nullptr;
  if (after != nullptr) {
    b->next = after->next;
    after->next = b;
  }
  return b;
}

// Averages the tallest height with the mean of blocks higher than half of refHeight. For refHeight
// 40 and heights 10, 30 and 50, the 10 is left out, the mean is 40, the tallest 50 and the result
// 45.
int16_t WORD_AverageHeight(const BLK *list, int refHeight) {
  int tallest = refHeight, count = 0, sum = 0;
  for (const BLK *b = list; b != nullptr; b = b->next) {
    const int h = Height(b->box);
    tallest = Max(tallest, h);
    if (2 * h > refHeight) {
      count++;
      sum += h;
    }
  }
  if (count == 0) return static_cast<int16_t>(2 * refHeight / 3);
  return static_cast<int16_t>((tallest + sum / count) / 2);
}

int16_t WORD_AverageWidth(const BLK *list, int minWidth) {
  if (list == nullptr) return 0;
  int32_t sum = 0;
  int count = 0;
  for (const BLK *b = list; b != nullptr; b = b->next) {
    const int w = Width(b->box);
    if (w >= minWidth) {
      sum += w;
      count++;
    }
  }
  return static_cast<int16_t>(count == 0 ? minWidth : sum / count);
}

int vrk_compare(const void *a, const void *b) {
  const int16_t x = *static_cast<const int16_t *>(a);
  const int16_t y = *static_cast<const int16_t *>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

int WORD_IsDifferent(const int16_t a[2], const int16_t b[2]) {
  return Abs(a[1] - b[1]) + Abs(a[0] - b[0]) > 0 ? 1 : 0;
}

// Splits the values into two groups and moves centres in place to the group means. A value equally
// far from both goes to the second group.
int WORD_K_Means(int16_t centres[2], const int16_t *values, int count) {
  // Truncated means settle within a few rounds; the bound only guards
  // against a cycle between two partitions.
  for (int round = 0; round < kMaxMeansRounds; round++) {
    int32_t sum[2] = {0, 0};
    int members[2] = {0, 0};
    for (int i = 0; i < count; i++) {
      const int c = Abs(values[i] - centres[1]) <= Abs(values[i] - centres[0]) ? 1 : 0;
      sum[c] += values[i];
      members[c]++;
    }
    int16_t next[2] = {centres[0], centres[1]};
    for (int c = 0; c < 2; c++) {
      // An empty group keeps its centre, which also avoids a division by zero.
      if (members[c] > 0) next[c] = static_cast<int16_t>(sum[c] / members[c]);
    }
    const int changed = WORD_IsDifferent(next, centres);
    centres[0] = next[0];
    centres[1] = next[1];
    if (!changed) break;
  }
  return 0;
}

// Returns the widest gap still counted as inside a word, or 32767 when nothing suggests a break.
// With refSize 40, gaps 1, 4, 6, 30 and 80 become 1, 4, 6, 30 and 40, the centres settle at 3 and
// 35, and 30 is the first gap in the wide group, giving 29.
int16_t WORD_AverageHorizontalGap(const BLK *list, int refSize) {
  if (list == nullptr) return 0;
  int blocks = 0;
  for (const BLK *b = list; b != nullptr; b = b->next) blocks++;
  int16_t *gaps = static_cast<int16_t *>(vrkAlloc(sizeof(int16_t) * static_cast<size_t>(blocks)));
  if (gaps == nullptr) return 32767;
  int k = 0;
  // The seed 1 gives the narrow group a member even if all real gaps are wide.
  gaps[k++] = 1;
  // This start value makes the first block's gap zero or negative, so it is not recorded and the
  // list cannot outgrow the block count.
  int prevRight = 32767;
  for (const BLK *b = list; b != nullptr; b = b->next) {
    const int gap = b->box.left - prevRight;
    if (gap > 0 && k < blocks) gaps[k++] = static_cast<int16_t>(gap);
    prevRight = b->box.right;
  }
  int result = 32767;
  if (k > 1) {
    KLIB_qsort(gaps, static_cast<uint32_t>(k), sizeof(int16_t), vrk_compare);
    if (gaps[k - 1] >= refSize / 3) {
      // Very wide gaps are cut to refSize so that they do not pull the wide centre away from
      // ordinary word gaps.
      for (int i = k - 1; i > 0 && gaps[i] > refSize; i--) gaps[i] = static_cast<int16_t>(refSize);
      int16_t centres[2] = {gaps[0], gaps[k - 1]};
      WORD_K_Means(centres, gaps, k);
      int v = gaps[k - 1];
      for (int i = 0; i < k; i++) {
        if (Abs(gaps[i] - centres[0]) > Abs(gaps[i] - centres[1])) {
          v = gaps[i];
          break;
        }
      }
      // One less than the gap found, because WORD_GetNextBlockSegment breaks only on gaps larger
      // than the threshold. The lower bound is two thirds of refSize.
      result = Max(v - 1, 2 * refSize / 3);
    }
  }
  vrkFree(gaps);
  return static_cast<int16_t>(result);
}

// Returns the first block of the next word, or null at the end of the list, and stores the number
// of blocks passed in *count.
BLK *WORD_GetNextBlockSegment(const VRKRC *ctx, BLK *first, int16_t *count, int gap, int charSize) {
  const bool rtl = (ctx->option & kRightToLeft) != 0;
  int n = 1;
  BLK *prev = first;
  BLK *b = first != nullptr ? first->next : nullptr;
  for (; b != nullptr; b = b->next) {
    const int g = rtl ? prev->box.left - b->box.right : b->box.left - prev->box.right;
    if (g > gap || n >= kMaxWordBlocks) break;
    // A jump back to a new line gives a negative gap, which the test above lets through. It is
    // recognised by a span over one and a half character sizes, so a short step back stays in the
    // word.
    const bool lineChange =
        rtl ? (b->box.left < prev->box.right && 2 * (prev->box.left - b->box.right) > 3 * charSize)
            : (b->box.right < prev->box.left && 2 * (prev->box.right - b->box.left) > 3 * charSize);
    if (lineChange) break;
    n++;
    prev = b;
  }
  if (count != nullptr) *count = static_cast<int16_t>(n);
  return b;
}

// Block k covers strokes bounds[k] up to bounds[k + 1], which requires each block to begin where
// the one before ends. Stroke ranges 0-2, 2-3 and 3-6 give bounds 0, 2, 3, 6. A list shorter than
// count yields null.
CFORM *WORD_Blklist2cForm(const BLK *first, int count) {
  if (first == nullptr || count < 1) return nullptr;
  CFORM *form = static_cast<CFORM *>(vrkAlloc(sizeof(CFORM)));
  if (form == nullptr) return nullptr;
  form->n = static_cast<int16_t>(count);
  form->bounds = static_cast<int16_t *>(vrkAlloc(sizeof(int16_t) * static_cast<size_t>(count + 1)));
  form->boxes = static_cast<KRECT *>(vrkAlloc(sizeof(KRECT) * static_cast<size_t>(count)));
  if (form->bounds == nullptr || form->boxes == nullptr) {
    WORD_FreeCFORM(form);
    return nullptr;
  }
  form->bounds[0] = first->first;
  const BLK *b = first;
  for (int k = 0; k < count; k++, b = b->next) {
    if (b == nullptr) {
      WORD_FreeCFORM(form);
      return nullptr;
    }
    form->bounds[k + 1] = b->end;
    form->boxes[k] = b->box;
  }
  return form;
}

void GetBoundRect(KRECT *out, const CFORM *form, int i, int j) {
  *out = KRECT{32767, 32767, 0, 0};
  for (int k = i; k <= j; k++) {
    if (k == i) {
      *out = form->boxes[k];
    } else {
      *out = Union(*out, form->boxes[k]);
    }
  }
}

// Tells whether a block outside i to j comes within tolerance of that range horizontally. The
// search spreads left and then right while the stroke count stays within budget, so the left side
// uses it first. Side 1 ignores blocks lying further left, side 2 those further right.
int WORD_IsConnectedBlk(const CFORM *form, int i, int j, int tolerance, int side, int budget) {
  const int n = form->n;
  if (i == 0 && j == n - 1) return 0;
  KRECT r;
  GetBoundRect(&r, form, i, j);
  const int16_t *bd = form->bounds;
  int t = bd[j] - bd[i] + 1;
  int h = i;
  while (h > 0 && t + (bd[h] - bd[h - 1]) <= budget) {
    t += bd[h] - bd[h - 1];
    h--;
  }
  int l = j;
  for (int k = j; k < n - 1 && t + (bd[k + 1] - bd[k]) <= budget; k++) {
    t += bd[k + 1] - bd[k];
    l = k + 1;
  }
  for (int k = h; k <= l; k++) {
    if (k >= i && k <= j) continue;
    const KRECT &b = form->boxes[k];
    if (side == 1 && b.left < r.left && b.right < r.right) continue;
    if (side == 2 && b.right > r.right && b.left > r.left) continue;
    // Counts the blank columns between the boxes: 10 to 20 and 25 to 30 give 4. A negative value
    // is the width of the overlap.
    const int g = Max(b.left, r.left) - Min(b.right, r.right) - 1;
    if (g <= tolerance) return 1;
    // Matters for a negative tolerance: at -5, a box 3 wide lying inside the other gives -3 and
    // fails the test above, yet counts as connected.
    if (g < 0 && -g == Min(b.right - b.left + 1, r.right - r.left + 1)) return 1;
  }
  return 0;
}

int WORD_FreeBlock(BLK *first) {
  while (first != nullptr) {
    // The link is read before the block holding it is freed.
    BLK *next = first->next;
    vrkFree(first);
    first = next;
  }
  return 1;
}

int WORD_FreeCFORM(CFORM *form) {
  if (form == nullptr) return 1;
  vrkFree(form->bounds);
  vrkFree(form->boxes);
  vrkFree(form);
  return 1;
}

}  // namespace hwr
