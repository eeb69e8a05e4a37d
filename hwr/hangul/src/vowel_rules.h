// The rules of the vowel search that judge one chain of runs as a given
// vowel: its shape, the initial and final boxes it leaves, its penalty.
#ifndef HWR_HANGUL_VOWEL_RULES_H
#define HWR_HANGUL_VOWEL_RULES_H

#include "hwr/hangul_records.h"

namespace hwr {

// One chain of runs over the resampled points, with the boxes it implies.
struct VowelView {
  const PREPDATA *d;
  const HVSEGMENT *chain;
  int len;
  KRECT cho;      // initial box
  KRECT jung;     // vowel box
  KRECT jong;     // final box; top -1 when there is no final
  int jongStart;  // first point of the final box

  int X(int i) const { return d->points[i].x; }
  int Y(int i) const { return d->points[i].y; }
  const HVSEGMENT &S(int k) const { return chain[k]; }
  const HVSEGMENT &L(int back) const { return chain[len - 1 - back]; }
  bool AtStrokeStart(int point) const;
  int StrokeOf(int point) const;
};

int SRCH_VerifyPosition(const VowelView &v, int code);
int SRCH_VerifyChoJungPosition(const VowelView &v, int code);
int SRCH_VerifyJungJongPosition(const VowelView &v, int code);
int SRCH_AddShapeConfirmPenalty(const VowelView &v, int code);

}  // namespace hwr

#endif
