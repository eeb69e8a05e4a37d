// Vowel search of a Hangul syllable: the resampled points are cut into
// horizontal and vertical runs, chains of runs grow through an automaton whose
// states are vowel codes, and every chain that passes the vowel's shape and
// the positions of the consonant boxes it implies becomes a hypothesis.
#ifndef HWR_HANGUL_VSEARCH_H
#define HWR_HANGUL_VSEARCH_H

#include "hwr/hangul_records.h"

namespace hwr {

constexpr int kMaxHVSegments = 50;
constexpr int kMaxSegNodes = 80;
constexpr int kMaxChain = 5;
constexpr int kMaxJungCand = 50;

extern HVSEGMENT _udHVsegment[kMaxHVSegments];
extern int _cHVsegment;
extern HVSEGMENT _udSegStack[kMaxSegNodes];
extern HVSEGMENT _udStrokeStack[kMaxChain];
extern JUNGCAND _udJungCand[kMaxJungCand];
extern int _cJungCand;

int SRCH_SearchVowel(const VRKRC *rc, const PREPDATA *sampled);
int SRCH_PutHVSegment(const PREPDATA *sampled);
void SRCH_ExpandHVSegment(const PREPDATA *sampled);
int SRCH_GetNextState(int state, int type);
int SRCH_VerifyPutVowel(const VRKRC *rc, const PREPDATA *sampled, const HVSEGMENT *chain, int len,
                        int code);

int SRCH_CheckIIStart(const KPOINTB &p);
int SRCH_CheckLongVertEnd(const KPOINTB &p);
int SRCH_CheckLongHorizStart(const KPOINTB &p);
int SRCH_CheckLongHorizEnd(const KPOINTB &p);

}  // namespace hwr

#endif
