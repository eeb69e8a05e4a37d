// Base64 (RFC 4648 alphabet, no line breaks) for credentials and item bodies.
#include "tnc_base64.h"

#include <string.h>

#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

// Converts between bytes and base64 text by regrouping 24 bits as three bytes or four 6-bit
// values. Both directions allocate the result and hand it to the caller, who frees it. The encoder
// pads its last group with '=', while the decoder accepts missing padding and foreign bytes such
// as line breaks.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of an alphabet byte, 64 for '=', 255 for a byte to skip.
uint8_t valueOf(uint8_t c) {
  // Alphabet values fill 0 to 63, so the two marker results, 64 and 255, cannot clash with data.
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0' + 52);
  if (c == '+') return 62;
  if (c == '/') return 63;
  if (c == '=') return 64;
  return 255;
}

}  // namespace

int tncBase64Encode(const uint8_t *bytes, uint32_t length, char **out) {
  tncLogText("tncBase64Encode");
  if (bytes == nullptr || out == nullptr) {
    tncLogText("ERROR : NULL point");
    if (out != nullptr) *out = nullptr;
    return 0;
  }
  // Rounds up without adding to length first, which could overflow. 4 bytes give 2 groups, so 8
  // characters and a terminator; 0 bytes give an empty text and still succeed.
  uint32_t groups = length / 3 + (length % 3 != 0 ? 1 : 0);
  char *text = static_cast<char *>(tncMemAlloc(groups * 4 + 1));
  if (text == nullptr) {
    *out = nullptr;
    return 0;
  }
  char *w = text;
  uint32_t i = 0;
  for (; i + 3 <= length; i += 3) {
    uint32_t v = static_cast<uint32_t>(bytes[i]) << 16 | static_cast<uint32_t>(bytes[i + 1]) << 8 |
                 bytes[i + 2];
    *w++ = kAlphabet[(v >> 18) & 63];
    *w++ = kAlphabet[(v >> 12) & 63];
    *w++ = kAlphabet[(v >> 6) & 63];
    *w++ = kAlphabet[v & 63];
  }
  uint32_t rest = length - i;
  if (rest > 0) {
    // The missing low bytes count as zero bits. The single byte 0x4D becomes 0x4D0000, giving the
    // values 19 and 16, so "TQ==".
    uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    *w++ = kAlphabet[(v >> 18) & 63];
    *w++ = kAlphabet[(v >> 12) & 63];
    *w++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    *w++ = '=';
  }
  *w = '\0';
  *out = text;
  return 1;
}

int tncBase64Decode(const char *text, uint8_t **out, uint32_t *outLength) {
  tncLogText("tncBase64Decode");
  if (text == nullptr) {
    tncLogText("WARNING : NULL point");
    return 0;
  }
  uint32_t length = static_cast<uint32_t>(strlen(text));
  // One group more than the whole groups: an unpadded tail decodes too.
  uint8_t *bytes = static_cast<uint8_t *>(tncMemAlloc((length / 4 + 1) * 3 + 1));
  if (bytes == nullptr) return 0;
  uint32_t written = 0;
  uint32_t group = 0;
  unsigned have = 0;
  bool padded = false;
  uint32_t i = 0;
  for (; i < length; ++i) {
    uint8_t v = valueOf(static_cast<uint8_t>(text[i]));
    if (v == 255) continue;
    if (v == 64) {
      padded = true;
      // Steps past the '=' so that the check of the tail starts after it.
      ++i;
      break;
    }
    // Six bits enter at the bottom per character; after four, the 24 bits leave as three bytes,
    // high byte first.
    group = group << 6 | v;
    if (++have == 4) {
      bytes[written++] = static_cast<uint8_t>(group >> 16);
      bytes[written++] = static_cast<uint8_t>(group >> 8);
      bytes[written++] = static_cast<uint8_t>(group);
      group = 0;
      have = 0;
    }
  }
  // A partial group (padded or not) gives the bytes its characters cover.
  if (have == 2) {
    // Two characters carry 12 bits, of which the top 8 are data: "TQ" gives 19 * 64 + 16 = 1232,
    // and 1232 >> 4 is 0x4D. A single leftover character has too few bits and yields nothing.
    bytes[written++] = static_cast<uint8_t>(group >> 4);
  } else if (have == 3) {
    // Three characters carry 18 bits: two bytes and 2 spare bits, which are dropped.
    bytes[written++] = static_cast<uint8_t>(group >> 10);
    bytes[written++] = static_cast<uint8_t>(group >> 2);
  }
  // Alphabet characters after the padding are counted and logged, but they are not decoded and do
  // not make the call fail.
  if (padded) {
    int significant = 0;
    for (; i < length; ++i) {
      uint8_t v = valueOf(static_cast<uint8_t>(text[i]));
      if (v < 64) ++significant;
    }
    if (significant > 0) tncLogConsole("ERROR : ns > 0  ns=%d", significant);
  }
  if (out == nullptr) {
    tncLogText("ERROR : szOut is NULL");
    tncMemFree(bytes);
    return 1;
  }
  *out = bytes;
  // The block has no terminator, so this count is what tells the caller where the data ends.
  if (outLength != nullptr) *outLength = written;
  return 1;
}
