// Base64 and quoted-printable against RFC 4648, the lenient decoding rules
// and texts made by python's base64 and quopri.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "tnc_base64.h"
#include "tnc_mem.h"
#include "tnc_qp.h"

namespace {

#include "codec_vectors.inc"

// Runs the Base64 and quoted-printable codecs over fixed texts, in both directions where a text
// has a single encoded form. Four small wrappers call the codec, check its return code, copy the
// result into a string and free the codec's buffer, so the tests compare plain strings. The two
// codecs report success differently: Base64 returns 1 and quoted-printable returns 0.
std::string b64(const std::string &in) {
  char *out = nullptr;
  EXPECT_EQ(tncBase64Encode(reinterpret_cast<const uint8_t *>(in.data()),
                            static_cast<uint32_t>(in.size()), &out),
            1);
  std::string s = out != nullptr ? out : "<null>";
  tncMemFree(out);
  return s;
}

std::string unb64(const char *text) {
  uint8_t *out = nullptr;
  uint32_t n = 0;
  EXPECT_EQ(tncBase64Decode(text, &out, &n), 1);
  std::string s(reinterpret_cast<char *>(out), n);
  // The decoder puts a zero byte behind the data that n does not count, so text can be used as a C
  // string while binary data relies on n.
  EXPECT_EQ(out[n], 0);
  tncMemFree(out);
  return s;
}

TEST(Base64, Rfc4648Vectors) {
  const char *pairs[][2] = {{"", ""},
                            {"f", "Zg=="},
                            {"fo", "Zm8="},
                            {"foo", "Zm9v"},
                            {"foob", "Zm9vYg=="},
                            {"fooba", "Zm9vYmE="},
                            {"foobar", "Zm9vYmFy"},
                            {"abc", "YWJj"},
                            {"ab", "YWI="}};
  for (const auto &p : pairs) {
    EXPECT_EQ(b64(p[0]), p[1]);
    EXPECT_EQ(unb64(p[1]), p[0]);
  }
}

TEST(Base64, DecoderSkipsForeignBytesAndStopsAtPadding) {
  struct {
    const char *text;
    std::string bytes;
  } cases[] = {
      {"YW Jj", "abc"},    {"Y\r\nWJj", "abc"}, {"YWI=", "ab"},
      {"YQ==", "a"},       {"YWI=YWJj", "ab"},  // padding ends the text
      {"!!YWJj??", "abc"}, {"YWJjZA", "abcd"},  // unpadded tail
      {"YWJjZ", "abc"},                         // one stray character carries no byte
  };
  for (const auto &c : cases) EXPECT_EQ(unb64(c.text), c.bytes) << c.text;
}

TEST(Base64, NullInputs) {
  // Starts as a non-null dummy, so the check below proves that a failed encode clears the pointer.
  char *text = reinterpret_cast<char *>(1);
  EXPECT_EQ(tncBase64Encode(nullptr, 3, &text), 0);
  EXPECT_EQ(text, nullptr);
  uint8_t *bytes = nullptr;
  uint32_t n = 0;
  EXPECT_EQ(tncBase64Decode(nullptr, &bytes, &n), 0);
  // The caller may decline the bytes by passing null, and the call still succeeds.
  EXPECT_EQ(tncBase64Decode("YWJj", nullptr, &n), 1);
}

TEST(Base64, AgreesWithPython) {
  for (const EncodedVector &v : kBase64Vectors) {
    // Built with an explicit length, so zero bytes in a vector do not cut it short.
    std::string bytes(v.bytes, v.length);
    EXPECT_EQ(b64(bytes), v.text);
    EXPECT_EQ(unb64(v.text), bytes);
  }
}

std::string qpDecode(const std::string &text) {
  uint8_t *out = nullptr;
  uint32_t n = 0;
  EXPECT_EQ(tncQpDecode(text.c_str(), &out, &n), 0);
  std::string s(reinterpret_cast<char *>(out), n);
  EXPECT_EQ(out[n], 0);
  tncMemFree(out);
  return s;
}

std::string qpEncode(const std::string &bytes) {
  char *out = nullptr;
  EXPECT_EQ(tncQpEncode(reinterpret_cast<const uint8_t *>(bytes.data()),
                        static_cast<uint32_t>(bytes.size()), &out),
            0);
  std::string s = out;
  tncMemFree(out);
  return s;
}

TEST(QuotedPrintable, Decoding) {
  struct {
    const char *text;
    std::string bytes;
  } cases[] = {
      {"a=3Db", "a=b"},         {"a=\r\n  b", "ab"},
      {"=4g", "\x4f"},                               // a non-hex digit counts as F
      {"=e9t=E9", "\xe9t\xe9"}, {"tail=", "tail="},  // a cut escape is kept as it stands
      {"tail=4", "tail=4"},
  };
  for (const auto &c : cases) EXPECT_EQ(qpDecode(c.text), c.bytes) << c.text;
  uint8_t *out;
  uint32_t n;
  EXPECT_EQ(tncQpDecode(nullptr, &out, &n), 0x1002);
}

TEST(QuotedPrintable, Encoding) {
  EXPECT_EQ(qpEncode("a b=c"), "a=20b=3Dc");
  EXPECT_EQ(qpEncode("\r\n\x7f\xff"), "=0D=0A=7F=FF");
  // An output line takes 74 characters and the "=" of the soft break; the other 26 characters
  // follow on the next line.
  EXPECT_EQ(qpEncode(std::string(100, 'x')), std::string(74, 'x') + "=\r\n" + std::string(26, 'x'));
  char *out = nullptr;
  EXPECT_EQ(tncQpEncode(nullptr, 1, &out), 0x1001);
  // Empty input is refused with the same code as a null pointer, so qpEncode must not be given an
  // empty string.
  EXPECT_EQ(tncQpEncode(reinterpret_cast<const uint8_t *>("a"), 0, &out), 0x1001);
}

TEST(QuotedPrintable, WorstCaseFitsAndRoundTrips) {
  std::string all;
  for (int rep = 0; rep < 8; ++rep) {
    // The counter is an int because an 8-bit one would wrap before reaching 256 and never end the
    // loop. The text holds each byte value eight times, 2048 bytes in all, zero included.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  }
  std::string encoded = qpEncode(all);
  EXPECT_EQ(qpDecode(encoded), all);
}

TEST(QuotedPrintable, DecodesPythonTexts) {
  for (const EncodedVector &v : kQuotedPrintableVectors) {
    EXPECT_EQ(qpDecode(v.text), std::string(v.bytes, v.length)) << v.text;
  }
}

}  // namespace
