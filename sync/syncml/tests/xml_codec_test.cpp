// The flat XML tag-list codec: edge cases of the reader, round trips of every
// value type, and the encoder's texts read by xmllint and python's
// xml.etree.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tnc_mem.h"
#include "tnc_xml_codec.h"

namespace {

// Values of one mail-like record, decoded.
struct Record {
  // Null means that the element was absent or its value was refused; otherwise the decoder
  // allocated the value and this Record owns it.
  int32_t *count = nullptr;
  int32_t *seen = nullptr;
  TncGlobalTime *date = nullptr;
  char *subject = nullptr;
  TncXmlBytes *body = nullptr;
  uint32_t *flags = nullptr;
  // Fields still null are passed too, so tncMemFree has to accept null. A copied Record would free
  // the same values twice; pass it by reference.
  ~Record() {
    tncMemFree(count);
    tncMemFree(seen);
    tncMemFree(date);
    tncMemFree(subject);
    tncMemFree(body);
    tncMemFree(flags);
  }
  // Ties element names to value types and to the fields that receive them. The addresses point
  // into this Record, so it must stay in place while the table is used. Mail only wraps the others
  // and has no target.
  std::vector<TncXmlDecodeTag> table() {
    return {{"Mail", TNC_XML_TYPE_END, nullptr},
            {"Count", TNC_XML_TYPE_INT, reinterpret_cast<void **>(&count)},
            {"Seen", TNC_XML_TYPE_BOOL, reinterpret_cast<void **>(&seen)},
            {"Date", TNC_XML_TYPE_TIME, reinterpret_cast<void **>(&date)},
            {"Subject", TNC_XML_TYPE_STRING, reinterpret_cast<void **>(&subject)},
            {"Body", TNC_XML_TYPE_ENCODED, reinterpret_cast<void **>(&body)},
            {"Flags", TNC_XML_TYPE_FLAGS, reinterpret_cast<void **>(&flags)},
            {nullptr, 0, nullptr}};
  }
};

// Runs the decoder on a writable copy with a closing NUL, as no length is passed. The copy is gone
// on return, so decoded values have to be allocations of their own, not pointers into the text.
bool decode(std::string text, Record &r) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  auto table = r.table();
  return tncXmlDecoderDecode(buffer.data(), table.data()) == 1;
}

// The table must end with a null name, as no count is passed. The encoder allocates the output,
// which is copied by its length and released here.
std::string encode(const std::vector<TncXmlEncodeTag> &table) {
  uint8_t *bytes = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(tncXmlEncoderEncode(&bytes, &length, table.data()), 1);
  std::string text(reinterpret_cast<char *>(bytes), length);
  tncMemFree(bytes);
  return text;
}

// Collects the output of one writer; the plain function pointer admits only lambdas without
// captures. tncBufferCreate returns 0 on success, whereas the codec's encode and decode return 1.
std::string writeWith(void (*write)(TncDataBuffer *)) {
  TncDataBuffer *b = nullptr;
  EXPECT_EQ(tncBufferCreate(&b, 64), 0);
  write(b);
  std::string text(reinterpret_cast<char *>(tncBufferGetData(b, 0)), tncBufferGetLength(b));
  tncBufferDelete(b);
  return text;
}

