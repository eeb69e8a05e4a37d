// The XML event parser: its events, references, errors with their lines and
// texts, aborts, the nesting limit, reset and release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tns_xml_parser.h"

namespace {

// Drives the parser with callbacks that turn each event into a text line, collected in this global
// list because the callbacks get no context argument of their own. The parse helper clears the
// list, runs one document through a new parser and copies state, line, error text and events into
// a Result before releasing it. Two more globals make the recording callback abort at a chosen
// event, so a test that sets them has to restore them. The tests on error texts and life cycle
// work on a parser directly instead.
std::vector<std::string> g_events;
// The callbacks see codes from 0 to 4 in these tests, so -1 means no abort.
int32_t g_abortAt = -1;  // event that aborts
int32_t g_abortCode = 0;

// The line is stored before the abort is requested, so the aborting event is still counted. A null
// attribute or value is left out, giving "4 a" for a start and "1 a x 1" for an attribute.
TnsXmlAnyHandler record(TnsXmlParser *p, int32_t event, const char *element, const char *attribute,
                        const char *value) {
  std::string line = std::to_string(event) + " " + element;
  if (attribute != nullptr) line += std::string(" ") + attribute;
  if (value != nullptr) line += std::string(" ") + value;
  g_events.push_back(line);
  if (event == g_abortAt) tnsXmlAbort(p, g_abortCode);
  // The callback returns itself to stay in charge of what follows; the cast is needed because a
  // function type cannot name itself as its return type.
  return reinterpret_cast<TnsXmlAnyHandler>(record);
}

// Elements below the document element get no callback of their own.
TnsXmlAnyHandler rootOnly(TnsXmlParser *p, int32_t event, const char *element,
                          const char *attribute, const char *value) {
  record(p, event, element, attribute, value);
  bool root = event == TNS_XML_EVENT_START && std::string(element) == "a";
  // For a child such as b this gives null, so its start is still recorded through the parent's
  // callback but its attribute, text and end are not.
  return root ? reinterpret_cast<TnsXmlAnyHandler>(rootOnly) : nullptr;
}

struct Result {
  int32_t state;
  int32_t line;
  std::string text;
  std::vector<std::string> events;
};

// The document is passed by pointer and length, and the results are copied out before the parser
// is released. Each call starts from an empty event list.
Result parse(const std::string &doc, TnsXmlHandler handler = record) {
  g_events.clear();
  TnsXmlParser *p = tnsXmlParserCreate(reinterpret_cast<const uint8_t *>(doc.data()),
                                       static_cast<int32_t>(doc.size()));
  EXPECT_NE(p, nullptr);
  Result r;
  r.state = tnsXmlParse(p, handler);
  r.line = tnsXmlGetLine(p);
  const char *text = tnsXmlGetErrorText(p);
  // A null text becomes "(null)", since a std::string must not be built from a null pointer; the
  // tests expect that word after success.
  r.text = text ? text : "(null)";
  r.events = g_events;
  tnsXmlParserRelease(p);
  return r;
}

using Events = std::vector<std::string>;

// The cases fix the order within an element: 4, then a 1 for each attribute, 2 when the start tag
// is done, 3 for text and 0 at the end. Prolog, comments, CDATA content and text after the
// document element give no event, but a comment splits the text around it into two events.
TEST(XmlParser, EventsOfWellFormedDocuments) {
  struct Case {
    const char *doc;
    Events events;
  } cases[] = {
      {"<a/>", {"4 a", "2 a", "0 a"}},
      {"<a x='1' y=\"&lt;2&gt;\" >t</a >", {"4 a", "1 a x 1", "1 a y <2>", "2 a", "3 a t", "0 a"}},
      {"<?xml version='1.0'?>\n<!DOCTYPE a [<!ENTITY e 'v'>]>\n<!-- c -->\n<a>x<!-- y "
       "-->z</a>trailing",
       {"4 a", "2 a", "3 a x", "3 a z", "0 a"}},
      {"<a>&#65;&#x41;&#x6a;&amp;&apos;&quot;</a>", {"4 a", "2 a", "3 a AAj&'\"", "0 a"}},
      {"<a><![CDATA[x]]><b k = \"v\"/></a>", {"4 a", "2 a", "4 b", "1 b k v", "2 b", "0 b", "0 a"}},
  };
  for (const Case &c : cases) {
    Result r = parse(c.doc);
    EXPECT_EQ(r.state, 0) << c.doc << " " << r.text;
    EXPECT_EQ(r.events, c.events) << c.doc;
    EXPECT_EQ(r.text, "(null)");
  }
}

TEST(XmlParser, ChildrenUseTheCallbackTheirParentReturned) {
  Result r = parse("<a><b x='1'>t</b></a>", rootOnly);
  EXPECT_EQ(r.events, (Events{"4 a", "2 a", "4 b", "0 a"}));
}

TEST(XmlParser, ErrorsWithStateLineAndText) {
  struct Case {
    const char *doc;
    int32_t state;
    int32_t line;
    const char *text;
  } cases[] = {
      {"<a>&#300;</a>", 5, 1, "unicode characters are not supported"},
      {"<a>&#99999999999999999999;</a>", 5, 1, "unicode characters are not supported"},
      {"<a>x & y</a>", 4, 1, "illegal use of ampersand (&)"},
      {"<a>&#;</a>", 4, 1, "illegal use of ampersand (&)"},
      {"<a>&#x41</a>", 4, 1, "illegal use of ampersand (&)"},
      {"<a>\r\n<b>\r\n</c>\r\n</a>", 11, 3, "mismatched end tag"},
      {"<a>\r<b>\n</b>\r\n</x>", 11, 4, "mismatched end tag"},
      {"text<a/>", 10, 1, "no document tag found"},
      {"</a>", 10, 1, "no document tag found"},
      {"<!-- only -->\n", 10, 2, "no document tag found"},
      {"<![CDATA[x]]><a/>", 10, 1, "no document tag found"},
      {"<a>\n<b>", 3, 2, "unexpected end of xml data"},
      {"<a x='1", 3, 1, "unexpected end of xml data"},
      {"<a x", 3, 1, "unexpected end of xml data"},
      {"<a><!-- open", 3, 1, "unexpected end of xml data"},
      {"<a/ >", 6, 1, "greater than sign (>) expected"},
      {"<a x=1>", 7, 1, "quote (either ' or \") expected"},
      {"<a x y='1'>", 13, 1, "equal sign (=) expected"},
  };
  for (const Case &c : cases) {
    Result r = parse(c.doc);
    EXPECT_EQ(r.state, c.state) << c.doc;
    EXPECT_EQ(r.line, c.line) << c.doc;
    EXPECT_EQ(r.text, c.text) << c.doc;
  }
}

TEST(XmlParser, NestingLimit) {
  // Builds depth start tags followed by as many end tags, so the document is well formed and only
  // its depth can make it fail.
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<e>";
    for (int i = 0; i < depth; ++i) s += "</e>";
    return s;
  };
  EXPECT_EQ(parse(nested(64)).state, 0);
  Result r = parse(nested(65));
  EXPECT_EQ(r.state, 14);
  EXPECT_EQ(r.text, "elements nested too deeply");
  // A depth far beyond the limit must end in the same state as one level too many.
  EXPECT_EQ(parse(nested(100000)).state, 14);
}

