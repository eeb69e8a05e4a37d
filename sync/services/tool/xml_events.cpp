// xml_events FILE: the XML event parser's callback events for a document,
// one line each ("4 name", "1 name attribute value", "2 name", "3 name text",
// "0 name"), bytes outside printable ASCII as \xHH; a stop prints
// "error STATE LINE TEXT" and exits with 1.
#include <stdio.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tnc_log.h"
#include "tns_xml_parser.h"

namespace {

std::string quoted(const char *text) {
  std::string out;
  for (const char *p = text; *p != '\0'; ++p) {
    auto c = static_cast<uint8_t>(*p);
    if (c < 0x20 || c >= 0x7f || c == '\\') {
      char hex[5];
      snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

TnsXmlAnyHandler print(TnsXmlParser *, int32_t event, const char *element, const char *attribute,
                       const char *value) {
  std::string line = std::to_string(event) + " " + quoted(element);
  if (event == TNS_XML_EVENT_ATTRIBUTE) line += " " + quoted(attribute) + " " + quoted(value);
  if (event == TNS_XML_EVENT_TEXT) line += " " + quoted(value);
  puts(line.c_str());
  return reinterpret_cast<TnsXmlAnyHandler>(print);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: xml_events FILE\n");
    return 2;
  }
  tncLogSetConsole(-1);
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::vector<uint8_t> doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TnsXmlParser *parser = tnsXmlParserCreate(doc.data(), static_cast<int32_t>(doc.size()));
  if (parser == nullptr) {
    puts("error 1 1 empty document");
    return 1;
  }
  int32_t state = tnsXmlParse(parser, print);
  int rc = 0;
  if (state != TNS_XML_OK) {
    printf("error %d %d %s\n", state, tnsXmlGetLine(parser), tnsXmlGetErrorText(parser));
    rc = 1;
  }
  tnsXmlParserRelease(parser);
  return rc;
}
