// Quoted-printable (RFC 2045) for vCard and vCalendar values.
#include "tnc_qp.h"

#include <string.h>

#include "tnc_mem.h"

namespace {

// Hex digit value; anything else counts as 0xF.
uint8_t hexOrF(uint8_t c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  return 0xF;
}

const char kHex[] = "0123456789ABCDEF";
const uint32_t kLineLimit = 74;

}  // namespace

// No branch writes more bytes than it reads, so length + 1 holds the result and its terminator. A
// decoded =00 puts a zero inside the block; only outLength gives the true size then.
TncErrorCode tncQpDecode(const char *text, uint8_t **out, uint32_t *outLength) {
  if (text == nullptr) return 0x1002;
  const uint8_t *s = reinterpret_cast<const uint8_t *>(text);
  uint32_t length = static_cast<uint32_t>(strlen(text));
  uint8_t *bytes = static_cast<uint8_t *>(tncMemAlloc(length + 1));
  if (bytes == nullptr) return 0x1002;
  uint32_t w = 0;
  uint32_t i = 0;
  while (i < length) {
    if (s[i] != '=') {
      bytes[w++] = s[i++];
      continue;
    }
    if (length - i >= 3) {
      // A soft line break yields no output, and blanks opening the next line are dropped with it.
      // Text from tncQpEncode loses none here, since it writes blanks as =20 and tabs as =09.
      if (s[i + 1] == '\r' && s[i + 2] == '\n') {
        i += 3;
        while (i < length && (s[i] == ' ' || s[i] == '\t')) ++i;
        continue;
      }
      // "=3D" gives 3 << 4 | 13, the '=' itself; "=4G" gives 0x4F, as the bad digit counts as 15.
      bytes[w++] = static_cast<uint8_t>(hexOrF(s[i + 1]) << 4 | hexOrF(s[i + 2]));
      i += 3;
      continue;
    }
    // "=" with fewer than two characters after it: kept as it stands.
    while (i < length) bytes[w++] = s[i++];
  }
  bytes[w] = 0;
  *out = bytes;
  if (outLength != nullptr) *outLength = w;
  return 0;
}

TncErrorCode tncQpEncode(const uint8_t *bytes, uint32_t length, char **out) {
  if (bytes == nullptr || length == 0) return 0x1001;
  // 100 bytes that all need escaping take 300 characters, three 3-character breaks and the
  // terminator, 310 in all; this gives 322.
  uint32_t size = (length + length * 3 / 70) * 3 + 10;
  char *text = static_cast<char *>(tncMemAlloc(size));
  if (text == nullptr) return 0x1001;
  uint32_t w = 0;
  uint32_t line = 0;
  for (uint32_t i = 0; i < length; ++i) {
    // Tested between bytes, so a break never splits an escape.
    if (line >= kLineLimit) {
      text[w++] = '=';
      text[w++] = '\r';
      text[w++] = '\n';
      line = 0;
    }
    uint8_t b = bytes[i];
    if (b >= 0x21 && b <= 0x7E && b != '=') {
      text[w++] = static_cast<char>(b);
      ++line;
    } else {
      text[w++] = '=';
      text[w++] = kHex[b >> 4];
      text[w++] = kHex[b & 15];
      line += 3;
    }
  }
  text[w] = '\0';
  *out = text;
  return 0;
}
