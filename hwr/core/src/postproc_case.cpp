// Case of letters whose capital is a larger copy of the small letter, told
// by the ink's height, and the case the caller asked for.
#include "hwr/api_state.h"
#include "hwr/char_class.h"
#include "hwr/euro_ranges.h"
#include "hwr/matching.h"
#include "hwr/pairwise_dispatch.h"
#include "hwr/postproc.h"

namespace hwr {

namespace {

// Chooses between small and capital forms. ConfirmUpperLowerCode first lets ConfirmCharBySize
// compare the ink's height with the writing area; then it either folds the list to the one
// selected case or offers a capital at rank 1. Both paths can produce the same code twice, so
// duplicates are removed last. RUNON_ChangeCodeByRecMode applies the same folding to several
// results without looking at ink.
constexpr int kMinAreaHeight = 15;

// Lookups fold the code to its small form first, so capitals are not listed.
const uint16_t kSameShapeLower[] = {
    'c',    'o',    'p',    's',    'u',    'v',    'w',    'x',    'z',    0x00E7, 0x00F2, 0x00F3,
    0x00F4, 0x00F5, 0x00F6, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FE, 0x0107, 0x010D, 0x0151,
    0x015B, 0x015F, 0x0161, 0x016B, 0x016F, 0x0171, 0x0173, 0x017A, 0x017C, 0x017E, 0x01A1, 0x01B0,
    0x03BA, 0x03BF, 0x03C1, 0x03C7, 0x03C8, 0x0432, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448,
    0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, 0x0454, 0x0455, 0x0459, 0x045A, 0x045C,
    0x045E, 0x045F, 0x0491, 0x049B, 0x04A3, 0x04AF, 0x04B1, 0x04BB, 0x04D9, 0x04E9};

// Small letters whose capital is offered beside them when both cases are
// selected.
const uint16_t kCapitalTwinLower[] = {'o',    'c',    's',    'u',    'v',    'w',    'z',
                                      0x00E7, 0x00ED, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6,
                                      0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD};

template <size_t N>
bool InList(const uint16_t (&list)[N], uint16_t c) {
  for (uint16_t v : list) {
    if (v == c) return true;
  }
  return false;
}

// False when both cases are selected as well as when neither is.
bool OneCase(uint32_t mode) {
  const uint32_t c = mode & RM_LETTERS;
  return c == RM_UPPER || c == RM_LOWER;
}

// Puts the capital at rank 1 with the best candidate's distance; rank 1
// keeps the other fields of the candidate that stood there.
void OfferCapital(RCRESULT *result, uint16_t capital) {
  // The list must not be empty. With o/10, c/20, e/30 and capital O the result is o/10, O/10,
  // c/20, e/30. A capital already listed moves up from its rank; in a full list without it, the
  // last candidate is lost.
  int n = result->count;
  int at = -1;
  for (int i = 1; i < n && at < 0; i++) {
    if (result->cand[i].code == capital) at = i;
  }
  if (at < 0) {
    if (n < kMaxCands) n++;
    at = n - 1;
  }
  for (int i = at; i > 1; i--) result->cand[i] = result->cand[i - 1];
  result->cand[1].code = capital;
  result->cand[1].dist = result->cand[0].dist;
  result->count = static_cast<int16_t>(n);
}

}  // namespace

int HasSameShapeUpper(uint16_t code) {
  return InList(kSameShapeLower, ToLower(code)) ? 1 : 0;
}

int vrkIsUpperSize(uint16_t code, const KRECT *area, const KRECT *box, int rate) {
  const int16_t hb = static_cast<int16_t>(box->bottom - box->top + 1);
  const int H = area->bottom - area->top + 1;
  // 327 is the tallest height whose hundredfold fits in 16 bits. Taller ink is compared in tenths,
  // where a rate of 65 counts as 60. With an area of 100 rows and a rate of 60, ink of 60 rows is
  // already upper size.
  const bool upper = hb <= 327 ? hb * 100 >= rate * H : hb * 10 >= (rate / 10) * H;
  const bool thorn = code == 0x00FE || code == 0x00DE;
  // For these two codes the verdict is turned round: tall ink means the small letter.
  return upper != thorn ? 1 : 0;
}

// Returns 0 when size is not considered, and 1 once it was judged, even if the order did not
// change. The saved mode must have both cases or symbols selected, since a single case leaves
// nothing to decide.
int ConfirmCharBySize(const VRKRC *ctx, const INKC *inkc, RCRESULT *result) {
  const KRECT &area = _rtWritingArea;
  if (result->count <= 0 || area.bottom - area.top + 1 < kMinAreaHeight) return 0;
  if (_sizeRate < 0 || _sizeRate > 100) return 0;
  if ((_nOrgRecMode & RM_LETTERS) != RM_LETTERS && !(_nOrgRecMode & RM_SYMBOL)) return 0;
  const uint16_t best = result->cand[0].code;
  if (!HasSameShapeUpper(best)) return 0;
  const KRECT box = InkBox(inkc);
  const uint16_t code =
      vrkIsUpperSize(best, &area, &box, _sizeRate) ? ToUpper(best) : ToLower(best);
  // The other case may lie outside the selected alphabets, and then the list stays as it was.
  if (vrkIsValidEuroAlpha(ctx, code)) MakeFirstCand(result, code, ctx->nCand);
  return 1;
}

void ChangeCodeByRecogMode(RCRESULT *result, uint32_t mode) {
  // With symbols but neither case selected, the codes are left alone.
  if ((mode & 0x2C0) == RM_SYMBOL) return;
  for (int i = 0; i < result->count && i < kMaxCands; i++) {
    RCCAND &c = result->cand[i];
    // The capital wins if both cases are set; the callers here pass a mode with exactly one.
    c.code = (mode & RM_UPPER) ? ToUpper(c.code) : ToLower(c.code);
  }
}

void RUNON_ChangeCodeByRecMode(const VRKRC *ctx, RCRESULT *results, int n) {
  if (ctx == nullptr || results == nullptr || !OneCase(ctx->recMode)) return;
  for (int p = 0; p < n; p++) ChangeCodeByRecogMode(&results[p], ctx->recMode);
}

int ConfirmUpperLowerCode(const VRKRC *ctx, const INKC *inkc, RCRESULT *result, int *out) {
  ConfirmCharBySize(ctx, inkc, result);
  if (result->count <= 0) {
    if (out != nullptr) *out = 0;
  } else if (OneCase(_nOrgRecMode)) {
    ChangeCodeByRecogMode(result, _nOrgRecMode);
    // Folding can yield a letter that the selected languages lack, and such candidates are
    // dropped. The index stays put after a removal because the next candidate slides into it.
    for (int i = 0; i < result->count;) {
      if (MatchingEuroLang(ctx, result->cand[i].code)) {
        i++;
      } else {
        RemoveOneCand(result, i);
      }
    }
  } else {
    const uint16_t best = result->cand[0].code;
    // The distance of 0x20 holds for the small letters listed in kCapitalTwinLower: 0x6F gives
    // 0x4F and 0x00E7 gives 0x00C7.
    const uint16_t capital = static_cast<uint16_t>(best - 0x20);
    if (InList(kCapitalTwinLower, best) && vrkIsValidEuroAlpha(ctx, capital))
      OfferCapital(result, capital);
  }
  RemoveDupCands(result);
  return result->count;
}

}  // namespace hwr