TEST(XmlParser, CallbackAborts) {
  struct Case {
    int32_t event;
    int32_t code;
    int32_t state;
    size_t events;
    const char *text;
  } cases[] = {
      {4, 1001, 1001, 1, "parsing aborted"}, {4, 1000, 1000, 1, "parsing aborted"},
      {1, 5000, 5000, 2, "parsing aborted"}, {3, 1000, 1000, 4, "parsing aborted"},
      {0, 1000, 1000, 7, "parsing aborted"}, {4, 999, 0, 9, "(null)"},
  };
  for (const Case &c : cases) {
    g_abortAt = c.event;
    g_abortCode = c.code;
    // A full run gives nine events: 4 a, 1 a, 2 a, 3 a, 4 b, 2 b, 0 b, 3 a, 0 a. Aborting on 0
    // therefore stops at the end of b, the seventh, and aborting on 3 at the fourth. Code 999 does
    // not stop the parse, while 1000 and above become the state.
    Result r = parse("<a k='v'>t<b/>u</a>");
    EXPECT_EQ(r.state, c.state) << c.event << " " << c.code;
    EXPECT_EQ(r.events.size(), c.events) << c.event << " " << c.code;
    EXPECT_EQ(r.text, c.text);
  }
  // Later tests share this global and would abort too if it kept its value.
  g_abortAt = -1;
}

