// Text forms of the provider requests and replies, and the escapes of user text.
#include "javakvd_text.h"

#include <stdio.h>
#include <string.h>

#include "tnc_char.h"
#include "tnc_mem.h"
#include "tnc_str.h"

namespace {

// Builds the text of a provider request and reads the lists, numbers and cards that replies carry.
// A request is a three-digit code, the arguments and the end mark, while user text has its commas
// and line feeds swapped for single control bytes and back. No state is kept between calls, and
// the functions returning char * give a new block, or null for null input or a failed allocation.
constexpr uint32_t kIdField = 20;  // one identifier with its terminator

char *mapBytes(const char *text, char from1, char to1, char from2, char to2) {
  if (!text) return nullptr;
  uint32_t n = tncStrLen(text);
  char *out = static_cast<char *>(tncMemAlloc(n + 1));
  if (!out) return nullptr;
  for (uint32_t i = 0; i < n; ++i) {
    char c = text[i];
    out[i] = c == from1 ? to1 : c == from2 ? to2 : c;
  }
  return out;
}

}  // namespace

bool javakvdHasRequestEnd(const char *text) {
  return text && strstr(text, JAVAKVD_REQUEST_END) != nullptr;
}

std::string javakvdRequest(uint32_t code, const std::string &arguments) {
  char digits[16];
  // Code 7 becomes 007; the remainder keeps the field at three digits.
  snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(code % 1000u));
  std::string request(digits);
  request += arguments;
  request += JAVAKVD_REQUEST_END;
  return request;
}

char *smldsSmsAdapterEscapeText(const char *text) {
  return mapBytes(text, ',', '\x01', '\n', '\x02');
}

char *smldsSmsAdapterUnescapeText(const char *text) {
  return mapBytes(text, '\x01', ',', '\x02', '\n');
}

uint32_t javakvdSplitIdList(const char *text, int32_t *out, uint32_t capacity, uint32_t limit) {
  if (!text || !out) return 0;
  uint32_t stored = 0;
  const char *piece = text;
  // Only a piece closed by a comma is read: "12,34," stores 12 and 34, but "12,34" just 12.
  for (const char *comma;
       stored < capacity && stored < limit && (comma = strchr(piece, ',')) != nullptr;
       piece = comma + 1) {
    size_t n = static_cast<size_t>(comma - piece);
    if (n >= kIdField) continue;  // longer than its field: not an identifier
    char field[kIdField] = {};
    memcpy(field, piece, n);
    out[stored++] = tncAtoi(field);
  }
  return stored;
}

int64_t javakvdReadNumber(const char *text, bool *ok) {
  if (ok) *ok = false;
  if (!text) return 0;
  const char *s = text;
  while (*s && static_cast<unsigned char>(*s) <= ' ') ++s;
  bool negative = false;
  if (*s == '-' || *s == '+') negative = *s++ == '-';
  int64_t value = 0;
  bool digits = false;
  constexpr int64_t kLimit = INT64_C(1) << 40;  // far above any 32-bit count
  for (; *s >= '0' && *s <= '9'; ++s) {
    digits = true;
    // Further digits are passed over once the value reaches the limit, so it stays below 1.1e13
    // and cannot overflow, yet javakvdReadCount still cuts it to max.
    if (value < kLimit) value = value * 10 + (*s - '0');
  }
  if (ok) *ok = digits;
  return negative ? -value : value;
}

uint32_t javakvdReadCount(const char *text, uint32_t max) {
  int64_t v = javakvdReadNumber(text, nullptr);
  if (v < 0) return 0;
  if (v > static_cast<int64_t>(max)) return max;
  return static_cast<uint32_t>(v);
}

char *javakvdFillCardGaps(const char *cards) {
  if (!cards) return nullptr;
  char *copy = tncStrDup(cards);
  if (!copy) return nullptr;
  static const char kEnd[] = "END:VCARD";
  static const char kBegin[] = "BEGIN:VCARD";
  char *at = copy;
  while ((at = strstr(at, kEnd)) != nullptr) {
    char *gap = at + sizeof kEnd - 1;
    char *next = strstr(gap, kBegin);
    if (!next) break;  // text after the last card stays as it is
    // The overwrite keeps the length: the line break in "END:VCARD\r\nBEGIN:VCARD" turns into two
    // dashes.
    memset(gap, '-', static_cast<size_t>(next - gap));
    at = next;
  }
  return copy;
}
