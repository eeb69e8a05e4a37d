// 16-bit (UCS-2) text routines, zero-terminated.
#include "tnc_wstr.h"

#include <string.h>

// Copies, measures, searches and fills 16-bit text, with lengths and counts in units, not bytes.
uint16_t *tncWStrCpy(uint16_t *dst, const uint16_t *src) {
  uint32_t i = 0;
  do {
    dst[i] = src[i];
  } while (src[i++]);
  return dst;
}

uint16_t *tncWStrNCpy(uint16_t *dst, const uint16_t *src, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    dst[i] = src[i];
    // Stops once the zero is copied and pads nothing; without a zero in the first n units, dst is
    // left unterminated.
    if (!src[i]) break;
  }
  return dst;
}

uint32_t tncWStrLen(const uint16_t *s) {
  if (!s) return 0;
  uint32_t n = 0;
  while (s[n]) ++n;
  return n;
}

uint16_t *tncWStrChr(const uint16_t *s, uint16_t unit) {
  if (!s) return nullptr;
  for (; *s; ++s) {
    if (*s == unit) return const_cast<uint16_t *>(s);
  }
  return nullptr;
}

uint16_t *tncWMemSet(uint16_t *p, uint16_t unit, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) *p++ = unit;
  // p has moved along, so the result points just past the last unit written.
  return p;
}

uint16_t *tncWMemCpy(uint16_t *dst, const uint16_t *src, uint32_t n) {
  if (!dst || !src) return nullptr;
  memcpy(dst, src, static_cast<size_t>(n) * sizeof(uint16_t));
  return dst;
}
