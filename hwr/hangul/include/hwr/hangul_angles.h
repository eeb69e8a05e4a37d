// Direction and turn angles of the Hangul recogniser, in 5-degree steps
// counted counter-clockwise from rightward (90 upward on the screen).
#ifndef HWR_HANGUL_ANGLES_H
#define HWR_HANGUL_ANGLES_H

#include "hwr/records.h"

namespace hwr {

// width 1: p and q point at KPOINTB; width 2: at KPOINT; else 270.
int PAIR_TwoPtAngle(const void *p, const void *q, int width);
int PAIR_ThreePtAngle(const KPOINT *p, const KPOINT *q, const KPOINT *r);
int PAIR_ThreePtAngleB(const KPOINTB *p, const KPOINTB *q, const KPOINTB *r);
int PAIR_DirectionAngle(const KPOINTB *p, const KPOINTB *q, const KPOINTB *r);
// Turn at ink point c of stroke k of the normalised ink.
int PAIR_BetweenAngle(const INKC *ink, int k, int c);

}  // namespace hwr

#endif
