// Memory, string and sort routines of the engine's C-library subset.
#include "hwr/klib.h"

#include "hwr/alloc.h"

namespace hwr {

// Provides the memory, string and sort routines that the engine uses in place of the C library's,
// as plain loops over bytes or 16-bit units. They trust their arguments: apart from KLIB_strtok
// and RecResFilter, none tests for null. KLIB_strtok alone keeps state between calls, and
// RecResFilter alone allocates memory, which it frees before returning.
void *KLIB_memset(void *p, int value, uint32_t n) {
  uint8_t *d = static_cast<uint8_t *>(p);
  for (uint32_t i = 0; i < n; i++) d[i] = static_cast<uint8_t>(value);
  return p;
}

// Copies from low to high addresses, so overlapping ranges come out right only if dst lies below
// src.
void *KLIB_memcpy(void *dst, const void *src, uint32_t n) {
  uint8_t *d = static_cast<uint8_t *>(dst);
  const uint8_t *s = static_cast<const uint8_t *>(src);
  for (uint32_t i = 0; i < n; i++) d[i] = s[i];
  return dst;
}

uint32_t KLIB_strlen(const char *s) {
  uint32_t n = 0;
  while (s[n] != '\0') n++;
  return n;
}

uint32_t KLIB_wcslen(const uint16_t *w) {
  uint32_t n = 0;
  while (w[n] != 0) n++;
  return n;
}

int KLIB_strcmp(const char *a, const char *b) {
  // Compared as unsigned bytes, so values from 0x80 up sort after ASCII whatever the sign of char.
  const uint8_t *x = reinterpret_cast<const uint8_t *>(a);
  const uint8_t *y = reinterpret_cast<const uint8_t *>(b);
  while (*x != 0 && *x == *y) {
    x++;
    y++;
  }
  return static_cast<int>(*x) - static_cast<int>(*y);
}

int KLIB_strncmp(const char *a, const char *b, uint32_t n) {
  const uint8_t *x = reinterpret_cast<const uint8_t *>(a);
  const uint8_t *y = reinterpret_cast<const uint8_t *>(b);
  if (n == 0) n = 1;
  // A terminator does not end the loop; both sides must have n readable bytes unless they differ
  // earlier.
  for (uint32_t i = 0; i < n; i++) {
    if (x[i] != y[i]) return static_cast<int>(x[i]) - static_cast<int>(y[i]);
  }
  return 0;
}

char *KLIB_strcpy(char *dst, const char *src) {
  uint32_t i = 0;
  // Tests after the copy, so the terminator is copied as well.
  do {
    dst[i] = src[i];
  } while (src[i++] != '\0');
  return dst;
}

char *KLIB_strcat(char *dst, const char *src) {
  KLIB_strcpy(dst + KLIB_strlen(dst), src);
  return dst;
}

static bool IsDelim(char c, const char *delim) {
  for (; *delim != '\0'; delim++) {
    if (*delim == c) return true;
  }
  return false;
}

// Splits s in place by writing zeros over delimiters, so s must be writable. Runs of delimiters
// count as one: "a,,b" gives "a" and "b". Pass null to go on with the same string.
char *KLIB_strtok(char *s, const char *delim) {
  // One position for the whole program, so two strings cannot be split in turn.
  static char *next;
  if (s == nullptr) s = next;
  if (s == nullptr) return nullptr;
  while (*s != '\0' && IsDelim(*s, delim)) s++;
  if (*s == '\0') {
    next = nullptr;
    return nullptr;
  }
  char *token = s;
  while (*s != '\0' && !IsDelim(*s, delim)) s++;
  if (*s != '\0') {
    *s = '\0';
    next = s + 1;
  } else {
    next = nullptr;
  }
  return token;
}

static void SwapBytes(uint8_t *a, uint8_t *b, uint32_t size) {
  for (uint32_t i = 0; i < size; i++) {
    uint8_t t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
}

// A shell sort that works in place by swaps and needs no extra memory. Equal elements may change
// their order.
void KLIB_qsort(void *base, uint32_t count, uint32_t size,
                int (*compare)(const void *, const void *)) {
  if (count == 0 || size < 2) return;
  uint8_t *b = static_cast<uint8_t *>(base);
  // The gaps run 1, 4, 13 and so on. For 100 elements the limit is 33, so the passes use 13, 4 and
  // 1; the last, with gap 1, completes the order.
  uint32_t gap = 1;
  while (3 * gap + 1 < (count - 1) / 3) gap = 3 * gap + 1;
  for (; gap > 0; gap /= 3) {
    for (uint32_t i = gap; i < count; i++) {
      for (uint32_t j = i; j >= gap && compare(b + (j - gap) * size, b + j * size) > 0; j -= gap) {
        SwapBytes(b + (j - gap) * size, b + j * size, size);
      }
    }
  }
}

// Removes zero codes and keeps the order of the rest: 5, 0, 7 becomes 5, 7 with n 2. Entries
// behind the new count keep their old values. A return of 0 means nothing was changed.
int RecResFilter(uint16_t *codes, int *n) {
  if (codes == nullptr || n == nullptr || *n <= 0) return 0;
  uint16_t *tmp = static_cast<uint16_t *>(vrkAlloc(static_cast<uint32_t>(*n) * 2u));
  if (tmp == nullptr) return 0;
  int kept = 0;
  for (int i = 0; i < *n; i++) {
    if (codes[i] != 0) tmp[kept++] = codes[i];
  }
  for (int i = 0; i < kept; i++) codes[i] = tmp[i];
  vrkFree(tmp);
  *n = kept;
  return 1;
}

}  // namespace hwr
