// The tag-list codec's decoder: the values of a split text into new typed
// values in the caller's destinations.
#include <string.h>

#include <vector>

#include "tnc_base64.h"
#include "tnc_char.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_qp.h"
#include "tnc_str.h"
#include "tnc_xml_codec.h"

// Turns the text of matched XML tags into newly allocated typed values. tncXmlDecoderDecode has
// the text split into items, picks a decoder by each item's type and stores the resulting block in
// the item's destination, where the caller owns it. The single decoders share one contract: they
// write their output just on success, so a value that cannot be read leaves it as it was. This
// table maps the encoding names found in a tag's attribute to ids and ends at the null name.
const TncEncodeType g_tEncodeTypeTable[] = {
    {1, "base64"}, {2, "quoted-printable"}, {3, "7bit"}, {4, "8bit"}, {0, nullptr},
};

// Sub-element letters of the flag type, in bit order.
static const char kFlagLetters[] = "hsadwrx";

void tncXmlDecoderDecodeInt(const char *value, int32_t **out) {
  auto *v = static_cast<int32_t *>(tncMemAlloc(sizeof(int32_t)));
  if (v == nullptr) return;
  *v = tncAtoi(value);
  *out = v;
}

// Accepts the two words in either case and nothing else, so "1" is logged and leaves the output
// unset. The text is checked before allocating, which leaves nothing to free on that path.
void tncXmlDecoderDecodeBool(const char *value, int32_t **out) {
  int32_t b;
  if (tncStrICmp(value, "true") == 0) {
    b = 1;
  } else if (tncStrICmp(value, "false") == 0) {
    b = 0;
  } else {
    tncLogPrint("tncXmlDecoderDecodeBool value[%s] is not bool type \n", value);
    return;
  }
  auto *v = static_cast<int32_t *>(tncMemAlloc(sizeof(int32_t)));
  if (v == nullptr) return;
  *v = b;
  *out = v;
}

// Parses into a local first, so a malformed time costs no allocation.
void tncXmlDecoderDecodeTime(const char *value, TncGlobalTime **out) {
  TncGlobalTime t = {};
  if (!tncTimeParseString(value, &t)) return;
  auto *v = static_cast<TncGlobalTime *>(tncMemDup(&t, sizeof t));
  if (v != nullptr) *out = v;
}

void tncXmlDecoderDecodeString(const char *value, char **out) {
  char *v = tncStrDup(value);
  if (v != nullptr) *out = v;
}

// One block: the record, then the bytes and a terminating zero.
static TncXmlBytes *newBytes(const uint8_t *bytes, uint32_t length) {
  // Keeps the total within 32 bits. If the record took 16 bytes, the largest length let through
  // would be 4294967278, which makes a total of exactly 4294967295.
  if (length > UINT32_MAX - sizeof(TncXmlBytes) - 1) return nullptr;
  auto *v = static_cast<TncXmlBytes *>(tncMemAlloc(sizeof(TncXmlBytes) + length + 1));
  if (v == nullptr) return nullptr;
  v->length = length;
  // Points just past the record in the same block, so freeing the record frees the bytes too; they
  // must not be freed on their own.
  v->bytes = reinterpret_cast<uint8_t *>(v + 1);
  if (length > 0) memcpy(v->bytes, bytes, length);
  return v;
}

// The encoding name is searched for anywhere in the attribute text and the first table match wins.
// A missing attribute, an unknown name, "7bit" and "8bit" all end in the plain branch, which
// copies the text unchanged.
void tncXmlDecoderDecodeEncodedString(const char *attribute, const char *value, TncXmlBytes **out) {
  int32_t id = 0;
  if (attribute != nullptr) {
    for (const TncEncodeType *e = g_tEncodeTypeTable; e->name != nullptr; ++e) {
      if (tncStrStr(attribute, e->name) != nullptr) {
        id = e->id;
        break;
      }
    }
  }
  uint8_t *decoded = nullptr;
  uint32_t length = 0;
  TncXmlBytes *v = nullptr;
  if (id == 1) {
    if (tncBase64Decode(value, &decoded, &length)) v = newBytes(decoded, length);
  } else if (id == 2) {
    // The two decoders report differently: base64 signals success with a nonzero result,
    // quoted-printable with zero.
    if (tncQpDecode(value, &decoded, &length) == 0) v = newBytes(decoded, length);
  } else {
    v = newBytes(reinterpret_cast<const uint8_t *>(value), tncStrLen(value));
  }
  // newBytes made its own copy, so the temporary buffer is released whether or not that worked. It
  // is still null on the plain path.
  tncMemFree(decoded);
  if (v != nullptr) *out = v;
}