TEST(XmlParser, ErrorTextsOfEveryState) {
  TnsXmlParser p = {};
  struct Case {
    int32_t state;
    const char *text;
  } cases[] = {{1, "parsing has not yet started"},
               {2, "out of memory"},
               {8, "illegal xml handler specified"},
               {9, "xml parser not initialized"},
               {12, "attribute expected"},
               {15, "unknown error"},
               {999, "unknown error"},
               {1000, "parsing aborted"},
               {-3, "unknown error"}};
  for (const Case &c : cases) {
    // The text is looked up from the state alone, so a zeroed parser that never ran is enough
    // here.
    p.state = c.state;
    EXPECT_STREQ(tnsXmlGetErrorText(&p), c.text) << c.state;
  }
  p.state = 0;
  EXPECT_EQ(tnsXmlGetErrorText(&p), nullptr);
  EXPECT_EQ(tnsXmlGetErrorText(nullptr), nullptr);
  EXPECT_EQ(tnsXmlGetLine(nullptr), -1);
}

TEST(XmlParser, LifeCycle) {
  const uint8_t doc[] = "<a>x</a>";
  EXPECT_EQ(tnsXmlParserCreate(nullptr, 3), nullptr);
  EXPECT_EQ(tnsXmlParserCreate(doc, 0), nullptr);
  EXPECT_EQ(tnsXmlParserCreate(doc, -1), nullptr);
  TnsXmlParser *p = tnsXmlParserCreate(doc, 8);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->state, 1);
  // A missing handler uses up the start state as well, so the next call gives 9 until the parser
  // is reset.
  EXPECT_EQ(tnsXmlParse(p, nullptr), 8);
  EXPECT_EQ(tnsXmlParse(nullptr, record), 8);
  EXPECT_EQ(tnsXmlParse(p, record), 9);  // not in state 1 any more
  ASSERT_EQ(tnsXmlParserReset(p, doc, 8), 1);
  EXPECT_EQ(tnsXmlParse(p, tnsXmlNopHandler), 0);
  EXPECT_EQ(tnsXmlParse(p, tnsXmlNopHandler), 9);
  const uint8_t second[] = "\n\n<b\n/>";
  ASSERT_EQ(tnsXmlParserReset(p, second, 7), 1);
  // A reset puts the line back to 1; the three line feeds of the second document then bring it to
  // 4.
  EXPECT_EQ(tnsXmlGetLine(p), 1);
  EXPECT_EQ(tnsXmlParse(p, record), 0);
  EXPECT_EQ(tnsXmlGetLine(p), 4);
  EXPECT_EQ(tnsXmlParserReset(p, nullptr, 7), 0);
  EXPECT_EQ(tnsXmlParserReset(p, second, 0), 0);
  EXPECT_EQ(tnsXmlParserReset(nullptr, second, 7), 0);
  tnsXmlParserRelease(p);
  tnsXmlParserRelease(nullptr);
}

TEST(XmlParser, LongTextsAndNamesGrowTheirBuffers) {
  std::string name(3000, 'n');
  std::string text(100000, 't');
  std::string value(5000, 'v');
  // The name serves as both element and attribute name, and the short second attribute shows that
  // nothing of the long value is left behind.
  Result r = parse("<" + name + " " + name + "='" + value + "' b='1'>" + text + "</" + name + ">");
  ASSERT_EQ(r.state, 0);
  EXPECT_EQ(r.events,
            (Events{"4 " + name, "1 " + name + " " + name + " " + value, "1 " + name + " b 1",
                    "2 " + name, "3 " + name + " " + text, "0 " + name}));
}

}  // namespace
