// The XML event parser: life cycle, the document and the recursive walk of
// its elements with their callback events.
#include "tns_xml_parser.h"

#include <string.h>

#include <string>

#include "tnc_mem.h"
#include "tns_xml_reader.h"

namespace {

// Walks an XML document once and reports it through callbacks. tnsXmlParserCreate or
// tnsXmlParserReset makes the parser ready, tnsXmlParse passes over the prolog, and parseElement
// recurses through the root element; what follows the root is not read. The reader leaves names
// and text in one shared buffer that the next read overwrites. Errors and aborts are both
// signalled through state, which is checked after reads and events. The document is not copied and
// must outlive the parsing.
constexpr uint32_t kTextCapacity = 512;

// A function type cannot name itself as its return type, so handlers return a generic pointer that
// is cast back here. Null selects the no-op handler.
TnsXmlHandler orNop(TnsXmlAnyHandler h) {
  return h == nullptr ? tnsXmlNopHandler : reinterpret_cast<TnsXmlHandler>(h);
}

bool stopped(const TnsXmlParser *p) {
  return p->state != TNS_XML_OK;
}

// The element whose start-tag name is in the text buffer; `handler` receives
// its start event.
void parseElement(TnsXmlParser *p, TnsXmlHandler handler, int32_t depth) {
  // The root has depth 1, so TNS_XML_MAX_DEPTH levels are accepted; the limit bounds the
  // recursion.
  if (depth > TNS_XML_MAX_DEPTH) {
    p->state = TNS_XML_TOO_DEEP;
    return;
  }
  // Copied because attributes and children reuse the text buffer, while the name is needed up to
  // the end tag.
  std::string name(p->text->storage, p->text->length);
  const char *n = name.c_str();
  // The handler returned by the start event receives the rest of this element's events and the
  // start events of its children.
  TnsXmlHandler h = orNop(handler(p, TNS_XML_EVENT_START, n, nullptr, nullptr));
  if (stopped(p)) return;
  int32_t r;
  while ((r = tnsXmlReadAttribute(p)) == TNS_XML_TOKEN_ATTRIBUTE) {
    h(p, TNS_XML_EVENT_ATTRIBUTE, n, p->attributeName, p->text->storage);
    if (stopped(p)) return;
  }
  if (stopped(p)) return;
  if (r != TNS_XML_TOKEN_TAG_END && r != TNS_XML_TOKEN_EMPTY_END) {
    p->state = TNS_XML_ATTRIBUTE_EXPECTED;
    return;
  }
  h(p, TNS_XML_EVENT_TAG_DONE, n, nullptr, nullptr);
  if (stopped(p)) return;
  // An empty element such as "<a/>" has no content to read but still gets its end event below.
  if (r == TNS_XML_TOKEN_TAG_END) {
    for (;;) {
      // Comments, processing instructions and other markup inside an element match no branch and
      // are dropped.
      int32_t kind = tnsXmlReadToken(p);
      if (stopped(p)) return;
      if (kind == TNS_XML_TOKEN_START) {
        parseElement(p, h, depth + 1);
        if (stopped(p)) return;
      } else if (kind == TNS_XML_TOKEN_TEXT) {
        h(p, TNS_XML_EVENT_TEXT, n, nullptr, p->text->storage);
        if (stopped(p)) return;
      } else if (kind == TNS_XML_TOKEN_END) {
        if (name != p->text->storage) {
          p->state = TNS_XML_MISMATCHED_END;
          return;
        }
        break;
      }
    }
  }
  h(p, TNS_XML_EVENT_END, n, nullptr, nullptr);
}

}  // namespace

TnsXmlParser *tnsXmlParserCreate(const uint8_t *document, int32_t size) {
  if (document == nullptr || size <= 0) return nullptr;
  auto *p = static_cast<TnsXmlParser *>(tncMemAlloc(sizeof(TnsXmlParser)));
  if (p == nullptr) return nullptr;
  p->text = static_cast<TnsXmlBuffer *>(tncMemAlloc(sizeof(TnsXmlBuffer)));
  if (p->text != nullptr) p->text->storage = static_cast<char *>(tncMemAlloc(kTextCapacity));
  if (p->text == nullptr || p->text->storage == nullptr) {
    // Release checks text for null, so it can also free a half-built parser.
    tnsXmlParserRelease(p);
    return nullptr;
  }
  p->text->capacity = kTextCapacity;
  p->state = TNS_XML_NOT_STARTED;
  p->document = document;
  p->size = size;
  return p;
}

// Starts over on another document while keeping the allocated buffers. Arguments that fail the
// check leave the parser unchanged.
int32_t tnsXmlParserReset(TnsXmlParser *parser, const uint8_t *document, int32_t size) {
  if (parser == nullptr || document == nullptr || size <= 0 || parser->text == nullptr) return 0;
  parser->state = TNS_XML_NOT_STARTED;
  tnsXmlTextClear(parser);
  parser->document = document;
  parser->size = size;
  parser->position = 0;
  parser->lines = 0;
  return 1;
}

void tnsXmlParserRelease(TnsXmlParser *parser) {
  if (parser == nullptr) return;
  if (parser->text != nullptr) tncMemFree(parser->text->storage);
  tncMemFree(parser->text);
  tncMemFree(parser->attributeName);
  tncMemFree(parser);
}

int32_t tnsXmlParse(TnsXmlParser *parser, TnsXmlHandler handler) {
  if (parser == nullptr) return TNS_XML_BAD_HANDLER;
  if (handler == nullptr) return parser->state = TNS_XML_BAD_HANDLER;
  // A parser runs once per create or reset; a second call ends here.
  if (parser->state != TNS_XML_NOT_STARTED) return parser->state = TNS_XML_NOT_INITIALIZED;
  parser->state = TNS_XML_OK;
  for (;;) {
    // Line breaks and blanks between the prolog's parts are not content.
    tnsXmlSkipBlanks(parser);
    if (tnsXmlAtEnd(parser)) return parser->state = TNS_XML_NO_DOCUMENT;
    int32_t kind = tnsXmlReadToken(parser);
    if (stopped(parser)) return parser->state;
    if (kind == TNS_XML_TOKEN_START) {
      parseElement(parser, handler, 1);
      return parser->state;
    }
    // Only these three may stand before the root; text there, as in "abc<a/>", ends the parse.
    if (kind != TNS_XML_TOKEN_PI && kind != TNS_XML_TOKEN_DOCTYPE && kind != TNS_XML_TOKEN_COMMENT)
      return parser->state = TNS_XML_NO_DOCUMENT;
  }
}

int32_t tnsXmlGetLine(const TnsXmlParser *parser) {
  return parser == nullptr ? -1 : parser->lines + 1;
}

void tnsXmlAbort(TnsXmlParser *parser, int32_t code) {
  // Lower codes are ignored, so a handler cannot set one of the parser's own states. The walk
  // stops once the handler returns.
  if (parser != nullptr && code >= TNS_XML_ABORT_MIN) parser->state = code;
}

TnsXmlAnyHandler tnsXmlNopHandler(TnsXmlParser *, int32_t, const char *, const char *,
                                  const char *) {
  // Returning itself keeps the whole subtree silent, since children start with the handler
  // returned here.
  return reinterpret_cast<TnsXmlAnyHandler>(tnsXmlNopHandler);
}
