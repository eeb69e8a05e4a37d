// Character references and CDATA sections of the tag-list codec's texts.
#include <string.h>

#include "tnc_xml_codec.h"

namespace {

// Turns character references and CDATA sections back into plain bytes inside the caller's buffer,
// and in the other direction appends text to an output buffer with markup characters replaced.
// Decoding works in place because the write position never passes the read position. The encoder
// replaces three of the five characters the decoder knows; quotes and apostrophes go out
// unchanged.
struct Reference {
  const char *text;  // without '&'
  uint8_t length;
  char ch;
};

const Reference kReferences[] = {
    {"amp;", 4, '&'}, {"lt;", 3, '<'}, {"gt;", 3, '>'}, {"quot;", 5, '"'}, {"apos;", 5, '\''},
};

const char kCdataOpen[] = "<![CDATA[";
const uint32_t kCdataOpenLength = sizeof kCdataOpen - 1;

}  // namespace

uint32_t tncXmlUnescapeInPlace(char *text) {
  if (text == nullptr) return 0;
  char *r = text;
  char *w = text;
  while (*r != '\0') {
    if (strncmp(r, kCdataOpen, kCdataOpenLength) == 0) {
      // The bytes of a section are copied without looking for references, so "&lt;" inside CDATA
      // stays four characters. A section without its end is kept as ordinary text.
      char *end = strstr(r + kCdataOpenLength, "]]>");
      if (end != nullptr) {
        r += kCdataOpenLength;
        while (r < end) *w++ = *r++;
        r = end + 3;
        continue;
      }
    }
    if (*r == '&') {
      bool matched = false;
      for (const Reference &ref : kReferences) {
        if (strncmp(r + 1, ref.text, ref.length) == 0) {
          *w++ = ref.ch;
          // Reading goes on behind the reference, so a produced '&' is not decoded again:
          // "&amp;lt;" gives "&lt;".
          r += 1 + ref.length;
          matched = true;
          break;
        }
      }
      if (matched) continue;
    }
    *w++ = *r++;
  }
  *w = '\0';
  return static_cast<uint32_t>(w - text);
}

void tncXmlAppendEscaped(TncDataBuffer *out, const char *text, uint32_t length) {
  uint32_t run = 0;  // start of the bytes not yet written
  for (uint32_t i = 0; i < length; ++i) {
    const char *ref = nullptr;
    switch (text[i]) {
      case '&':
        ref = "&amp;";
        break;
      case '<':
        ref = "&lt;";
        break;
      case '>':
        ref = "&gt;";
        break;
      default:
        // Goes on with the for loop, leaving the byte in the current run.
        continue;
    }
    if (i > run) tncBufferAppend(out, text + run, i - run);
    tncBufferAppendString(out, ref);
    run = i + 1;
  }
  if (length > run) tncBufferAppend(out, text + run, length - run);
}
