// Conversions between the 8-bit texts of vObject items and UTF-8 or UCS-2.
#include "tnc_charset.h"

#include <string.h>

#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

// Converts text between 8-bit charsets, UTF-8 and 16-bit units, one character at a time. UTF-8
// input goes through decodeOne and output through encodeOne, while wholeCharBytes finds where a
// text can be cut without splitting a sequence. The charset-driven functions near the end pick a
// converter by charset number, work in a temporary block where needed, and then trim to the
// caller's size. A zero byte or unit ends the input, except in the printable-text conversion,
// which turns it into a blank.
inline uint8_t byteAt(const char *s, uint32_t i) {
  return static_cast<uint8_t>(s[i]);
}
// Exchanges the two bytes, so 0x0041 becomes 0x4100; applying it twice restores the unit.
inline uint16_t swapped(uint16_t u) {
  return static_cast<uint16_t>(u << 8 | u >> 8);
}

// Bytes of the sequence a lead byte opens.
uint32_t sequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;  // continuation bytes in lead position count as two
  if (lead < 0xF0) return 3;
  return 1;  // outside the 16-bit range: replaced by a blank, continuations decoded apart
}

// Decodes one sequence at s[i] (i < n, s[i] != 0) into *unit; 0 when the
// sequence runs past n or into a terminator.
uint32_t decodeOne(const char *s, uint32_t i, uint32_t n, uint16_t *unit) {
  uint8_t b = byteAt(s, i);
  uint32_t length = sequenceLength(b);
  // Compares with what is left instead of adding to i, so the test cannot wrap; i < n keeps the
  // subtraction from going below zero.
  if (length > n - i) return 0;
  for (uint32_t k = 1; k < length; ++k) {
    if (byteAt(s, i + k) == 0) return 0;
  }
  // The lead's marker bits are masked off or fall out in the 16-bit cast. C3 A9 gives 3 << 6 |
  // 0x29 = 0xE9, and E2 82 AC gives 0x20AC.
  if (b < 0x80) {
    *unit = b;
  } else if (b >= 0xF0) {
    *unit = 0x20;
  } else if (length == 2) {
    *unit = static_cast<uint16_t>((b & 0x1F) << 6 | (byteAt(s, i + 1) & 0x3F));
  } else {
    *unit =
        static_cast<uint16_t>(b << 12 | (byteAt(s, i + 1) & 0x3F) << 6 | (byteAt(s, i + 2) & 0x3F));
  }
  return length;
}

// Writes one to three bytes without a terminator. That maximum is why callers size their UTF-8
// buffers as 3n + 1.
uint32_t encodeOne(uint16_t u, char out[3]) {
  if (u < 0x80) {
    out[0] = static_cast<char>(u);
    return 1;
  }
  if (u < 0x800) {
    out[0] = static_cast<char>(0xC0 | u >> 6);
    out[1] = static_cast<char>(0x80 | (u & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | u >> 12);
  out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (u & 0x3F));
  return 3;
}

// Bytes of the first maxChars whole characters within n bytes, never more than limit.
uint32_t wholeCharBytes(const char *s, uint32_t n, uint32_t maxChars, uint32_t limit) {
  uint32_t bytes = 0;
  for (uint32_t chars = 0; chars < maxChars && bytes < n && byteAt(s, bytes) != 0; ++chars) {
    uint32_t length = sequenceLength(byteAt(s, bytes));
    // Stops before a character that would be cut by n or by limit. With "a" followed by a two-byte
    // character and limit 2, the result is 1.
    if (length > n - bytes || bytes + length > limit) break;
    bytes += length;
  }
  return bytes;
}

}  // namespace

uint32_t tncLatin1ToUcs2(uint16_t *dst, uint32_t maxUnits, const char *src, uint32_t n) {
  uint32_t units = 0;
  while (units < n && units < maxUnits && byteAt(src, units) != 0) {
    // Latin-1 codes equal the first 256 Unicode values, so widening the byte is the whole
    // conversion.
    dst[units] = byteAt(src, units);
    ++units;
  }
  return units;
}

