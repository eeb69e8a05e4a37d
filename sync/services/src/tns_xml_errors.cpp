// The XML event parser's error texts, by state.
#include "tns_xml_parser.h"

namespace {

// Turns a parser's state into a constant text that the caller must not free. The state is the
// index into the table, so the rows have to stay in the numeric order of the state codes.
const char *const kTexts[] = {
    nullptr,
    "parsing has not yet started",
    "out of memory",
    "unexpected end of xml data",
    "illegal use of ampersand (&)",
    "unicode characters are not supported",
    "greater than sign (>) expected",
    "quote (either ' or \") expected",
    "illegal xml handler specified",
    "xml parser not initialized",
    "no document tag found",
    "mismatched end tag",
    "attribute expected",
    "equal sign (=) expected",
    "elements nested too deeply",
};

}  // namespace

const char *tnsXmlGetErrorText(const TnsXmlParser *parser) {
  if (parser == nullptr) return nullptr;
  int32_t state = parser->state;
  if (state >= TNS_XML_ABORT_MIN) return "parsing aborted";
  // State 0 gives null, just as a null parser does; states 1 to 14 have texts.
  if (state >= 0 && state < static_cast<int32_t>(sizeof kTexts / sizeof kTexts[0]))
    return kTexts[state];
  return "unknown error";
}
