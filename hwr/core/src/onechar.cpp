// One-character recogniser: a fixed sequence of steps, each guarded by the
// recognition mode, with recMode restored before every return.
#include "hwr/onechar.h"

#include "hwr/adapter.h"
#include "hwr/char_class.h"
#include "hwr/crange.h"
#include "hwr/features.h"
#include "hwr/gesture.h"
#include "hwr/hangul_lone.h"
#include "hwr/hangul_mix.h"
#include "hwr/hangul_syllable.h"
#include "hwr/matching.h"
#include "hwr/postproc.h"
#include "hwr/preprocess.h"

namespace hwr {

// Turns one character's ink into a ranked candidate list. CHAR_InitVar checks the input and fills
// _udInkC; then come gestures, the dot, letters with digits and symbols, and Hangul. A gesture or
// a dot ends the run early, while the later steps merge into the same list. The steps narrow
// recMode for the recognisers they call and take it back from _nOrgRecMode. The ink and the Hangul
// list are globals, so two recognitions must not overlap.
INKC _udInkC;
RCRESULT _udHanResult;

namespace {

constexpr int kDotLimit = 7;
constexpr int kShortExtent = 14;
constexpr int16_t kDotDistance = 99;
constexpr uint32_t kNoDotBits = 0x110000;
constexpr uint32_t kHangulBits = 0x10000031;
constexpr uint32_t kSyllableBits = 0x30;
constexpr uint32_t kLoneJamoBits = 0x10000001;

// Leaves *w and *h untouched unless there is exactly one stroke. The extents are differences, so a
// single point measures 0 by 0.
bool Extents(const INKC *inkc, int *w, int *h) {
  if (inkc->nStroke != 1) return false;
  const KRECT box = InkBox(inkc);
  *w = box.right - box.left;
  *h = box.bottom - box.top;
  return true;
}

}  // namespace

// A single point counts whatever the limit. Otherwise both extents must be below it: with 7, a
// mark of 6 by 6 passes and one 7 wide does not.
int IsDotSize(const INKC *inkc, int limit) {
  int w = 0, h = 0;
  if (!Extents(inkc, &w, &h)) return 0;
  return inkc->nPoint <= 1 || (w < limit && h < limit) ? 1 : 0;
}

// Unlike the dot test, the bound itself is included: 14 by 14 is still too short.
int IsTooShort(const INKC *inkc) {
  int w = 0, h = 0;
  if (!Extents(inkc, &w, &h)) return 0;
  return inkc->nPoint <= 1 || (w <= kShortExtent && h <= kShortExtent) ? 1 : 0;
}

uint16_t vrkGetDotSizeCode() {
  return '.';
}

int CHAR_InitVar(VRKRC *ctx, VRKINK *ink, RCRESULT *result, void *, INKC *inkc) {
  if (ctx == nullptr || ink == nullptr || result == nullptr) return 0;
  if ((ctx->recMode & RM_HANGUL) && (ctx->recMode & (RM_KSSM | RM_UNICODE)))
    ctx->recMode |= RM_UNICODE;
  // Saved after RM_UNICODE has been added, so that later restores keep that bit.
  _nOrgRecMode = ctx->recMode;
  if (ink->nStroke < 1 || ink->nStroke > 99 || ink->nPoint < 1 || ink->nPoint > kMaxInkPoints)
    return 0;
  if (ctx->nCand > kMaxCands) ctx->nCand = kMaxCands;
  if (ctx->nCand < 0) ctx->nCand = 1;
  // strokeStart has one entry past the last stroke that must equal nPoint. With starts 0 and 12,
  // 20 points and an end entry of 18, the entry is set to 20. If the last stroke starts at or
  // after nPoint, the ink is refused.
  ink->strokeStart[0] = 0;
  if (ink->strokeStart[ink->nStroke] != ink->nPoint) {
    if (ink->strokeStart[ink->nStroke - 1] >= ink->nPoint) return 0;
    ink->strokeStart[ink->nStroke] = ink->nPoint;
  }
  result->count = 0;
  if (ctx->latinLang & 0x400000) ctx->latinLang = (ctx->latinLang & ~0x400000u) | 0x200000u;
  _pcvtData = &_cvtData;
  return Ink2InkC(inkc, ink) ? 1 : 0;
}

// Adds marks to ctx->option when several kinds of character compete. Mode 0x50, for example, joins
// 0x40 with a Hangul bit and gets mark 0x10. All seven marks together make 0x3F8, the mask that
// the pairwise dispatch and the candidate test check.
int SetOneCharMixedMode(VRKRC *ctx) {
  const uint32_t m = ctx->recMode;
  const bool mixed = ((m & RM_LETTERS) && (m & 0x02000300)) ||
                     ((m & 0x020003C0) && (m & kHangulBits)) ||
                     ((m & RM_DIGIT) && (m & RM_SYMBOLS)) || ((m & 0x280000) && (m & 0x100003F1));
  if (!mixed) return 0;
  static const struct {
    uint32_t mode, mark;
  } kMarks[] = {{0x40, 0x10},  {0x80, 0x08},     {0x100, 0x20},    {0x02000000, 0x40},
                {0x200, 0x80}, {0x80000, 0x100}, {0x200000, 0x200}};
  for (const auto &k : kMarks) {
    if (m & k.mode) ctx->option |= k.mark;
  }
  return 1;
}

int vrkRecognizeOneChar(VRKRC *ctx, VRKINK *ink, RCRESULT *result) {
  if (!CHAR_InitVar(ctx, ink, result, nullptr, &_udInkC)) return 0;
  const bool dot = IsDotSize(&_udInkC, kDotLimit) != 0;
  // Ink this small is not tried as a gesture. If no other mode bits remain, the zero test further
  // down ends the call with 0.
  if ((ctx->recMode & 0x80020400) && IsTooShort(&_udInkC))
    ctx->recMode &= ~(0x80000000u | RM_GESTURE_EX | RM_GESTURE);
  if (ctx->recMode & RM_GESTURE) {
    const int code = vrkRecognizeGesture(ctx, &_udInkC, nullptr);
    if (code != 0) {
      result->count = 1;
      result->cand[0] = RCCAND{static_cast<uint16_t>(code), 0, 0, 0, 0, 0, 0};
      ctx->recMode = _nOrgRecMode;
      return 1;
    }
    ctx->recMode &= ~(RM_GESTURE | RM_GESTURE_EX);
  }
  const uint32_t m = ctx->recMode;
  if (!(m & kNoDotBits) && !((m & RM_DIGIT) && (m & 0x284000)) && (m & 0x28C3C0) && dot) {
    if (_nUserCharSet <= 0 || IsUserCharSet(vrkGetDotSizeCode())) {
      result->count = 1;
      result->cand[0] = RCCAND{vrkGetDotSizeCode(), kDotDistance, 0, 0, 0, 0, 0};
      // The location test may still put a middle dot in front when the ink lies high enough in the
      // writing area.
      ConfirmSymbolByLocation(ctx, result, &_udInkC);
    }
    ctx->recMode = _nOrgRecMode;
    CRANGE_ConvertAlnumDistance(result, 1);
    return 1;
  }
  if (ctx->recMode == 0) {
    ctx->recMode = _nOrgRecMode;
    return 0;
  }
  SetOneCharMixedMode(ctx);
  int r = 0;
  if (ctx->recMode & 0x3C0) {
    const uint32_t kept = ctx->recMode;
    // Hangul bits are hidden for this call only; kept brings them back for the post-processing.
    ctx->recMode &= ~(RM_HANGUL | RM_HANGUL2);
    r = vrkRecognizeAlnum(ctx, &_udInkC, result);
    ctx->recMode = kept;
    int found = 0;
    // The number step runs only if the first returned 0. Both must see raw distances, because the
    // dot test compares them with 1000, so the conversion follows.
    if (CHAR_EngPostProcessing(ctx, ink, result, nullptr, &_udInkC, &found) ||
        CHAR_NumPostProcessing(ctx, &_udInkC, ink, result)) {
      ctx->recMode = _nOrgRecMode;
      return 1;
    }
    CRANGE_ConvertAlnumDistance(result, ink->nStroke);
  }
  // Hangul steps: syllables merged into the list and confirmed against
  // Latin look-alikes, then lone jamo on the distance scale of the others.
  if (!dot && (_nOrgRecMode & kHangulBits)) {
    int h = 0, j = 0, found = 0;
    if (_nOrgRecMode & kSyllableBits) {
      // Each pass hides the other's bits. Both write _udHanResult, so the syllables have to be
      // merged before the jamo pass overwrites them.
      ctx->recMode = _nOrgRecMode & ~kLoneJamoBits;
      h = vrkRecognizeHangul(ctx, &_udInkC, &_udHanResult, nullptr);
      if (h) {
        mergeVrkResult(result, &_udHanResult);
        SimiarMixPairwise(ctx, &_udInkC, result);
      }
      CHAR_HanPostProcessing(ctx, ink, result, nullptr, &_udInkC, &found);
    }
    if (_nOrgRecMode & kLoneJamoBits) {
      ctx->recMode = _nOrgRecMode & ~kSyllableBits;
      j = vrkRecognizeHangulJasoIn(ctx, ink, 0, ink->nStroke, &_udInkC, &_udHanResult);
      if (j) {
        CRANGE_ConvertDistance(&_udHanResult, 0);
        mergeVrkResult(result, &_udHanResult);
        CHAR_HanPostProcessing(ctx, ink, result, nullptr, &_udInkC, &found);
      }
    }
    h = h || j;
    ctx->recMode = _nOrgRecMode;
    return r | h;
  }
  ctx->recMode = _nOrgRecMode;
  if (ctx->recMode & RM_UNICODE) {
    // Codes 128 to 159 index a table from 0 to 31 and are replaced in place.
    for (int i = 0; i < result->count && i < kMaxCands; i++) {
      uint16_t &c = result->cand[i].code;
      if (c >= 128 && c <= 159) c = _latin1Symbol[c - 128];
    }
  }
  return result->count > 0 ? 1 : 0;
}

}  // namespace hwr
