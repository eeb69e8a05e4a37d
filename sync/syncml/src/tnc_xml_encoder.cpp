// The tag-list codec's encoder: a tag table of typed values into a flat XML
// text.
#include <stdio.h>
#include <string.h>

#include "tnc_base64.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_qp.h"
#include "tnc_str.h"
#include "tnc_xml_codec.h"

// Writes a table of typed values as XML text, in table order, into a growing buffer and hands the
// caller a copy of the result. Start and end tags are entries of their own, so nesting is whatever
// the table spells out; nothing checks that they pair up. Value entries go to a writer per type,
// and free text is escaped on the way. The position of a letter in this string is its flag bit, so
// the order must match the decoder's string of the same name.
static const char kFlagLetters[] = "hsadwrx";

void tncXmlEncoderEncodeStartTag(TncDataBuffer *out, const char *name) {
  tncBufferAppendString(out, "<");
  tncBufferAppendString(out, name);
  tncBufferAppendString(out, ">");
}

void tncXmlEncoderEncodeEndTag(TncDataBuffer *out, const char *name) {
  tncBufferAppendString(out, "</");
  tncBufferAppendString(out, name);
  tncBufferAppendString(out, ">");
}

// "<name>text</name>" with the text as it stands.
static void writeElement(TncDataBuffer *out, const char *name, const char *text) {
  tncXmlEncoderEncodeStartTag(out, name);
  tncBufferAppendString(out, text);
  tncXmlEncoderEncodeEndTag(out, name);
}

void tncXmlEncoderEncodeIntTag(TncDataBuffer *out, const char *name, int32_t value) {
  // Just large enough: -2147483648 takes 11 characters plus the terminating zero.
  char text[12];
  snprintf(text, sizeof text, "%d", static_cast<int>(value));
  writeElement(out, name, text);
}

// A value other than 0 or 1 is logged and the whole element left out; the caller is not told.
void tncXmlEncoderEncodeBoolTag(TncDataBuffer *out, const char *name, int32_t value) {
  if (value != 0 && value != 1) {
    tncLogPrint("WARNING : bBoolData is [%d]. ", static_cast<int>(value));
    return;
  }
  writeElement(out, name, value ? "true" : "false");
}

// The buffer starts zeroed, so it is a valid empty string even before tncTimeMakeString fills it.
void tncXmlEncoderEncodeTimeTag(TncDataBuffer *out, const char *name, const TncGlobalTime *value) {
  char text[TNC_TIME_TEXT_SIZE] = {};
  tncTimeMakeString(value, text);
  writeElement(out, name, text);
}

// Escaped because the value may contain markup characters, which would otherwise be read as tags.
// writeElement does not escape and suits just the generated texts.
void tncXmlEncoderEncodeStringTag(TncDataBuffer *out, const char *name, const char *value) {
  tncXmlEncoderEncodeStartTag(out, name);
  tncXmlAppendEscaped(out, value, tncStrLen(value));
  tncXmlEncoderEncodeEndTag(out, name);
}

// Mode 1 writes base64, mode 2 quoted-printable, and other modes the escaped bytes without an enc
// attribute, which the decoder reads back as plain text. Null bytes write no element at all,
// whereas a zero length still writes an empty one.
void tncXmlEncoderEncodeEncodedStringTag(TncDataBuffer *out, const char *name, const uint8_t *bytes,
                                         uint32_t length, int32_t mode) {
  if (bytes == nullptr) {
    tncLogText("WARNING : tncXmlEncoderEncodeEncodedStringTag szString is NULL!");
    return;
  }
  char *encoded = nullptr;
  const char *enc = nullptr;
  if (mode == 1) {
    enc = "base64";
    tncBase64Encode(bytes, length, &encoded);
  } else if (mode == 2) {
    enc = "quoted-printable";
    if (length > 0) tncQpEncode(bytes, length, &encoded);
  }
  if (enc == nullptr) {
    tncXmlEncoderEncodeStartTag(out, name);
    // The length is passed along, so the bytes need no terminating zero here.
    tncXmlAppendEscaped(out, reinterpret_cast<const char *>(bytes), length);
  } else {
    tncBufferAppendString(out, "<");
    tncBufferAppendString(out, name);
    // The name written here is what the decoder looks for in the attribute, so it must stay equal
    // to the one in g_tEncodeTypeTable.
    tncBufferAppendString(out, " enc=\"");
    tncBufferAppendString(out, enc);
    tncBufferAppendString(out, "\">");
    // Quoted-printable allows characters such as the ampersand to stand as they are, so the
    // encoded text still needs escaping.
    if (encoded != nullptr) tncXmlAppendEscaped(out, encoded, tncStrLen(encoded));
  }
  tncXmlEncoderEncodeEndTag(out, name);
  tncMemFree(encoded);
}