uint32_t tncUtf8ToUcs2(uint16_t *dst, uint32_t maxUnits, const char *src, uint32_t n) {
  if (maxUnits == 0) return 0;
  uint32_t units = 0, i = 0;
  // The + 1 keeps one unit free for the terminator written after the loop.
  while (i < n && byteAt(src, i) != 0 && units + 1 < maxUnits) {
    uint32_t used = decodeOne(src, i, n, &dst[units]);
    // A sequence cut off at the end is dropped, and the units before it are kept.
    if (used == 0) break;
    i += used;
    ++units;
  }
  dst[units] = 0;
  return units;
}

int tncAsciiToUcs2(uint16_t *dst, const char *src, int n) {
  int i = 0;
  for (; i < n && byteAt(src, static_cast<uint32_t>(i)) != 0; ++i) {
    dst[i] = byteAt(src, static_cast<uint32_t>(i));
  }
  // Fills everything after the text with zeros up to and including dst[n], so the full n + 1 units
  // are written even for a short text.
  for (; i <= n; ++i) dst[i] = 0;
  return 1;
}

int tncUcs2ToAscii(char *dst, const uint16_t *src, int n) {
  int i = 0;
  for (; i < n && src[i] != 0; ++i) dst[i] = static_cast<char>(src[i] & 0xFF);
  for (; i <= n; ++i) dst[i] = 0;
  return 1;
}

// The result counts units, not bytes, so a caller whose buffer filled up can continue at src plus
// the result.
uint32_t tncUcs2ToUtf8(char *dst, uint32_t maxBytes, const uint16_t *src, uint32_t maxUnits) {
  if (maxBytes == 0) return 0;
  uint32_t bytes = 0, units = 0;
  for (; units < maxUnits && src[units] != 0; ++units) {
    char seq[3];
    uint32_t length = encodeOne(src[units], seq);
    // The sequence is built aside and copied only if it fits whole together with the terminator.
    if (bytes + length + 1 > maxBytes) break;
    memcpy(dst + bytes, seq, length);
    bytes += length;
  }
  dst[bytes] = '\0';
  return units;
}

uint32_t tncUtf8CharsToBytes(const char *s, uint32_t n, uint32_t maxChars) {
  return wholeCharBytes(s, n, maxChars, n);
}

uint32_t tncTextToUcs2(uint16_t *dst, const char *src, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t b = byteAt(src, i);
    // Zero bytes also become blanks here, so the conversion does not stop early and yields exactly
    // n units.
    dst[i] = b < 32 ? 32 : b;
  }
  dst[n] = 0;
  return n;
}

uint16_t *tncCharsetToUcs2(uint16_t *out, uint32_t maxUnits, const char *src, int n, int charset) {
  if (out == nullptr || maxUnits == 0) return out;
  // Terminated first, so that each early return below leaves an empty text in out.
  out[0] = 0;
  if (src == nullptr || n <= 0) return out;
  uint32_t count = static_cast<uint32_t>(n);
  // No charset here yields more than one unit per input byte, so count + 1 units hold any result
  // and its terminator.
  uint16_t *temp = static_cast<uint16_t *>(tncMemAlloc((count + 1) * 2));
  if (temp == nullptr) return out;
  uint32_t produced;
  if (charset == TNC_CHARSET_TEXT) {
    produced = tncTextToUcs2(temp, src, count);
  } else if (charset == TNC_CHARSET_UTF8) {
    produced = tncUtf8ToUcs2(temp, count + 1, src, count);
  } else if (charset == TNC_CHARSET_LATIN1) {
    produced = tncLatin1ToUcs2(temp, count, src, count);
    temp[produced] = 0;
  } else {
    // Unlisted charset numbers are handled as ASCII. The zero fill makes it fine to report the
    // full count, because the copy below stops at the first zero.
    tncAsciiToUcs2(temp, src, n);
    produced = count;
  }
  // Keeps one unit for the terminator; maxUnits is at least 1 here, so the subtraction cannot
  // wrap.
  uint32_t limit = produced < maxUnits - 1 ? produced : maxUnits - 1;
  uint32_t i = 0;
  for (; i < limit && temp[i] != 0; ++i) out[i] = temp[i];
  out[i] = 0;
  tncMemFree(temp);
  return out;
}

void tncSwapByteOrderN(uint16_t *dst, const uint16_t *src, int n) {
  tncLogText("tncSwapByteOrderN");
  for (int i = 0; i < n; ++i) dst[i] = swapped(src[i]);
}