// Values are compared in hex so that line breaks and tabs inside them cannot be mistaken for the
// separators of the tool's output.
std::string hex(const std::string &bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Runs a program on a file holding `text`; its exit status and output.
struct ToolRun {
  int status;
  std::string output;
};
ToolRun runOn(const std::string &command, const std::string &text) {
  char dir[] = "/tmp/xml_codec_test.XXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  std::string file = std::string(dir) + "/doc.xml";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // command reads it.
  std::ofstream(file, std::ios::binary) << text;
  std::string out = std::string(dir) + "/out.txt";
  int status = system((command + " " + file + " >" + out + " 2>&1").c_str());
  std::stringstream s;
  s << std::ifstream(out).rdbuf();
  unlink(file.c_str());
  unlink(out.c_str());
  rmdir(dir);
  return {status, s.str()};
}

bool haveTools() {
  return system("command -v xmllint >/dev/null 2>&1 && command -v python3 >/dev/null 2>&1") == 0;
}

TEST(XmlTagListDecoder, EdgeCases) {
  {
    Record r;  // an element the table does not name: nothing at all
    EXPECT_FALSE(decode("<Mail><Count>3</Count><Other>x</Other></Mail>", r));
    // Count was complete before the unknown element, yet it is not handed over: decoding is all or
    // nothing.
    EXPECT_EQ(r.count, nullptr);
  }
  {
    Record r;
    // s is bit 1 and d is bit 3, so 2 + 8 gives 0x0A; a false element leaves its bit clear.
    EXPECT_TRUE(decode("<Mail><Flags><s>true</s><d>true</d><h>false</h></Flags></Mail>", r));
    ASSERT_NE(r.flags, nullptr);
    EXPECT_EQ(*r.flags, 0x0Au);
  }
  struct BoolCase {
    const char *word;
    int expected;  // -1: left unset
  } bools[] = {{"TRUE", 1}, {"true", 1}, {"False", 0}, {"yes", -1}, {"", -1}, {"1", -1}};
  // An unknown word is no decoding error: the call succeeds and the field stays null, which keeps
  // it apart from false.
  for (const BoolCase &c : bools) {
    Record r;
    EXPECT_TRUE(decode(std::string("<Seen>") + c.word + "</Seen>", r)) << c.word;
    if (c.expected < 0) {
      EXPECT_EQ(r.seen, nullptr) << c.word;
    } else {
      ASSERT_NE(r.seen, nullptr) << c.word;
      EXPECT_EQ(*r.seen, c.expected) << c.word;
    }
  }
}

TEST(XmlTagListDecoder, ValuesOfEveryType) {
  Record r;
  // mail and COUNT match the table's names despite the different case, whitespace between elements
  // is skipped, and entities and a CDATA section join into one string.
  ASSERT_TRUE(
      decode("<mail>\r\n <COUNT>-42</COUNT>\n <Date>20100302T090507Z</Date>\n"
             " <Subject>a &amp; b &lt;c&gt; &quot;d&apos; <![CDATA[<x & y>]]></Subject>\n"
             " <Body enc=\"quoted-printable\">caf=E9=3D</Body>\n</mail>",
             r));
  ASSERT_NE(r.count, nullptr);
  EXPECT_EQ(*r.count, -42);
  ASSERT_NE(r.date, nullptr);
  EXPECT_EQ(r.date->year, 2010);
  EXPECT_EQ(r.date->second, 7);
  EXPECT_EQ(r.date->utc, 1);
  ASSERT_NE(r.subject, nullptr);
  EXPECT_STREQ(r.subject, "a & b <c> \"d' <x & y>");
  ASSERT_NE(r.body, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(r.body->bytes), r.body->length), "caf\xE9=");

  struct EncCase {
    const char *element;
    const char *bytes;
  } encs[] = {{"<Body enc=\"base64\">AAEC/w==</Body>", "\x00\x01\x02\xff"},
              {"<Body enc=\"7bit\">plain</Body>", "plain"},
              {"<Body enc=\"8bit\">plain</Body>", "plain"},
              {"<Body>plain &amp;</Body>", "plain &"}};
  for (const EncCase &c : encs) {
    Record e;
    ASSERT_TRUE(decode(c.element, e)) << c.element;
    ASSERT_NE(e.body, nullptr);
    // strlen stops at the leading zero byte of the base64 case and returns 0, so its 4 bytes are
    // added by hand; the word plain gives 5 + 0.
    size_t n = strlen(c.bytes) + (c.bytes[0] == 0 ? 4 : 0);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(e.body->bytes), e.body->length),
              std::string(c.bytes, n))
        << c.element;
  }
}

