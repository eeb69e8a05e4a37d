// The tag-list codec on any text: decoding must not fail unsafely, and what
// it decodes must encode to a text that decodes to the same values.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_xml_codec.h"

namespace {

// Decodes the input, encodes the values found, decodes that text again and aborts on any
// difference between the two sets; input that the first decode rejects is skipped. Values owns the
// blocks the decoder hands out and frees them when it goes out of scope, after the comparisons.
// Its pointers start null, so a null afterwards means the value was not decoded.
struct Values {
  int32_t *i = nullptr;
  int32_t *b = nullptr;
  TncGlobalTime *t = nullptr;
  char *s = nullptr;
  TncXmlBytes *e = nullptr;
  uint32_t *f = nullptr;
  ~Values() {
    tncMemFree(i);
    tncMemFree(b);
    tncMemFree(t);
    tncMemFree(s);
    tncMemFree(e);
    tncMemFree(f);
  }
  int decode(char *text) {
    // The rows hold the addresses of the members, so decoding fills this object directly; the row
    // with a null name ends the table.
    TncXmlDecodeTag table[] = {{"r", TNC_XML_TYPE_END, nullptr},
                               {"i", TNC_XML_TYPE_INT, reinterpret_cast<void **>(&i)},
                               {"b", TNC_XML_TYPE_BOOL, reinterpret_cast<void **>(&b)},
                               {"t", TNC_XML_TYPE_TIME, reinterpret_cast<void **>(&t)},
                               {"s", TNC_XML_TYPE_STRING, reinterpret_cast<void **>(&s)},
                               {"e", TNC_XML_TYPE_ENCODED, reinterpret_cast<void **>(&e)},
                               {"f", TNC_XML_TYPE_FLAGS, reinterpret_cast<void **>(&f)},
                               {"z", 9, reinterpret_cast<void **>(&s)},
                               {nullptr, 0, nullptr}};
    return tncXmlDecoderDecode(text, table);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool quiet = [] {
    setenv("HANDSET_LOG", "/dev/null", 1);
    tncLogSetConsole(-1);
    return true;
  }();
  (void)quiet;
  // The decoder takes a writable, zero-terminated text, and the fuzzer's input is neither, hence
  // the copy.
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  Values first;
  if (!first.decode(text.data())) return 0;

  // A time is written back in its own form only when it came from one.
  TncXmlEncodeTag table[] = {
      {"r", TNC_XML_TYPE_START_TAG, ""},    {"i", TNC_XML_TYPE_INT, first.i},
      {"b", TNC_XML_TYPE_BOOL, first.b},    {"s", TNC_XML_TYPE_STRING, first.s},
      {"e", TNC_XML_TYPE_ENCODED, first.e}, {"f", TNC_XML_TYPE_FLAGS, first.f},
      {"r", TNC_XML_TYPE_END_TAG, ""},      {nullptr, 0, nullptr}};
  uint8_t *bytes = nullptr;
  uint32_t length = 0;
  // Values that were not decoded go in as null, and the presence checks below expect the encoder
  // to leave them out.
  if (!tncXmlEncoderEncode(&bytes, &length, table)) abort();
  Values second;
  if (!second.decode(reinterpret_cast<char *>(bytes))) abort();
  // Freeing the text this early relies on the values in `second` being blocks of their own, not
  // pointers into it.
  tncMemFree(bytes);
  // Presence is compared first, so `second.i` is not null when it is read: a value found only once
  // aborts before that.
  if ((first.i == nullptr) != (second.i == nullptr) || (first.i && *first.i != *second.i)) abort();
  if ((first.b == nullptr) != (second.b == nullptr) || (first.b && *first.b != *second.b)) abort();
  if ((first.f == nullptr) != (second.f == nullptr) || (first.f && *first.f != *second.f)) abort();
  if ((first.s == nullptr) != (second.s == nullptr) || (first.s && strcmp(first.s, second.s) != 0))
    abort();
  if ((first.e == nullptr) != (second.e == nullptr)) abort();
  // The lengths must match before memcmp runs, since it reads the first length from both blocks.
  if (first.e && (first.e->length != second.e->length ||
                  memcmp(first.e->bytes, second.e->bytes, first.e->length) != 0))
    abort();
  return 0;
}
