// ASCII case-insensitive comparison of AT text, whatever the C library's locale.
#include "ql_classifier.h"

namespace {
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

int ql_strncasecmp(const char *a, const char *b, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(lower(a[i]));
    unsigned char y = static_cast<unsigned char>(lower(b[i]));
    if (x != y) return x - y;
    if (x == 0) return 0;
  }
  return 0;
}
