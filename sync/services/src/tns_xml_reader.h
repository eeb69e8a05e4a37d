// Byte, character and token reading of the XML event parser.
#pragma once

#include <stdint.h>

#include "tns_xml_parser.h"

// Token kinds.
enum : int32_t {
  TNS_XML_TOKEN_START = 0,    // start-tag name
  TNS_XML_TOKEN_TAG_END = 1,  // ">" ending a start tag
  TNS_XML_TOKEN_END = 2,      // end tag, or "/>" ending an empty element
  TNS_XML_TOKEN_PI = 3,
  TNS_XML_TOKEN_DOCTYPE = 4,
  TNS_XML_TOKEN_COMMENT = 5,
  TNS_XML_TOKEN_ATTRIBUTE = 6,
  TNS_XML_TOKEN_TEXT = 7,
  TNS_XML_TOKEN_MARKUP = 8,
  TNS_XML_TOKEN_EMPTY_END = 9,  // internal: "/>" (reported as kind 2)
  TNS_XML_TOKEN_NONE = -1,      // the state was set
};

bool tnsXmlAtEnd(const TnsXmlParser *p);
uint8_t tnsXmlPeek(const TnsXmlParser *p, int32_t offset);
void tnsXmlSkipBlanks(TnsXmlParser *p);
// Empties the text buffer; the text read next is its zero-terminated content.
void tnsXmlTextClear(TnsXmlParser *p);
// The next token; its name or text is in the text buffer.
int32_t tnsXmlReadToken(TnsXmlParser *p);
// At a start tag's attributes: an attribute (name in attributeName, value in
// the text buffer), ">" or "/>".
int32_t tnsXmlReadAttribute(TnsXmlParser *p);
