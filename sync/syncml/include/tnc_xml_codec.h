// Flat XML tag-list codec: one level of elements, each holding a text value,
// mapped onto typed values through a caller's tag table. Used by the e-mail
// item path to read and write its account and mail records.
#pragma once

#include <stdint.h>

#include "tnc_buffer.h"
#include "tnc_list.h"
#include "tnc_time.h"

// Value types of a tag table entry.
enum : uint8_t {
  TNC_XML_TYPE_END = 0,        // decoder: container; encoder: end of table
  TNC_XML_TYPE_START_TAG = 1,  // encoder: "<name>"
  TNC_XML_TYPE_END_TAG = 2,    // encoder: "</name>"
  TNC_XML_TYPE_INT = 3,        // int32_t
  TNC_XML_TYPE_BOOL = 4,       // int32_t 1/0 as "true"/"false"
  TNC_XML_TYPE_TIME = 5,       // TncGlobalTime
  TNC_XML_TYPE_STRING = 6,     // zero-terminated text
  TNC_XML_TYPE_ENCODED = 7,    // TncXmlBytes, transfer-encoded by the "enc" attribute
  TNC_XML_TYPE_FLAGS = 8,      // uint32_t flag bits, one sub-element per set bit
};

// Flag bits of type 8, by sub-element letter.
enum : uint32_t {
  TNC_XML_FLAG_H = 0x01,
  TNC_XML_FLAG_S = 0x02,
  TNC_XML_FLAG_A = 0x04,
  TNC_XML_FLAG_D = 0x08,
  TNC_XML_FLAG_W = 0x10,
  TNC_XML_FLAG_R = 0x20,
  TNC_XML_FLAG_X = 0x40,
};

// A byte value of type 7. A decoded one is a single block: `bytes` points just
// behind the record and holds `length` bytes and a terminating zero.
struct TncXmlBytes {
  uint32_t length;
  uint8_t *bytes;
};

// Decoder table entry; the table ends with a NULL name. The destination
// receives a new value (tncMemFree) for an element that has one.
struct TncXmlDecodeTag {
  const char *name;
  uint8_t type;
  void **destination;
};

// Encoder table entry; the table ends with type 0. Entries with a NULL value
// are not written.
struct TncXmlEncodeTag {
  const char *name;
  uint8_t type;
  const void *value;
};

// One element found in a text; the texts point into the caller's text.
struct TncXmlTagItem {
  char *name;
  char *attribute;  // text after the name inside the start tag, or NULL
  char *value;      // the element's value, or NULL for types that open none
  uint8_t type;
  void **destination;
};

// Transfer encodings by number, ended by {0, NULL}.
struct TncEncodeType {
  int32_t id;
  const char *name;
};
extern const TncEncodeType g_tEncodeTypeTable[];

// Splits `xml` in place into its elements; NULL on any error. The list and its
// items are freed with tncListDestroy (NULL destructor).
TncList *tncXmlDecoderGetTagList(char *xml, const TncXmlDecodeTag *table);
// 1 when the text was read, 0 otherwise (no value is stored then).
int tncXmlDecoderDecode(char *xml, const TncXmlDecodeTag *table);

// Per-type decoders: each stores a new value in *out, or nothing on a value
// it cannot read.
void tncXmlDecoderDecodeInt(const char *value, int32_t **out);
void tncXmlDecoderDecodeBool(const char *value, int32_t **out);
void tncXmlDecoderDecodeTime(const char *value, TncGlobalTime **out);
void tncXmlDecoderDecodeString(const char *value, char **out);
void tncXmlDecoderDecodeEncodedString(const char *attribute, const char *value, TncXmlBytes **out);
void tncXmlDecoderDecodeFlags(const char *value, uint32_t **out);

// 1 with a new text (tncMemFree) and its length; 0 for a NULL table.
int tncXmlEncoderEncode(uint8_t **bytes, uint32_t *length, const TncXmlEncodeTag *table);

// Per-type writers, appending to `out`.
void tncXmlEncoderEncodeStartTag(TncDataBuffer *out, const char *name);
void tncXmlEncoderEncodeEndTag(TncDataBuffer *out, const char *name);
void tncXmlEncoderEncodeIntTag(TncDataBuffer *out, const char *name, int32_t value);
void tncXmlEncoderEncodeBoolTag(TncDataBuffer *out, const char *name, int32_t value);
void tncXmlEncoderEncodeTimeTag(TncDataBuffer *out, const char *name, const TncGlobalTime *value);
void tncXmlEncoderEncodeStringTag(TncDataBuffer *out, const char *name, const char *value);
// mode 1 Base64, 2 quoted-printable, any other the plain text.
void tncXmlEncoderEncodeEncodedStringTag(TncDataBuffer *out, const char *name, const uint8_t *bytes,
                                         uint32_t length, int32_t mode);
void tncXmlEncoderEncodeFlags(TncDataBuffer *out, const char *name, uint32_t flags);

// Turns the five predefined references back and takes CDATA contents as text,
// in place; returns the new length.
uint32_t tncXmlUnescapeInPlace(char *text);
// Appends `text` with '&', '<' and '>' written as references.
void tncXmlAppendEscaped(TncDataBuffer *out, const char *text, uint32_t length);