// Writes a sub-element for each set bit among the low seven and ignores higher bits. The value 5
// gives h and a, for bits 0 and 2. Clear bits are simply absent, which the decoder reads as 0.
void tncXmlEncoderEncodeFlags(TncDataBuffer *out, const char *name, uint32_t flags) {
  tncXmlEncoderEncodeStartTag(out, name);
  for (uint32_t i = 0; kFlagLetters[i] != '\0'; ++i) {
    if ((flags & (1u << i)) == 0) continue;
    // A sub-element is 11 characters long plus the terminating zero, so 16 bytes are enough.
    char text[16];
    snprintf(text, sizeof text, "<%c>true</%c>", kFlagLetters[i], kFlagLetters[i]);
    tncBufferAppendString(out, text);
  }
  tncXmlEncoderEncodeEndTag(out, name);
}

// On success the caller owns *bytes, and *length does not count the extra byte allocated behind
// the text. On failure neither output is written. The value pointer of an entry must point to the
// C type its tag type implies, as it is cast without a check.
int tncXmlEncoderEncode(uint8_t **bytes, uint32_t *length, const TncXmlEncodeTag *table) {
  tncLogText("tncXmlEncoderEncode");
  if (table == nullptr || bytes == nullptr || length == nullptr) return 0;
  TncDataBuffer *out = nullptr;
  if (tncBufferCreate(&out, 512) != 0) return 0;
  for (const TncXmlEncodeTag *t = table; t->type != TNC_XML_TYPE_END; ++t) {
    // Applies to start and end tags too: their value is not written, but it must be non-null for
    // the tag to appear. The closing entry is recognised by its type before this test, so it needs
    // no value.
    if (t->value == nullptr) continue;
    switch (t->type) {
      case TNC_XML_TYPE_START_TAG:
        tncXmlEncoderEncodeStartTag(out, t->name);
        break;
      case TNC_XML_TYPE_END_TAG:
        tncXmlEncoderEncodeEndTag(out, t->name);
        break;
      case TNC_XML_TYPE_INT:
        tncXmlEncoderEncodeIntTag(out, t->name, *static_cast<const int32_t *>(t->value));
        break;
      case TNC_XML_TYPE_BOOL:
        tncXmlEncoderEncodeBoolTag(out, t->name, *static_cast<const int32_t *>(t->value));
        break;
      case TNC_XML_TYPE_TIME:
        tncXmlEncoderEncodeTimeTag(out, t->name, static_cast<const TncGlobalTime *>(t->value));
        break;
      case TNC_XML_TYPE_STRING:
        tncXmlEncoderEncodeStringTag(out, t->name, static_cast<const char *>(t->value));
        break;
      case TNC_XML_TYPE_ENCODED: {
        auto *v = static_cast<const TncXmlBytes *>(t->value);
        // Table entries of this type are written in mode 1, base64; the other modes are reached by
        // calling the writer directly.
        tncXmlEncoderEncodeEncodedStringTag(out, t->name, v->bytes, v->length, 1);
        break;
      }
      case TNC_XML_TYPE_FLAGS:
        tncXmlEncoderEncodeFlags(out, t->name, *static_cast<const uint32_t *>(t->value));
        break;
      default:
        tncLogPrint("WARNING : tncXmlEncoderEncode unknow tag = %d", t->type);
        break;
    }
  }
  uint32_t n = tncBufferGetLength(out);
  // The extra byte also keeps the request above zero when the table produced no text, which still
  // counts as success with length 0.
  auto *text = static_cast<uint8_t *>(tncMemAlloc(n + 1));
  if (text == nullptr) {
    tncBufferDelete(out);
    return 0;
  }
  if (n > 0) memcpy(text, tncBufferGetData(out, 0), n);
  tncBufferDelete(out);
  *bytes = text;
  *length = n;
  return 1;
}