TEST(XmlTagListDecoder, RepeatedElementKeepsTheLastValue) {
  Record r;  // the first value is released (the asan stage sees a leak otherwise)
  ASSERT_TRUE(
      decode("<Subject>one</Subject><Subject>two</Subject><Count>1</Count><Count>2</Count>", r));
  EXPECT_STREQ(r.subject, "two");
  EXPECT_EQ(*r.count, 2);
}

TEST(XmlTagListDecoder, MalformedTextsGiveNothing) {
  const char *texts[] = {
      "<Mail><Count>3</Count",                // no '>'
      "<Mail><Count",                         // start tag without '>'
      "<Mail><Count>3</Subject></Mail>",      // mismatched end
      "<Mail><Count>3</Unknown></Mail>",      // unknown end
      "<Mail><Flags><s>true</s></Mail>",      // flag element without its end
      "<Mail><Subject>open</Mail>",           // value without its end
      "<Mail><Subject><![CDATA[x</Subject>",  // CDATA without its end
      "<Mail><Nope>1</Nope></Mail>",
  };
  for (const char *t : texts) {
    Record r;
    EXPECT_FALSE(decode(t, r)) << t;
    EXPECT_EQ(r.count, nullptr) << t;
    EXPECT_EQ(r.subject, nullptr) << t;
    EXPECT_EQ(r.flags, nullptr) << t;
    std::vector<char> buffer(t, t + strlen(t) + 1);
    Record l;
    auto table = l.table();
    // The splitter alone must refuse each of these texts, so the faults are found from the tag
    // structure and not from converting values.
    EXPECT_EQ(tncXmlDecoderGetTagList(buffer.data(), table.data()), nullptr) << t;
  }
  Record r;
  auto table = r.table();
  EXPECT_EQ(tncXmlDecoderDecode(nullptr, table.data()), 0);
  EXPECT_EQ(tncXmlDecoderGetTagList(nullptr, table.data()), nullptr);
}

TEST(XmlTagListDecoder, TagListSplitsInPlace) {
  // A writable array, as the splitter cuts the text up in place; the items point into it, so it
  // has to outlive the list.
  char text[] = "<Mail><Body enc=\"base64\">QQ==</Body><Count>7</Count></Mail>";
  Record r;
  auto table = r.table();
  TncList *list = tncXmlDecoderGetTagList(text, table.data());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(tncListGetCount(list), 3);
  std::vector<std::string> seen;
  tncListRewind(list);
  void *e = nullptr;
  while (tncListGetNext(list, &e) == 0 && e != nullptr) {
    auto *item = static_cast<TncXmlTagItem *>(e);
    EXPECT_TRUE(item->name >= text && item->name < text + sizeof text);
    seen.push_back(std::string(item->name) + "|" + (item->attribute ? item->attribute : "-") + "|" +
                   (item->value ? item->value : "-"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Mail|-|-", "Body|enc=\"base64\"|QQ==", "Count|-|7"}));
  tncListDestroy(list, nullptr);
}

