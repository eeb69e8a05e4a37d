// 8-bit text routines with the agent's own NULL and case rules.
#include "tnc_str.h"

#include <string.h>

#include "tnc_char.h"
#include "tnc_mem.h"

namespace {

// Compares, searches and copies zero-terminated 8-bit text. The exact and the case-blind variants
// share the templates find() and compareN(), which take byte() or folded() as their way to read a
// character; both read it as unsigned char, so bytes from 0x80 up do not turn negative. The
// comparisons and plain copies need non-null text, while the searches and tncStrDup() answer a
// null text with null.
inline unsigned byte(const char *s, uint32_t i) {
  return static_cast<unsigned char>(s[i]);
}
inline unsigned folded(const char *s, uint32_t i) {
  return static_cast<unsigned>(tncToLower(static_cast<unsigned char>(s[i])));
}

// Tries each start in h in turn. The test of h[i + k] stops a needle that is longer than the rest
// of h from reading past its end.
template <unsigned (*At)(const char *, uint32_t)>
char *find(const char *h, const char *n) {
  uint32_t nl = tncStrLen(n);
  for (uint32_t i = 0; h[i]; ++i) {
    uint32_t k = 0;
    while (k < nl && h[i + k] && At(h, i + k) == At(n, k)) ++k;
    if (k == nl) return const_cast<char *>(h + i);
  }
  return nullptr;
}

// The index stops at n - 1 at the latest, and the pair found there decides: "abc" against "abd"
// gives 0 for n = 2 and -1 for n = 3.
template <unsigned (*At)(const char *, uint32_t)>
int compareN(const char *a, const char *b, uint32_t n) {
  if (n == 0) return 0;
  uint32_t i = 0;
  while (i + 1 < n && a[i] && At(a, i) == At(b, i)) ++i;
  return static_cast<int>(At(a, i)) - static_cast<int>(At(b, i));
}

}  // namespace

char *tncStrCat(char *dst, const char *src) {
  return strcat(dst, src);
}
char *tncStrCpy(char *dst, const char *src) {
  return strcpy(dst, src);
}

// Fills the rest of the n bytes with zeros, but a src of n or more characters leaves dst without a
// terminator.
char *tncStrNCpy(char *dst, const char *src, uint32_t n) {
  uint32_t i = 0;
  for (; i < n && src[i]; ++i) dst[i] = src[i];
  for (; i < n; ++i) dst[i] = '\0';
  return dst;
}

uint32_t tncStrLen(const char *s) {
  return s ? static_cast<uint32_t>(strlen(s)) : 0;
}

char *tncStrChr(const char *s, int ch) {
  if (!s) return nullptr;
  return const_cast<char *>(strchr(s, ch));
}

char *tncStrRChr(const char *s, int ch) {
  if (!s) return nullptr;
  char c = static_cast<char>(ch);
  for (uint32_t i = tncStrLen(s); i >= 1; --i) {
    if (s[i] == c) return const_cast<char *>(s + i);
  }
  return nullptr;
}

int tncStrCmp(const char *a, const char *b) {
  uint32_t i = 0;
  while (a[i] && byte(a, i) == byte(b, i)) ++i;
  if (byte(a, i) == byte(b, i)) return 0;
  // Just the sign is returned, whereas tncStrICmp() returns the difference of the two characters.
  return byte(a, i) < byte(b, i) ? -1 : 1;
}

int tncStrICmp(const char *a, const char *b) {
  uint32_t i = 0;
  while (a[i] && folded(a, i) == folded(b, i)) ++i;
  return static_cast<int>(folded(a, i)) - static_cast<int>(folded(b, i));
}

int tncStrNCmp(const char *a, const char *b, uint32_t n) {
  return compareN<byte>(a, b, n);
}
int tncStrNICmp(const char *a, const char *b, uint32_t n) {
  return compareN<folded>(a, b, n);
}

char *tncStrStr(const char *h, const char *n) {
  // An empty needle counts as not found here; tncStrIStr() returns h for it.
  if (!h || tncStrLen(n) == 0) return nullptr;
  return find<byte>(h, n);
}

char *tncStrIStr(const char *h, const char *n) {
  if (!h || !n) return nullptr;
  if (!*n) return const_cast<char *>(h);
  return find<folded>(h, n);
}

char *tncStrDup(const char *s) {
  if (!s) return nullptr;
  uint32_t n = tncStrLen(s);
  char *copy = static_cast<char *>(tncMemAlloc(n + 1));
  // The terminator is already there, as tncMemAlloc() zero-fills the block.
  if (copy) memcpy(copy, s, n);
  return copy;
}

int tncStrNibbleSwap(const char *in, uint32_t inSize, char *out, uint32_t outSize) {
  if (!out || outSize == 0) return 1;
  // The output is at most 127 bytes and a zero, less when either size is smaller. A null input
  // gives an empty text.
  uint32_t limit = outSize - 1;
  if (limit > 127) limit = 127;
  if (limit > inSize) limit = inSize;
  uint32_t i = 0;
  for (; in && i < limit && in[i]; ++i) {
    unsigned b = static_cast<unsigned char>(in[i]);
    // The halves of each byte change places: 0x21 becomes 0x12.
    out[i] = static_cast<char>(((b << 4) | (b >> 4)) & 0xFF);
  }
  out[i] = '\0';
  return 1;
}