void tncSwapByteOrder(uint16_t *dst, const uint16_t *src) {
  tncLogText("tncSwapByteOrder");
  // The terminating zero ends the loop and is not copied to dst.
  for (uint32_t i = 0; src[i] != 0; ++i) dst[i] = swapped(src[i]);
}

uint32_t tncUcs2ToUtf8Folded(char *dst, const uint16_t *src, uint32_t n, int mode) {
  uint32_t bytes = 0;
  for (uint32_t i = 0; i < n; ++i) {
    // The swap has to come before the zero test and the folding, since both compare values in host
    // order.
    uint16_t u = mode == TNC_FOLD_SWAPPED ? swapped(src[i]) : src[i];
    if (u == 0) break;
    // U+FF21 becomes 0xFF21 - 0xFF01 + 0x21 = 0x41, the letter A, and takes one byte instead of
    // three.
    if (u >= 0xFF01 && u <= 0xFF5D) u = static_cast<uint16_t>(u - 0xFF01 + 0x21);
    bytes += encodeOne(u, dst + bytes);
  }
  dst[bytes] = '\0';
  return bytes;
}

uint32_t tncTextToUtf8(char *dst, const char *src, int n) {
  if (n <= 0) {
    dst[0] = '\0';
    return 0;
  }
  uint32_t count = static_cast<uint32_t>(n);
  uint16_t *units = static_cast<uint16_t *>(tncMemAlloc((count + 1) * 2));
  if (units == nullptr) {
    dst[0] = '\0';
    return 0;
  }
  tncTextToUcs2(units, src, count);
  // The folding routine wants swapped units in mode 2: hand it them swapped.
  for (uint32_t i = 0; i < count; ++i) units[i] = swapped(units[i]);
  // This call swaps the units back. No unit is zero at this point, because control bytes became
  // blanks, so all count units are converted.
  uint32_t bytes = tncUcs2ToUtf8Folded(dst, units, count, TNC_FOLD_SWAPPED);
  tncMemFree(units);
  return bytes;
}

char *tncCharsetCopyLimited(char *out, uint32_t outSize, const char *src, uint32_t n, int charset) {
  if (out == nullptr || outSize == 0) return out;
  out[0] = '\0';
  if (src == nullptr) return out;
  // Allows three bytes per character. For outSize 30 that is 10 characters, but ten of three bytes
  // would fill all 30, so limit 29 stops after nine and leaves room for the terminator.
  uint32_t maxChars = outSize / 3;
  uint32_t limit = outSize - 1;
  if (charset == TNC_CHARSET_TEXT) {
    char *utf8 = static_cast<char *>(tncMemAlloc(3 * n + 1));
    if (utf8 == nullptr) return out;
    uint32_t length = tncTextToUtf8(utf8, src, static_cast<int>(n));
    uint32_t bytes = wholeCharBytes(utf8, length, maxChars, limit);
    memcpy(out, utf8, bytes);
    out[bytes] = '\0';
    tncMemFree(utf8);
  } else if (charset == TNC_CHARSET_UTF8) {
    uint32_t bytes = wholeCharBytes(src, n, maxChars, limit);
    memcpy(out, src, bytes);
    out[bytes] = '\0';
  } else {
    // One byte is one character in the other charsets, yet the same outSize / 3 character limit
    // applies.
    uint32_t bytes = 0;
    while (bytes < n && bytes < maxChars && bytes < limit && byteAt(src, bytes) != 0) ++bytes;
    memcpy(out, src, bytes);
    out[bytes] = '\0';
  }
  return out;
}

uint32_t tncUtf8ToUcs2Swap(uint16_t *dst, const char *src, uint32_t n, int swap) {
  uint32_t units = 0, i = 0;
  while (i < n && byteAt(src, i) != 0) {
    uint16_t unit;
    uint32_t used = decodeOne(src, i, n, &unit);
    if (used == 0) break;
    // Only the value 1 swaps; any other leaves host order. Each unit uses up at least one input
    // byte, so n + 1 units suffice.
    dst[units++] = swap == 1 ? swapped(unit) : unit;
    i += used;
  }
  dst[units] = 0;
  return units;
}