TEST(XmlTagListEncoder, PerTypeWriters) {
  // Only set bits are written: 0x0A is 2 + 8, so s and d appear, while 0 still yields the empty
  // element.
  EXPECT_EQ(writeWith([](TncDataBuffer *b) { tncXmlEncoderEncodeFlags(b, "F", 0x0A); }),
            "<F><s>true</s><d>true</d></F>");
  EXPECT_EQ(writeWith([](TncDataBuffer *b) { tncXmlEncoderEncodeFlags(b, "F", 0); }), "<F></F>");
  EXPECT_EQ(writeWith([](TncDataBuffer *b) { tncXmlEncoderEncodeBoolTag(b, "B", 2); }), "");
  EXPECT_EQ(writeWith([](TncDataBuffer *b) { tncXmlEncoderEncodeBoolTag(b, "B", 0); }),
            "<B>false</B>");
  // Written as a subtraction because 2147483648 does not fit in an int before the minus sign is
  // applied.
  EXPECT_EQ(writeWith([](TncDataBuffer *b) { tncXmlEncoderEncodeIntTag(b, "I", -2147483647 - 1); }),
            "<I>-2147483648</I>");
  EXPECT_EQ(writeWith([](TncDataBuffer *b) { tncXmlEncoderEncodeStringTag(b, "S", "a<&>\"'"); }),
            "<S>a&lt;&amp;&gt;\"'</S>");
  EXPECT_EQ(writeWith([](TncDataBuffer *b) {
              // The last argument picks the encoding: 1 gives base64, 3 gives escaped plain text
              // without an enc attribute, and 2, used further down, gives quoted-printable. The
              // letter A is the byte 0x41, hence QQ==.
              tncXmlEncoderEncodeEncodedStringTag(b, "E", reinterpret_cast<const uint8_t *>("A"), 1,
                                                  1);
            }),
            "<E enc=\"base64\">QQ==</E>");
  EXPECT_EQ(writeWith([](TncDataBuffer *b) {
              tncXmlEncoderEncodeEncodedStringTag(b, "E", reinterpret_cast<const uint8_t *>("<x>"),
                                                  3, 3);
            }),
            "<E>&lt;x&gt;</E>");
  EXPECT_EQ(writeWith([](TncDataBuffer *b) {
              // A null pointer writes no element, whereas the empty body in kSources has an
              // address and comes back as an empty value.
              tncXmlEncoderEncodeEncodedStringTag(b, "E", nullptr, 0, 1);
            }),
            "");
  // An entry of an unknown type is skipped and the rest still written. The range up to unknown + 3
  // takes the null entry along, which the encoder needs.
  TncXmlEncodeTag unknown[] = {
      {"X", 9, "v"}, {"S", TNC_XML_TYPE_STRING, "v"}, {nullptr, 0, nullptr}};
  EXPECT_EQ(encode({unknown, unknown + 3}), "<S>v</S>");
  uint8_t *bytes = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(tncXmlEncoderEncode(&bytes, &length, nullptr), 0);
}

// Values chosen to hit every escape and encoding path.
struct Source {
  int32_t count;
  int32_t seen;
  TncGlobalTime date;
  std::string subject;
  std::string body;
  uint32_t flags;
};

// The first source has zero numbers and empty strings, which must still produce elements. The
// 9-byte body needs its length because it starts with a zero byte. The third subject holds CDATA
// marks and entity-like text that must come back letter for letter.
const Source kSources[] = {
    {0, 0, {0, 2008, 1, 0, 1, 0, 0, 0, 1, {0, 0}}, "", "", 0},
    {123456,
     1,
     {0, 2010, 3, 0, 2, 9, 5, 7, 0, {0, 0}},
     "Tom & Jerry <tj@example.com> > \"x\"",
     std::string("\x00\xff\r\n<&>=\x80", 9),
     0x7F},
    {-7,
     0,
     {0, 1999, 12, 0, 31, 23, 59, 59, 1, {0, 0}},
     "]]> <![CDATA[ &amp; &#65;",
     std::string(300, 'q') + "\r\nline two\tend",
     0x0A},
    {2147483647,
     1,
     {0, 2038, 1, 0, 19, 3, 14, 7, 0, {0, 0}},
     "\xea\xb0\x80\xeb\x82\x98 utf-8 text",
     "=?iso-8859-1?q?x?= &lt;",
     0x41},
};

