// The accelerometer offsets text kept in the driver's calibration file.
#include <limits.h>
#include <stdio.h>

#include "ecs_drivers.h"

namespace {

// Parses and prints three offsets as text; reading is bounded by a length and needs no terminating
// zero. The parser alternates literal and parse_int over one shared position and stops at the
// first mismatch, while the recogniser checks three letters at fixed places.
bool is_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// One "%d": optional white space, sign, at least one digit; saturates.
bool parse_int(const char *t, size_t len, size_t *pos, int *out) {
  size_t p = *pos;
  while (p < len && is_space(t[p])) ++p;
  bool neg = false;
  if (p < len && (t[p] == '+' || t[p] == '-')) neg = t[p++] == '-';
  if (p >= len || t[p] < '0' || t[p] > '9') return false;
  long long v = 0;
  while (p < len && t[p] >= '0' && t[p] <= '9') {
    // Stops growing once past 2147483648 but still consumes the digits, so a long number cannot
    // overflow 64 bits before the clamps below.
    if (v <= static_cast<long long>(INT_MAX) + 1) v = v * 10 + (t[p] - '0');
    ++p;
  }
  if (neg) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  *out = static_cast<int>(v);
  *pos = p;
  return true;
}

bool literal(const char *t, size_t len, size_t *pos, const char *lit) {
  for (; *lit; ++lit, ++*pos)
    if (*pos >= len || t[*pos] != *lit) return false;
  return true;
}

}  // namespace

extern "C" int ecs_offsets_recognised(const char *text, size_t len) {
  return text && len > 14 && text[0] == 'x' && text[7] == 'y' && text[14] == 'z';
}

extern "C" int ecs_offsets_parse(const char *text, size_t len, int out[3]) {
  static const char *const kLead[3] = {"x:", ",y:", ",z:"};
  if (!text || !out) return 0;
  size_t pos = 0;
  int n = 0;
  for (; n < 3; ++n) {
    // "x:5,y:6" gives 2 and leaves out[2] as it was.
    if (!literal(text, len, &pos, kLead[n]) || !parse_int(text, len, &pos, &out[n])) break;
  }
  return n;
}

extern "C" int ecs_offsets_format(char *out, size_t size, const int offsets[3]) {
  // Four characters a value put y at 7 and z at 14, where the recogniser looks:
  // x:0012,y:-034,z:0005. A five-character value shifts what follows it.
  int n = snprintf(out, size, "x:%04d,y:%04d,z:%04d\n", offsets[0], offsets[1], offsets[2]);
  if (n < 0) return 0;
  return static_cast<size_t>(n) < size ? n : static_cast<int>(size) - 1;
}
