// The MIME codec's block coders: base64, quoted-printable in body and header
// modes, and ISO-2022-KR, each into the caller's buffer.
#include "smlds_email_mime.h"

namespace {

// Codes whole blocks of bytes for the MIME composer and parser, each function writing into the
// caller's buffer and returning the bytes written. None of them checks the room or adds a
// terminator, so the caller must size the buffer for the worst case beforehand. Nothing is
// remembered between calls: a text cut into several blocks is coded as separate texts.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kHex[] = "0123456789ABCDEF";
constexpr uint32_t kB64LineBytes = 57;
constexpr uint32_t kLineMax = 76;

int32_t b64Value(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

int32_t hexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

uint32_t smldsB64eBlock(const uint8_t *in, uint32_t n, char *out, int lines) {
  uint32_t w = 0;
  for (uint32_t i = 0; i < n; i += 3) {
    uint32_t k = n - i < 3 ? n - i : 3;
    uint32_t v = static_cast<uint32_t>(in[i]) << 16;
    if (k > 1) v |= static_cast<uint32_t>(in[i + 1]) << 8;
    if (k > 2) v |= in[i + 2];
    out[w++] = kAlphabet[(v >> 18) & 63];
    out[w++] = kAlphabet[(v >> 12) & 63];
    out[w++] = k > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    out[w++] = k > 2 ? kAlphabet[v & 63] : '=';
    // 57 input bytes give 19 groups, or 76 characters, before the line break; the last group, even
    // a short one, ends its line too.
    bool lineEnd = (i + 3) % kB64LineBytes == 0 || i + 3 >= n;
    if (lines && lineEnd) {
      out[w++] = '\r';
      out[w++] = '\n';
    }
  }
  return w;
}

uint32_t smldsB64dBlock(const char *in, uint32_t n, uint8_t *out) {
  uint32_t w = 0;
  uint32_t v = 0;
  uint32_t k = 0;  // characters in the group
  // Writes the whole bytes the group holds. Two characters carry 12 bits, so "QQ" gives v = 0x410,
  // and shifting by 4 leaves 0x41; a lone character holds too few bits and is dropped.
  auto flush = [&] {
    if (k >= 2) out[w++] = static_cast<uint8_t>(v >> (6 * k - 8));
    if (k >= 3) out[w++] = static_cast<uint8_t>(v >> (6 * k - 16));
    if (k == 4) out[w++] = static_cast<uint8_t>(v);
    v = 0;
    k = 0;
  };
  for (uint32_t i = 0; i < n; ++i) {
    auto c = static_cast<uint8_t>(in[i]);
    if (c == '\r' || c == '\n') continue;
    int32_t d = b64Value(c);
    if (d < 0) {  // padding or a stray byte ends the group
      flush();
      continue;
    }
    v = (v << 6) | static_cast<uint32_t>(d);
    if (++k == 4) flush();
  }
  flush();
  return w;
}

uint32_t smlQpeEncodeBlock(const uint8_t *in, uint32_t n, char *out, int headerMode) {
  uint32_t w = 0;
  uint32_t column = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t c = in[i];
    // In header mode a blank is written as '_', so a real underscore must be escaped or it would
    // decode as a blank.
    bool escape = c == '=' || c < 0x20 || c >= 0x7F || (headerMode && (c == '_' || c == '?'));
    bool blank = headerMode && c == ' ';
    uint32_t width = escape ? 3 : 1;
    // Breaking at 75 leaves the last column for the '=' of the soft break, and testing the full
    // width first keeps an escape from being split over two lines.
    if (!headerMode && column + width > kLineMax - 1) {
      out[w++] = '=';
      out[w++] = '\r';
      out[w++] = '\n';
      column = 0;
    }
    if (blank) {
      out[w++] = '_';
    } else if (escape) {
      out[w++] = '=';
      out[w++] = kHex[c >> 4];
      out[w++] = kHex[c & 15];
    } else {
      out[w++] = static_cast<char>(c);
    }
    column += width;
  }
  return w;
}

uint32_t smlQpdBlock(const char *in, uint32_t n, uint8_t *out, int headerMode) {
  uint32_t w = 0;
  for (uint32_t i = 0; i < n; ++i) {
    auto c = static_cast<uint8_t>(in[i]);
    if (c == '=' && i + 2 < n && hexValue(in[i + 1]) >= 0 && hexValue(in[i + 2]) >= 0) {
      out[w++] = static_cast<uint8_t>(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
      i += 2;
    } else if (c == '=' && i + 2 < n && in[i + 1] == '\r' && in[i + 2] == '\n') {
      i += 2;  // soft line break
    } else if (c == '=' && i + 1 < n && in[i + 1] == '\n') {
      i += 1;
    } else if (headerMode && c == '_') {
      out[w++] = ' ';
    } else {
      // An '=' that starts neither an escape nor a line break is kept as it is, so "=4" at the end
      // stays "=4".
      out[w++] = c;
    }
  }
  return w;
}

uint32_t smlKceBlock(const uint8_t *in, uint32_t n, char *out) {
  static const uint8_t kDesignator[] = {0x1B, 0x24, 0x29, 0x43, '\r', '\n'};
  uint32_t w = 0;
  for (uint8_t b : kDesignator) out[w++] = static_cast<char>(b);
  bool shifted = false;
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t c = in[i];
    // Bytes with the high bit go out as seven bits between shift marks, written only where the
    // kind changes: B0 A1 41 becomes 0E 30 21 0F 41.
    if (c & 0x80) {
      if (!shifted) out[w++] = 0x0E;
      shifted = true;
      out[w++] = static_cast<char>(c & 0x7F);
    } else {
      if (shifted) out[w++] = 0x0F;
      shifted = false;
      out[w++] = static_cast<char>(c);
    }
  }
  if (shifted) out[w++] = 0x0F;
  return w;
}