// Each source is encoded once and checked twice: by the codec's own decoder, then by outside
// parsers, which can catch mistakes that encoder and decoder share.
TEST(XmlTagListEncoder, RoundTripsAndReadsWithIndependentParsers) {
  bool tools = haveTools();
  if (!tools) std::cerr << "xmllint or python3 missing: only the round trip is checked\n";
  for (const Source &s : kSources) {
    TncXmlBytes body = {static_cast<uint32_t>(s.body.size()),
                        reinterpret_cast<uint8_t *>(const_cast<char *>(s.body.data()))};
    std::vector<TncXmlEncodeTag> table = {{"Mail", TNC_XML_TYPE_START_TAG, ""},
                                          {"Count", TNC_XML_TYPE_INT, &s.count},
                                          {"Seen", TNC_XML_TYPE_BOOL, &s.seen},
                                          {"Date", TNC_XML_TYPE_TIME, &s.date},
                                          {"Subject", TNC_XML_TYPE_STRING, s.subject.c_str()},
                                          {"Body", TNC_XML_TYPE_ENCODED, &body},
                                          {"Flags", TNC_XML_TYPE_FLAGS, &s.flags},
                                          {"Mail", TNC_XML_TYPE_END_TAG, ""},
                                          {nullptr, 0, nullptr}};
    std::string text = encode(table);

    Record r;
    ASSERT_TRUE(decode(text, r)) << text;
    // Zeros and empty strings must arrive as values too; this also guards the dereferences below.
    ASSERT_TRUE(r.count && r.seen && r.date && r.subject && r.body && r.flags) << text;
    EXPECT_EQ(*r.count, s.count);
    EXPECT_EQ(*r.seen, s.seen);
    // Compares the whole struct bytewise, so the decoder must also clear the fields that are 0 in
    // all the sources.
    EXPECT_EQ(memcmp(r.date, &s.date, sizeof s.date), 0) << text;
    EXPECT_EQ(r.subject, s.subject);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(r.body->bytes), r.body->length), s.body);
    EXPECT_EQ(*r.flags, s.flags);

    if (!tools) continue;
    EXPECT_EQ(runOn("xmllint --noout", text).status, 0) << text;
    ToolRun py = runOn("python3 " SYNCML_TOOL_DIR "/xml_values.py", text);
    ASSERT_EQ(py.status, 0) << py.output;
    char date[TNC_TIME_TEXT_SIZE] = {};
    tncTimeMakeString(&s.date, date);
    std::string letters;
    // Bit i stands for letter i of hsadwrx, so 0x0A gives sd and 0x41 gives hx.
    for (int i = 0; i < 7; ++i)
      if (s.flags & (1u << i)) letters += "hsadwrx"[i];
    // The tool has to print one line per value in table order: name, tab, value in hex. The Mail
    // wrapper gets no line.
    std::string expected = "Count\t" + hex(std::to_string(s.count)) + "\nSeen\t" +
                           hex(s.seen ? "true" : "false") + "\nDate\t" + hex(date) + "\nSubject\t" +
                           hex(s.subject) + "\nBody\t" + hex(s.body) + "\nFlags\t" + hex(letters) +
                           "\n";
    EXPECT_EQ(py.output, expected) << text;
  }
}

TEST(XmlTagListEncoder, QuotedPrintableValuesReadWithPython) {
  if (!haveTools()) GTEST_SKIP() << "xmllint or python3 missing";
  // The second value has 200 + 1 + 90 = 291 bytes, far over the 76 characters quoted-printable
  // allows in a line, and its equals signs have to be escaped as =3D.
  const std::string values[] = {std::string("caf\xe9 = <b> & \x01\r\n", 15),
                                std::string(200, 'x') + "\xff" + std::string(90, '=')};
  for (const std::string &v : values) {
    // Built by hand because an encode table entry has no place to choose the encoding; the writer
    // is called directly with 2.
    std::string text = "<Mail>";
    TncDataBuffer *b = nullptr;
    ASSERT_EQ(tncBufferCreate(&b, 64), 0);
    tncXmlEncoderEncodeEncodedStringTag(b, "Body", reinterpret_cast<const uint8_t *>(v.data()),
                                        static_cast<uint32_t>(v.size()), 2);
    text += std::string(reinterpret_cast<char *>(tncBufferGetData(b, 0)), tncBufferGetLength(b));
    tncBufferDelete(b);
    text += "</Mail>";
    EXPECT_EQ(runOn("xmllint --noout", text).status, 0) << text;
    ToolRun py = runOn("python3 " SYNCML_TOOL_DIR "/xml_values.py", text);
    EXPECT_EQ(py.output, "Body\t" + hex(v) + "\n") << text;
    Record r;
    ASSERT_TRUE(decode(text, r));
    ASSERT_NE(r.body, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(r.body->bytes), r.body->length), v);
  }
}

}  // namespace
