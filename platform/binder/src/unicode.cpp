// UTF-8 <-> UTF-16 conversion behind String8 and String16.
#include "unicode.h"

#include <stdint.h>

namespace handset_binder {

namespace {

// Converts between the two encodings one code point at a time, with put_utf16 and put_utf8 writing
// what the decoding loops produce. Malformed input never stops a conversion: U+FFFD takes its
// place and decoding goes on with the next unit.
constexpr char32_t kReplacement = 0xFFFD;

void put_utf16(std::u16string &out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    // U+1F600 leaves 0xF600: the top ten bits, 0x3D, give 0xD83D and the low ten, 0x200, give
    // 0xDE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

void put_utf8(std::string &out, char32_t c) {
  auto b = [&](uint32_t v) { out.push_back(static_cast<char>(static_cast<uint8_t>(v))); };
  if (c < 0x80) {
    b(c);
  } else if (c < 0x800) {
    b(0xC0 | (c >> 6));
    b(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    b(0xE0 | (c >> 12));
    b(0x80 | ((c >> 6) & 0x3F));
    b(0x80 | (c & 0x3F));
  } else {
    b(0xF0 | (c >> 18));
    b(0x80 | ((c >> 12) & 0x3F));
    b(0x80 | ((c >> 6) & 0x3F));
    b(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::u16string utf8_to_utf16(std::string_view in) {
  std::u16string out;
  size_t i = 0;
  while (i < in.size()) {
    uint8_t lead = static_cast<uint8_t>(in[i]);
    size_t extra = lead < 0x80             ? 0
                   : (lead & 0xE0) == 0xC0 ? 1
                   : (lead & 0xF0) == 0xE0 ? 2
                   : (lead & 0xF8) == 0xF0 ? 3
                                           : 4;
    if (extra == 4 || i + extra >= in.size()) {  // bad lead byte or cut short
      put_utf16(out, kReplacement);
      ++i;
      continue;
    }
    // The lead byte keeps 5, 4 or 3 payload bits for 1, 2 or 3 continuation bytes.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    bool ok = true;
    for (size_t k = 1; k <= extra; ++k) {
      uint8_t cont = static_cast<uint8_t>(in[i + k]);
      if ((cont & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (cont & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin refuses overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
    if (!ok || c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      put_utf16(out, kReplacement);
      // Only the lead byte is skipped, so a valid character right after it is still found; C0 80
      // thus gives two replacements.
      ++i;
      continue;
    }
    put_utf16(out, c);
    i += extra + 1;
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
        in[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      // The low half is consumed with the high one; a half without its partner falls to the branch
      // below.
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    put_utf8(out, c);
  }
  return out;
}

}  // namespace handset_binder
