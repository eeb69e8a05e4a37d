// Blocks of a Hangul line: strokes grouped into pieces of at most one
// syllable by overlap and containment, with a look-ahead over strokes that
// lie apart, and the merges of blocks that make one syllable together.
#include "hwr/alloc.h"
#include "hwr/hangul_sentence.h"
#include "hwr/krect.h"

namespace hwr {

namespace {

bool Mixing(const VRKRC *rc) {
  return (rc->option & kOptionMixing) != 0;
}

// A stroke starts at least t inside the block, or the block contains it.
bool Joins(const VRKRC *rc, const KRECT &K, const KRECT &R, int t) {
  return K.right - t >= R.left || WORD_Contain(rc, K, R);
}

// The list under construction: a head node whose next is the first block.
struct Builder {
  BLK head{};
  BLK *last = &head;
  bool failed = false;
  void Close(const KRECT &box, int first, int end) {
    if (failed) return;
    BLK *b = WORD_InsertBlock(last, box, static_cast<int16_t>(WORD_DecideHV(box)),
                              static_cast<int16_t>(first), static_cast<int16_t>(end));
    if (b == nullptr) {
      failed = true;
      return;
    }
    last = b;
  }
};

void Absorb(BLK *q, BLK *r, const KRECT &box, int16_t flag) {
  q->box = box;
  q->end = r->end;
  q->flag = flag;
  q->next = r->next;
  vrkFree(r);
}

}  // namespace

int WORD_DecideHV(const KRECT &box) {
  const int w = box.right - box.left + 1, h = box.bottom - box.top + 1;
  if (3 * w > 10 * h) return kShapeFlat;
  if (10 * w < 3 * h) return kShapeTall;
  return kShapeNeither;
}

int WORD_Contain(const VRKRC *rc, const KRECT &K, const KRECT &B) {
  if (Mixing(rc) && Height(B) < 8 && Width(B) <= 7) return 0;
  const bool leftOf = B.left < K.left || B.right < K.right;
  if (B.top >= K.bottom && leftOf) return 1;
  if (WORD_DecideHV(K) == kShapeTall && B.top < K.bottom - Height(K) / 4) return 0;
  if (WORD_DecideHV(B) == kShapeTall && B.top + Height(B) / 4 < K.bottom) return 0;
  if (leftOf) return 1;
  const int m = Min(Width(K), Width(B));
  return (m == 0 ? 7 : 7 * m) < 10 * (K.right - B.left) ? 1 : 0;
}

BLK *WORD_BlockSegment(const VRKRC *rc, const VRKINK *ink, int t, int S, int *count) {
  if (count != nullptr) *count = 0;
  const int n = ink->nStroke;
  if (n >= kMaxInkStrokes || n <= 0) return nullptr;
  const KRECT *R = _udRectBound;
  Builder list;
  KRECT K = R[0];
  int f = 0, g = 0, blocks = 0;
  auto close = [&](const KRECT &box, int end) {
    list.Close(box, f, end);
    blocks++;
  };
  for (int i = 1; i < n;) {
    if (Joins(rc, K, R[i], t)) {
      const KRECT before = K;
      if (WORD_MakeRect(rc, &K, R[i], S, g) && i - f != kMaxBlockStrokes) {
        i++;
        continue;
      }
      close(before, i);
      K = R[i], f = i++;
      continue;
    }
    if (!(R[i - 1].top < R[i].bottom)) {
      close(K, i);
      K = R[i], f = i++;
      continue;
    }
    // Look ahead for a later stroke that joins the block: the strokes
    // between belong to the same syllable.
    int found = -1;
    for (int j = i + 1; j < n && j - f <= kMaxBlockStrokes; j++) {
      if ((rc->recMode & kModeLines) && R[j].right < R[j - 1].left &&
          2 * (R[j - 1].right - R[j].left) > 3 * S) {
        if (R[j - 1].right - R[0].left >= 3 * S) break;
        g = IsGoodOneHangul(rc, ink);
        if (g == 0) break;
      }
      if (Joins(rc, K, R[j], t)) {
        found = j;
        break;
      }
    }
    if (found < 0) {
      close(K, i);
      K = R[i], f = i++;
      continue;
    }
    const KRECT before = K;
    bool all = true;
    for (int k = i; k <= found && all; k++) all = WORD_MakeRect(rc, &K, R[k], S, g) != 0;
    if (all) {
      i = found + 1;
      continue;
    }
    close(before, i);
    K = R[i], f = i++;
  }
  close(K, n);
  if (list.failed) {
    WORD_FreeBlock(list.head.next);
    return nullptr;
  }
  if (count != nullptr) *count = blocks;
  return list.head.next;
}

int WORD_ThreeBlockCheck(const VRKRC *rc, const BLK *A, const BLK *B, const BLK *C, int H, int Z) {
  if (Mixing(rc) || (rc->recMode & kModeLoneJamo) || C == nullptr) return 0;
  const KRECT *R = _udRectBound;
  const KRECT &a = A->box, &b = B->box, &c = C->box;
  if (B->flag == kShapeFlat && C->flag != kShapeTall && R[A->end - 1].top < R[B->first].bottom &&
      b.right - c.left <= 1) {
    return 1;
  }
  KRECT D = R[C->first];
  if (4 * Height(D) < Width(D) && C->end - C->first > 1) D = Union(D, R[C->first + 1]);
  const double Zr = 0.3 * Z;
  if (H / 4 >= Height(b) && D.bottom < b.top) {
    const int gAB = b.left - a.right;
    return gAB < Height(b) + (c.left - b.right) && b.bottom - Z / 3 < D.top && Zr > gAB;
  }
  return a.bottom - Height(a) / 2 < b.top && D.bottom < b.top && Zr > b.left - a.right;
}

int WORD_TwoBlockCheck(const VRKRC *rc, const BLK *A, const BLK *B, int edge, int i, int H, int W) {
  if (Mixing(rc) || (rc->recMode & kModeLoneJamo)) return 0;
  const KRECT &a = A->box, &b = B->box;
  if (edge && i == 0) return Height(a) < H / 3 || Width(a) < W / 3;
  if (edge) return Height(b) < H / 3 || Width(b) < W / 3 || a.bottom < b.top;
  return a.bottom < b.top;
}

namespace {

// One merge pass over the given number of steps: a block that may merge
// with its successor (by the box test with the given line height and the
// check) absorbs it and stays current; otherwise the successor becomes
// current.
template <typename Check>
int MergePass(const VRKRC *rc, BLK *first, int steps, int height, int16_t flag, Check check) {
  int merges = 0;
  BLK *q = first;
  for (int i = 0; i < steps && q != nullptr && q->next != nullptr; i++) {
    BLK *r = q->next;
    KRECT box = q->box;
    if (WORD_MakeRect(rc, &box, r->box, height, 0) && check(q, r, i)) {
      Absorb(q, r, box, flag);
      merges++;
    } else {
      q = r;
    }
  }
  return merges;
}

}  // namespace

int WORD_ThreeBlockMerge(const VRKRC *rc, BLK *first, int n, int H, int Z) {
  return MergePass(rc, first, n - 2, 0, kFlagThreeMerged, [&](const BLK *q, const BLK *r, int) {
    return WORD_ThreeBlockCheck(rc, q, r, r->next, H, Z);
  });
}

int WORD_TwoBlockMerge(const VRKRC *rc, BLK *first, int c, int H, int W, int Z) {
  return MergePass(rc, first, c - 1, Z, kShapeNeither, [&](const BLK *q, const BLK *r, int i) {
    return WORD_TwoBlockCheck(rc, q, r, i == 0 || i == c - 2, i, H, W);
  });
}

int WORD_MergeBasicBlock(const VRKRC *rc, BLK *first, int n, int H, int W, int Z) {
  const int three = n >= 3 ? WORD_ThreeBlockMerge(rc, first, n, H, Z) : 0;
  const int c = n - three;
  const int two = c > 1 ? WORD_TwoBlockMerge(rc, first, c, H, W, Z) : 0;
  return three + two;
}

}  // namespace hwr
