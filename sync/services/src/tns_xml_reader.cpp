// Byte, character and token reading of the XML event parser: references,
// line counting, markup skipping and attributes.
#include "tns_xml_reader.h"

#include <string.h>

#include "tnc_mem.h"

namespace {

// Cuts the document into tokens and attributes for the event parser. Bytes are consumed through
// advance, which counts lines, while tnsXmlPeek looks ahead and gives 0 outside the document. That
// 0 counts as blank, which ends the name loops at the document's end. Names and text pass through
// readChar, which resolves references and appends to the shared, growing text buffer. After a
// start token, tnsXmlReadAttribute must be called until it reports the tag's end. A failure sets
// state, and the reading loops stop on it.
bool isBlank(uint8_t c) {
  return c <= 0x20;
}

void advance(TnsXmlParser *p) {
  if (p->position >= p->size) return;
  uint8_t c = p->document[p->position++];
  // CR LF counts as one line break: the CR is passed over when LF comes next, and the LF is
  // counted.
  if (c == '\n' || (c == '\r' && tnsXmlPeek(p, 0) != '\n')) ++p->lines;
}

// The byte at the read position, consumed; at the end, state 3 and 0.
uint8_t readByte(TnsXmlParser *p) {
  if (p->position >= p->size) {
    p->state = TNS_XML_UNEXPECTED_END;
    return 0;
  }
  uint8_t c = p->document[p->position];
  advance(p);
  return c;
}

void append(TnsXmlParser *p, uint8_t c) {
  TnsXmlBuffer *b = p->text;
  // One byte stays reserved for the terminator: 512 bytes hold 511 characters, and the next one
  // doubles the block.
  if (b->length + 1 >= b->capacity) {
    // Doubling beyond this would overflow 32 bits.
    if (b->capacity > UINT32_MAX / 2) {
      p->state = TNS_XML_NO_MEMORY;
      return;
    }
    uint32_t capacity = b->capacity * 2;
    auto *storage = static_cast<char *>(tncMemAllocRaw2(capacity));
    if (storage == nullptr) {
      p->state = TNS_XML_NO_MEMORY;
      return;
    }
    memcpy(storage, b->storage, b->length);
    // Freed only after the copy; a failed allocation above leaves the old text intact.
    tncMemFree(b->storage);
    b->storage = storage;
    b->capacity = capacity;
  }
  b->storage[b->length++] = static_cast<char>(c);
  b->storage[b->length] = '\0';
}

// Peeking past the end gives 0, which equals no pattern byte, so a pattern cut off by the
// document's end does not match.
bool startsWith(const TnsXmlParser *p, const char *text) {
  for (int32_t i = 0; text[i] != '\0'; ++i)
    if (tnsXmlPeek(p, i) != static_cast<uint8_t>(text[i])) return false;
  return true;
}

int32_t digitValue(uint8_t c, uint32_t base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Entity {
  const char *name;  // with ';'
  uint8_t ch;
};
const Entity kEntities[] = {
    {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}, {"lt;", '<'}, {"gt;", '>'}};

// After "&": the referenced byte, or the state set.
uint8_t readReference(TnsXmlParser *p) {
  // The names include the semicolon, so "&amp" without one matches no row.
  for (const Entity &e : kEntities) {
    if (startsWith(p, e.name)) {
      for (size_t i = 0; e.name[i] != '\0'; ++i) advance(p);
      return e.ch;
    }
  }
  if (tnsXmlPeek(p, 0) == '#') {
    uint32_t base = tnsXmlPeek(p, 1) == 'x' ? 16 : 10;
    // Offset of the first digit, after "#" or "#x". Digits are only peeked at, and nothing is
    // consumed until the reference proves valid.
    int32_t i = base == 16 ? 2 : 1;
    uint32_t value = 0;
    int32_t digits = 0;
    for (int32_t d; (d = digitValue(tnsXmlPeek(p, i), base)) >= 0; ++i, ++digits)
      if (value < 256) value = value * base + static_cast<uint32_t>(d);  // stays below 4096
    if (digits > 0 && tnsXmlPeek(p, i) == ';') {
      // The result must fit one byte: "&#x41;" gives 4 * 16 + 1 = 65, while "&#300;" is refused.
      if (value >= 256) {
        p->state = TNS_XML_UNICODE;
        return 0;
      }
      // i is the offset of the semicolon, so i + 1 bytes are consumed; for "#x41;" that is 5.
      for (int32_t k = 0; k <= i; ++k) advance(p);
      return static_cast<uint8_t>(value);
    }
  }
  p->state = TNS_XML_BAD_AMPERSAND;
  return 0;
}

// One character, references resolved, appended to the text buffer.
void readChar(TnsXmlParser *p) {
  uint8_t c = readByte(p);
  if (p->state != TNS_XML_OK) return;
  if (c == '&') {
    c = readReference(p);
    if (p->state != TNS_XML_OK) return;
  }
  // A resolved character goes straight into the buffer and is not read again, so "&lt;" cannot
  // open a tag.
  append(p, c);
}

// Skips bytes up to and including `end`.
void skipPast(TnsXmlParser *p, const char *end) {
  while (p->state == TNS_XML_OK && !startsWith(p, end)) readByte(p);
  // The loop above stops in front of the end mark, which is consumed here. If the document ends
  // first, readByte has set the state and this is skipped.
  for (size_t i = 0; p->state == TNS_XML_OK && end[i] != '\0'; ++i) advance(p);
}

void skipDoctype(TnsXmlParser *p) {
  // Counts open angle brackets, starting with the one of the DOCTYPE itself. A declaration nested
  // inside raises the depth to 2 and back to 1, so its ">" does not end the skip.
  int32_t depth = 0;
  while (p->state == TNS_XML_OK) {
    uint8_t c = readByte(p);
    if (c == '<') ++depth;
    if (c == '>' && --depth == 0) return;
  }
}

}  // namespace

bool tnsXmlAtEnd(const TnsXmlParser *p) {
  return p->position >= p->size;
}

uint8_t tnsXmlPeek(const TnsXmlParser *p, int32_t offset) {
  // Comparing with the remaining bytes avoids adding offset to position before the range is known.
  if (offset < 0 || offset >= p->size - p->position) return 0;
  return p->document[p->position + offset];
}

void tnsXmlSkipBlanks(TnsXmlParser *p) {
  while (!tnsXmlAtEnd(p) && isBlank(tnsXmlPeek(p, 0))) advance(p);
}

void tnsXmlTextClear(TnsXmlParser *p) {
  p->text->length = 0;
  p->text->storage[0] = '\0';
}

int32_t tnsXmlReadToken(TnsXmlParser *p) {
  // The previous token's text is lost here, so callers copy what they still need.
  tnsXmlTextClear(p);
  int32_t kind;
  if (tnsXmlAtEnd(p)) {
    readByte(p);  // state 3
    return TNS_XML_TOKEN_NONE;
  }
  if (tnsXmlPeek(p, 0) != '<') {
    // Text runs to the next "<" or the document's end, and a run of blanks is a text token too.
    kind = TNS_XML_TOKEN_TEXT;
    while (p->state == TNS_XML_OK && !tnsXmlAtEnd(p) && tnsXmlPeek(p, 0) != '<') readChar(p);
  } else if (tnsXmlPeek(p, 1) == '/') {
    kind = TNS_XML_TOKEN_END;
    advance(p);
    advance(p);
    while (p->state == TNS_XML_OK && !isBlank(tnsXmlPeek(p, 0)) && tnsXmlPeek(p, 0) != '>')
      readChar(p);
    // Drops whatever stands between the name and ">", so "</a >" yields "a".
    while (p->state == TNS_XML_OK && readByte(p) != '>') {
    }
  } else if (tnsXmlPeek(p, 1) == '?') {
    kind = TNS_XML_TOKEN_PI;
    advance(p);
    advance(p);
    skipPast(p, "?>");
  } else if (startsWith(p, "<!--")) {
    // Comments and DOCTYPE are tested before the general "<!" case, which would stop at the first
    // ">" inside them.
    kind = TNS_XML_TOKEN_COMMENT;
    for (int i = 0; i < 4; ++i) advance(p);
    skipPast(p, "-->");
  } else if (startsWith(p, "<!DOCTYPE")) {
    kind = TNS_XML_TOKEN_DOCTYPE;
    skipDoctype(p);
  } else if (tnsXmlPeek(p, 1) == '!') {
    kind = TNS_XML_TOKEN_MARKUP;
    skipPast(p, ">");
  } else {
    kind = TNS_XML_TOKEN_START;
    advance(p);
    for (uint8_t c;
         p->state == TNS_XML_OK && !isBlank(c = tnsXmlPeek(p, 0)) && c != '/' && c != '>';)
      readChar(p);
    // The name stops before "/" or ">", which is left for tnsXmlReadAttribute; with blanks
    // skipped, that call starts on a meaningful byte.
    tnsXmlSkipBlanks(p);
  }
  if (p->state != TNS_XML_OK) return TNS_XML_TOKEN_NONE;
  p->token = kind;
  return kind;
}

int32_t tnsXmlReadAttribute(TnsXmlParser *p) {
  tnsXmlTextClear(p);
  if (tnsXmlAtEnd(p)) {
    readByte(p);
    return TNS_XML_TOKEN_NONE;
  }
  uint8_t c = tnsXmlPeek(p, 0);
  if (c == '/') {
    advance(p);
    if (tnsXmlPeek(p, 0) != '>') {
      p->state = TNS_XML_GT_EXPECTED;
      return TNS_XML_TOKEN_NONE;
    }
    advance(p);
    // The token is recorded as an end, while the different return value tells the caller that no
    // content follows.
    p->token = TNS_XML_TOKEN_END;
    return TNS_XML_TOKEN_EMPTY_END;
  }
  if (c == '>') {
    advance(p);
    p->token = TNS_XML_TOKEN_TAG_END;
    return TNS_XML_TOKEN_TAG_END;
  }
  while (p->state == TNS_XML_OK && !isBlank(c = tnsXmlPeek(p, 0)) && c != '=') readChar(p);
  // Blanks are allowed on both sides of the equal sign.
  tnsXmlSkipBlanks(p);
  if (p->state != TNS_XML_OK) return TNS_XML_TOKEN_NONE;
  if (tnsXmlPeek(p, 0) != '=') {
    // Tells a document that stops here from one with a wrong character.
    p->state = tnsXmlAtEnd(p) ? TNS_XML_UNEXPECTED_END : TNS_XML_EQUAL_EXPECTED;
    return TNS_XML_TOKEN_NONE;
  }
  advance(p);
  uint32_t n = p->text->length;
  // The name buffer is reused between attributes and grows only when a longer name, with its
  // terminator, needs it.
  if (n + 1 > p->attributeNameCapacity) {
    auto *name = static_cast<char *>(tncMemAllocRaw2(n + 1));
    if (name == nullptr) {
      p->state = TNS_XML_NO_MEMORY;
      return TNS_XML_TOKEN_NONE;
    }
    tncMemFree(p->attributeName);
    p->attributeName = name;
    p->attributeNameCapacity = n + 1;
  }
  // The name needs its own buffer, because the value is read into the shared text buffer next.
  memcpy(p->attributeName, p->text->storage, n + 1);
  tnsXmlTextClear(p);
  tnsXmlSkipBlanks(p);
  // The value ends at the same kind of quote that opened it, so a="it's" keeps its apostrophe.
  uint8_t quote = tnsXmlPeek(p, 0);
  if (quote != '"' && quote != '\'') {
    p->state = tnsXmlAtEnd(p) ? TNS_XML_UNEXPECTED_END : TNS_XML_QUOTE_EXPECTED;
    return TNS_XML_TOKEN_NONE;
  }
  advance(p);
  while (p->state == TNS_XML_OK && tnsXmlPeek(p, 0) != quote) readChar(p);
  if (p->state != TNS_XML_OK) return TNS_XML_TOKEN_NONE;
  advance(p);
  // Lets the next call begin directly at "/", ">" or the next name.
  tnsXmlSkipBlanks(p);
  p->token = TNS_XML_TOKEN_ATTRIBUTE;
  return TNS_XML_TOKEN_ATTRIBUTE;
}
