// Small non-validating XML parser over a document in memory: reports element
// starts, attributes, character data and element ends to a callback, one
// element at a time, and stops with a line number and an error text.
#pragma once

#include <stdint.h>

// Callback events.
enum : int32_t {
  TNS_XML_EVENT_END = 0,        // element end
  TNS_XML_EVENT_ATTRIBUTE = 1,  // one attribute: name and value
  TNS_XML_EVENT_TAG_DONE = 2,   // start tag complete
  TNS_XML_EVENT_TEXT = 3,       // character data
  TNS_XML_EVENT_START = 4,      // element start; the result handles the element
};

// Parser states: 0 running or done, 1 not started, the errors below, or a
// code of 1000 or more set by a callback through tnsXmlAbort.
enum : int32_t {
  TNS_XML_OK = 0,
  TNS_XML_NOT_STARTED = 1,
  TNS_XML_NO_MEMORY = 2,
  TNS_XML_UNEXPECTED_END = 3,
  TNS_XML_BAD_AMPERSAND = 4,
  TNS_XML_UNICODE = 5,
  TNS_XML_GT_EXPECTED = 6,
  TNS_XML_QUOTE_EXPECTED = 7,
  TNS_XML_BAD_HANDLER = 8,
  TNS_XML_NOT_INITIALIZED = 9,
  TNS_XML_NO_DOCUMENT = 10,
  TNS_XML_MISMATCHED_END = 11,
  TNS_XML_ATTRIBUTE_EXPECTED = 12,
  TNS_XML_EQUAL_EXPECTED = 13,
  TNS_XML_TOO_DEEP = 14,
  TNS_XML_ABORT_MIN = 1000,
};

// Deepest element nesting a document may have.
constexpr int32_t TNS_XML_MAX_DEPTH = 64;

struct TnsXmlBuffer {
  char *storage;
  uint32_t capacity;
  uint32_t length;
};

struct TnsXmlParser {
  int32_t state;
  TnsXmlBuffer *text;
  int32_t token;  // kind of the last token read
  char *attributeName;
  uint32_t attributeNameCapacity;
  const uint8_t *document;
  int32_t size;
  int32_t position;
  int32_t lines;  // line breaks passed
};

// A callback returns the callback for the element an event 4 starts (NULL:
// tnsXmlNopHandler); other events' results are not used.
typedef void (*TnsXmlAnyHandler)(void);
typedef TnsXmlAnyHandler (*TnsXmlHandler)(TnsXmlParser *parser, int32_t event, const char *element,
                                          const char *attribute, const char *value);

TnsXmlParser *tnsXmlParserCreate(const uint8_t *document, int32_t size);
int32_t tnsXmlParserReset(TnsXmlParser *parser, const uint8_t *document, int32_t size);
void tnsXmlParserRelease(TnsXmlParser *parser);
int32_t tnsXmlParse(TnsXmlParser *parser, TnsXmlHandler handler);
int32_t tnsXmlGetLine(const TnsXmlParser *parser);
const char *tnsXmlGetErrorText(const TnsXmlParser *parser);
void tnsXmlAbort(TnsXmlParser *parser, int32_t code);
TnsXmlAnyHandler tnsXmlNopHandler(TnsXmlParser *parser, int32_t event, const char *element,
                                  const char *attribute, const char *value);
