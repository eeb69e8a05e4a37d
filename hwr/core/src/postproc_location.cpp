// Symbols told apart by where and how tall the ink lies in the writing area:
// apostrophe or comma, dash or underscore, dot or middle dot.
#include "hwr/api_state.h"
#include "hwr/matching.h"
#include "hwr/pairwise_dispatch.h"
#include "hwr/postproc.h"
#include "hwr/preprocess.h"

namespace hwr {

namespace {

// Replaces the best candidate when another symbol suits the ink's place better.
// vrkSymbolOfLocation only decides: 0 keeps the code, kNoCode rejects it, and any other value is
// the replacement. ConfirmSymbolByLocation applies the answer to the list against the global
// writing area. InkBox supplies the bounds here and to the other post-processing steps.
constexpr int kMinAreaHeight = 15;
constexpr uint16_t kMiddleDot = 0x00B7;

bool OneOf(uint16_t c, const char *set) {
  for (const char *p = set; *p != 0; p++) {
    if (c == static_cast<uint8_t>(*p)) return true;
  }
  return false;
}

}  // namespace

KRECT InkBox(const INKC *inkc) {
  KRECT box;
  // The count is held within the point array before it is used as a range.
  const int n =
      inkc->nPoint < 0 ? 0 : (inkc->nPoint > kMaxInkCPoints ? kMaxInkCPoints : inkc->nPoint);
  PREP_GetBoundingRectangle(inkc->points, 0, n, &box);
  return box;
}

uint16_t vrkSymbolOfLocation(const VRKRC *ctx, uint16_t code, const KRECT *box, const KRECT *area) {
  const int H = area->bottom - area->top + 1;
  if (H < kMinAreaHeight) return 0;
  const int h = box->bottom - box->top + 1;
  // In an area of rows 0 to 99, ink of 25 rows is tall, and ink ending at row 49 is high while row
  // 50 is not.
  const bool tall = 4 * h >= H;
  const bool high = 2 * (box->bottom - area->top) < H;
  if (OneOf(code, "'),/1>]l|}")) {
    if (tall) return code == '\'' || code == ',' ? kNoCode : 0;
    if ((ctx->recMode & RM_SYMBOLS) || (ctx->option & 0x3)) return high ? '\'' : ',';
    return 0;
  }
  if (OneOf(code, "(<{")) return !tall && high ? '\'' : 0;
  // The top must lie more than two thirds down: from row 67 of 100.
  if (code == '-') return 3 * (box->top - area->top) > 2 * H ? '_' : 0;
  if (code == '.') {
    return IsSameMode(ctx, kMiddleDot) && 5 * (box->bottom - area->top) < 3 * H ? kMiddleDot : 0;
  }
  if (code == '\\') return !tall && high ? '`' : 0;
  if (code == '`') return 8 * h > 5 * H ? '\\' : 0;
  return 0;
}

int ConfirmSymbolByLocation(const VRKRC *ctx, RCRESULT *result, const INKC *ink) {
  if (result->count <= 0) return 0;
  const KRECT box = InkBox(ink);
  const uint16_t a = vrkSymbolOfLocation(ctx, result->cand[0].code, &box, &_rtWritingArea);
  if (a == 0) return 0;
  if (a == kNoCode) {
    // The runner-up takes over the first distance. A lone candidate stays, as there is nothing to
    // put in its place.
    if (result->count >= 2) MakeFirstCand(result, result->cand[1].code, ctx->nCand);
    return 1;
  }
  // Works on a copy, so the symbol bit added for this test does not reach the caller's mode.
  VRKRC test = *ctx;
  if (test.recMode & 0x8000) test.recMode |= RM_SYMBOL;
  if (IsSameMode(&test, a)) MakeFirstCand(result, a, ctx->nCand);
  return 1;
}

}  // namespace hwr
