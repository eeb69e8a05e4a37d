/*
 * Finds a letter code in the table of its script range and tells whether the enabled languages
 * accept it, by testing the language masks of the entry against those of the recognizer settings.
 */
#include "hwr/euro_ranges.h"

namespace hwr {

int FindEuroCodeRange(uint16_t code) {
  if (code >= 0x00C0 && code <= 0x00FF) return ER_LATIN1;
  if (code >= 0x0100 && code <= 0x01B0) return ER_LATINEXA;
  if (code >= 0x0386 && code <= 0x03CE) return ER_GREEK;
  if (code >= 0x0401 && code <= 0x04E9) return ER_CYRILLIC;
  return ER_OTHER;
}

const EUROCODE *FindEuroCode(uint16_t code) {
  const EUROCODEINFO &info = _stEuroCodeInfo[FindEuroCodeRange(code)];
  if (info.count == 0) return nullptr;
  const EUROCODE *t = info.table;
  int lo = 0, hi = info.count - 1;
  // Needs a table ascending by code. Halving stops at two neighbours, which the loop below
  // compares.
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (code < t[mid].code) {
      hi = mid;
    } else if (code == t[mid].code) {
      return &t[mid];
    } else {
      lo = mid;
    }
  }
  for (int i = lo; i <= hi; i++) {
    if (t[i].code == code) return &t[i];
  }
  return nullptr;
}

int vrkIsValidEuroAlpha(const VRKRC *rc, uint16_t code) {
  if (code == 0 || code == kNoCode) return 0;
  // Codes up to 126 pass whatever languages are enabled.
  if (code <= 126) return 1;
  const EUROCODE *e = FindEuroCode(code);
  if (e == nullptr) return 0;
  if (e->latinMask & rc->latinLang) return 1;
  return (e->otherMask & rc->euroLang) ? 1 : 0;
}

}  // namespace hwr