// Reads "<c>word</c>" sub-elements; a set bit for each letter whose word is
// "true". Reading stops at the first sub-element it cannot read.
void tncXmlDecoderDecodeFlags(const char *value, uint32_t **out) {
  uint32_t flags = 0;
  const char *p = value;
  while (p != nullptr) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    // The order of the tests matters: each character is read after the one before it proved not to
    // be the end of the text.
    if (p[0] != '<' || p[1] == '\0' || p[2] != '>') break;
    char letter = p[1];
    const char *word = p + 3;
    const char *end = strstr(word, "</");
    if (end == nullptr || end[2] != letter || end[3] != '>') break;
    // An unknown letter is skipped and reading goes on. The bit is the letter's position in
    // kFlagLetters: h and x set to true give bits 0 and 6, that is 65.
    const char *bit = strchr(kFlagLetters, letter);
    if (bit != nullptr && letter != '\0' && end - word == 4 && tncStrNICmp(word, "true", 4) == 0)
      flags |= 1u << (bit - kFlagLetters);
    p = end + 4;
  }
  // Reached after malformed text as well, so the result holds the bits read up to that point, or 0
  // if there were none.
  auto *v = static_cast<uint32_t *>(tncMemAlloc(sizeof(uint32_t)));
  if (v == nullptr) return;
  *v = flags;
  *out = v;
}

// Returns 1 once the text has been split, even if single values could not be decoded. Their
// destinations are not touched, so a caller that wants to detect them should set its pointers to
// null beforehand.
int tncXmlDecoderDecode(char *xml, const TncXmlDecodeTag *table) {
  tncLogText("tncXmlDecoderDecode");
  if (xml == nullptr) {
    tncLogText("szXmlData is NULL");
    return 0;
  }
  TncList *list = tncXmlDecoderGetTagList(xml, table);
  if (list == nullptr) {
    tncLogText("ptList is NULL");
    return 0;
  }
  // A destination may hold an uninitialised pointer on entry, so its old value may be freed only
  // if this call put it there.
  std::vector<void **> stored;  // destinations this text has filled
  tncListRewind(list);
  void *element = nullptr;
  while (tncListGetNext(list, &element) == 0 && element != nullptr) {
    auto *item = static_cast<TncXmlTagItem *>(element);
    if (item->destination == nullptr || item->value == nullptr) continue;
    void *value = nullptr;
    switch (item->type) {
      case TNC_XML_TYPE_INT:
        tncXmlDecoderDecodeInt(item->value, reinterpret_cast<int32_t **>(&value));
        break;
      case TNC_XML_TYPE_BOOL:
        tncXmlDecoderDecodeBool(item->value, reinterpret_cast<int32_t **>(&value));
        break;
      case TNC_XML_TYPE_TIME:
        tncXmlDecoderDecodeTime(item->value, reinterpret_cast<TncGlobalTime **>(&value));
        break;
      case TNC_XML_TYPE_STRING:
        tncXmlDecoderDecodeString(item->value, reinterpret_cast<char **>(&value));
        break;
      case TNC_XML_TYPE_ENCODED:
        tncXmlDecoderDecodeEncodedString(item->attribute, item->value,
                                         reinterpret_cast<TncXmlBytes **>(&value));
        break;
      case TNC_XML_TYPE_FLAGS:
        tncXmlDecoderDecodeFlags(item->value, reinterpret_cast<uint32_t **>(&value));
        break;
      default:
        if (item->type > TNC_XML_TYPE_FLAGS)
          tncLogPrint("tncXmlDecoderDecode unKnown nDataType=%d", item->type);
        break;
    }
    // A repeated tag that fails to decode thus keeps the earlier value.
    if (value == nullptr) continue;
    bool repeated = false;
    for (void **d : stored) repeated = repeated || d == item->destination;
    if (repeated) {
      // The last value wins: with 5 and then 7 for the same destination, the block holding 5 is
      // freed and 7 is stored.
      tncMemFree(*item->destination);
    } else {
      stored.push_back(item->destination);
    }
    *item->destination = value;
  }
  tncListDestroy(list, nullptr);
  return 1;
}
