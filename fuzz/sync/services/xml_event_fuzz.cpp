// The XML event parser on any document: every event's texts are read, a
// stop leaves a known state with a text, and a reset parser parses the same
// document to the same end.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "tnc_log.h"
#include "tns_xml_parser.h"

namespace {

uint32_t g_sum;

TnsXmlAnyHandler touch(TnsXmlParser *, int32_t event, const char *element, const char *attribute,
                       const char *value) {
  g_sum += static_cast<uint32_t>(event) + static_cast<uint32_t>(strlen(element));
  if (attribute != nullptr) g_sum += static_cast<uint32_t>(strlen(attribute));
  if (value != nullptr) g_sum += static_cast<uint32_t>(strlen(value));
  return reinterpret_cast<TnsXmlAnyHandler>(touch);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool quiet = [] {
    setenv("HANDSET_LOG", "/dev/null", 1);
    tncLogSetConsole(-1);
    return true;
  }();
  (void)quiet;
  if (size == 0 || size > 0x7fffffff) return 0;
  TnsXmlParser *p = tnsXmlParserCreate(data, static_cast<int32_t>(size));
  if (p == nullptr) abort();
  g_sum = 0;
  int32_t state = tnsXmlParse(p, touch);
  uint32_t sum = g_sum;
  int32_t line = tnsXmlGetLine(p);
  if (state != 0 && tnsXmlGetErrorText(p) == nullptr) abort();
  if ((state < 2 || state > 14) && state != 0) abort();
  if (!tnsXmlParserReset(p, data, static_cast<int32_t>(size))) abort();
  g_sum = 0;
  if (tnsXmlParse(p, touch) != state || g_sum != sum || tnsXmlGetLine(p) != line) abort();
  tnsXmlParserRelease(p);
  return 0;
}
