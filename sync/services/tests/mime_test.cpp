// The MIME codec: header values, the part tree, the composer's choices and
// texts, the block coders; and the checks against python's email package.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "smlds_email_mime.h"
#include "tnc_mem.h"

namespace {

// Parses in the constructor and frees in the destructor, so the mail is released even when a
// failed ASSERT leaves the test early. One object owns one mail: a copy would free it a second
// time.
struct Parsed {
  tMailData *mail = nullptr;
  int32_t result = 0;
  explicit Parsed(const std::string &message) {
    result = smldsEmailParseMime(message.c_str(), &mail);
  }
  ~Parsed() { smldsEmailFreeMailData(mail); }
};

// Composes into a new text and returns it as a string, after checking that the returned length
// matches. It uses EXPECT and an empty string on failure because ASSERT works only in functions
// without a return value.
std::string compose(tMailData &mail) {
  char *out = nullptr;
  int32_t n = smldsEmailComposeBody(&mail, &out);
  EXPECT_GE(n, 0);
  if (n < 0) return "";
  std::string text(out, static_cast<size_t>(n));
  EXPECT_EQ(strlen(out), static_cast<size_t>(n));  // terminated right behind the text
  tncMemFree(out);
  return text;
}

TEST(MimeReader, HeaderValues) {
  const std::string message =
      "Subject: =?iso-8859-1?Q?a_b?=\r\n"
      "To: first@example.com,\r\n\tsecond@example.com\r\n"
      "Cc: =?utf-8?B?w6k=?= =?utf-8?B?w6k=?= x =?bad?Q?no end\r\n"
      "In-Reply-To: <not-a-reply-to@example.com>\r\n"
      "X-Priority: 1\r\nMESSAGE_TYPE: SMS\r\n\r\nbody";
  Parsed p(message);
  // A message with a complete header gives 4; one whose header never ends gives 2, as the next
  // test shows.
  ASSERT_EQ(p.result, 4);
  // Within a Q-encoded word the underscore stands for a space.
  EXPECT_STREQ(p.mail->subject, "a b");
  // Unfolding removes the line break and keeps the tab that began the continuation line.
  EXPECT_STREQ(p.mail->to, "first@example.com,\tsecond@example.com");
  // The blank between two neighbouring encoded words disappears, while the one before ordinary
  // text stays. An encoded word without its end is kept as written.
  EXPECT_STREQ(p.mail->cc, "\xc3\xa9\xc3\xa9 x =?bad?Q?no end");
  // The name In-Reply-To contains Reply-To, so header names must be matched from the start of the
  // line.
  EXPECT_EQ(p.mail->replyTo, nullptr);
  EXPECT_EQ(p.mail->priority, 1);
  EXPECT_EQ(p.mail->messageType, 2);
  EXPECT_EQ(p.mail->root, nullptr);  // not MIME
  // The offset counts from the start of the message: the body is its last four bytes.
  EXPECT_EQ(p.mail->bodyOffset, message.size() - 4);
  EXPECT_EQ(p.mail->bodyLength, 4u);
  EXPECT_STREQ(p.mail->decodedBody, "body");
}

TEST(MimeReader, MessagesWithoutHeaderEnd) {
  // Both header lines are complete, but the empty line that ends the header is absent.
  Parsed p("To: a@example.com\r\nSubject: x\r\n");
  EXPECT_EQ(p.result, 2);
}

TEST(MimeReader, BoundariesQuotedOrNot) {
  for (const char *type : {"multipart/mixed; boundary=\"b-1\"", "multipart/mixed; boundary=b-1"}) {
    std::string message =
        std::string("Content-Type: ") + type +
        "\r\n\r\npreamble\r\n--b-1\r\nContent-Type: text/plain; charset=us-ascii\r\n"
        "Content-Transfer-Encoding: 7bit\r\n\r\nfirst\r\n--b-1\r\n"
        "Content-Type: application/octet-stream; name=\"f.bin\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\nAAE=\r\n--b-1--\r\n";
    Parsed p(message);
    ASSERT_EQ(p.result, 4) << type;
    ASSERT_NE(p.mail->root, nullptr);
    // The boundary is stored with its leading dashes, as it appears in the body, and without the
    // quotes.
    EXPECT_STREQ(p.mail->root->boundary, "--b-1") << type;
    part_msg *first = p.mail->root->child;
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->charset, "us-ascii");
    // The line break before a boundary line belongs to the boundary, so it is not part of the
    // text.
    EXPECT_EQ(std::string(p.mail->decodedBody, p.mail->decodedBodyLength), "first");
    ASSERT_NE(first->sibling, nullptr);
    EXPECT_STREQ(first->sibling->filename, "f.bin");
    // The second part is handed over still encoded: "AAE=" is not turned into its two bytes,
    // unlike the first body, which is decoded.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(p.mail->secondPart), p.mail->secondPartLength),
              "AAE=");
  }
}

TEST(MimeReader, FirstBodyByItsTransferEncoding) {
  struct Case {
    const char *encoding;
    const char *body;
    const char *decoded;
  } cases[] = {{"7bit", "plain 7bit", "plain 7bit"},
               {"quoted-printable", "caf=E9 =\r\nsoft", "caf\xe9 soft"},
               {"base64", "QUJD\r\nREVG", "ABCDEF"}};
  // In quoted-printable, "=E9" becomes one byte and "=" at a line end joins the lines. In base64
  // the line break between two groups is skipped.
  for (const Case &c : cases) {
    Parsed p(std::string("Content-Type: text/plain\r\nContent-Transfer-Encoding: ") + c.encoding +
             "\r\n\r\n" + c.body);
    ASSERT_EQ(p.result, 4);
    EXPECT_EQ(std::string(p.mail->decodedBody, p.mail->decodedBodyLength), c.decoded) << c.encoding;
    EXPECT_EQ(p.mail->secondPart, nullptr);
  }
}

TEST(MimeReader, BrokenTrees) {
  // A part whose headers never end, and a multipart part nested too deep.
  Parsed cut(
      "Content-Type: multipart/mixed; boundary=x\r\n\r\n--x\r\nContent-Type: text/plain\r\n");
  EXPECT_EQ(cut.result, 2);
  // A broken tree is dropped as a whole, but the mail record itself is still delivered and has to
  // be freed.
  EXPECT_EQ(cut.mail->root, nullptr);
  std::string deep = "Content-Type: multipart/mixed; boundary=b0\r\n\r\n";
  // Each round opens a multipart inside the one before it, so part i is delimited by b0, b1 and so
  // on, 40 levels down. This has to end in an error and not in ever deeper recursion.
  for (int i = 0; i < 40; ++i)
    deep += "--b" + std::to_string(i) + "\r\nContent-Type: multipart/mixed; boundary=b" +
            std::to_string(i + 1) + "\r\n\r\n";
  Parsed d(deep);
  EXPECT_EQ(d.result, 2);
  EXPECT_EQ(d.mail->root, nullptr);
}

TEST(MimeParams, ValuesAndIndexOf) {
  // Turns a null result into "(null)", so a missing parameter can be compared like any other, and
  // frees the returned text.
  auto value = [](const char *header, const char *name) {
    char *v = smldsEmailGetParamValue(header, name);
    std::string s = v ? v : "(null)";
    tncMemFree(v);
    return s;
  };
  EXPECT_EQ(value("text/plain; charset=\"utf-8\"", "charset"), "utf-8");
  EXPECT_EQ(value("text/plain; charset=utf-8; format=flowed", "charset"), "utf-8");
  // The name has to match as a whole: "charset" must not be found inside "xcharset".
  EXPECT_EQ(value("text/plain; xcharset=a; charset=b", "charset"), "b");
  EXPECT_EQ(value("text/plain", "charset"), "(null)");
  // A quoted value without its closing quote runs to the end of the header.
  EXPECT_EQ(value("text/plain; charset=\"open", "charset"), "open");
  EXPECT_EQ(smldsEmailIndexOf("abcabc", "ca"), 2);
  // A pattern longer than the text gives -1, the same as one that does not occur.
  EXPECT_EQ(smldsEmailIndexOf("abc", "abcd"), -1);
  EXPECT_EQ(smldsEmailIndexOf("abc", "c"), 2);
}

TEST(MimeTypes, EncodingMethodAndSuffix) {
  struct Method {
    std::string text;
    const char *method;
  } methods[] = {{"plain text\r\n\twith tab", "7bit"},
                 {"caf\xe9", "7bit"},
                 {std::string("one bell\x07 among many ordinary characters"), "quoted-printable"},
                 {std::string("\x01\x02\x03\x04zz"), "base64"},
                 {"", "7bit"}};
  // Bytes above 127 alone do not change the method, so the accented text stays 7bit. Control
  // characters do, by their share: one among some forty gives quoted-printable, four out of six
  // give base64.
  for (const Method &m : methods)
    EXPECT_STREQ(_smlCttypesFindEncodingMethod(reinterpret_cast<const uint8_t *>(m.text.data()),
                                               static_cast<uint32_t>(m.text.size())),
                 m.method)
        << m.text;
  struct Suffix {
    const char *path;
    const char *method;
    const char *type;
  } suffixes[] = {{"/sdcard/DCIM/IMG_1.JPG", "7bit", "image/jpeg"},
                  {"song.mp2", "base64", "audio/mpeg"},
                  {"a.unknownsuffix", "7bit", "text/plain"},
                  {"a.unknownsuffix", "base64", "application/octet-stream"},
                  {"noext", "iso-2022-kr", "text/plain"},
                  {"doc.hwp", "7bit", "application/hnc"},
                  {"x.jg", "7bit", "image/jpeg"}};  // characters in order within "jpg"
  // Suffixes are matched without regard to case. For an unknown or absent suffix the transfer
  // encoding decides: base64 gives application/octet-stream, 7bit and iso-2022-kr give text/plain.
  for (const Suffix &s : suffixes)
    EXPECT_STREQ(_smlCttypesFindTypeForSuffix(s.path, s.method), s.type) << s.path;
}

TEST(MimeBlocks, Base64AndQuotedPrintable) {
  std::string in(100, 'x');
  char out[400];
  // 100 bytes make 34 groups, or 136 characters. They fill one line of 76 and one of 60, each
  // ended by a line break, so 140 characters are written.
  uint32_t n = smldsB64eBlock(reinterpret_cast<const uint8_t *>(in.data()), 100, out, 1);
  std::string text(out, n);
  EXPECT_EQ(text.find("\r\n"), 76u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  uint8_t back[200];
  // The decoder passes over the line breaks and uses the padding to get back to exactly 100 bytes.
  EXPECT_EQ(smldsB64dBlock(out, n, back), 100u);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(back), 100), in);
  EXPECT_EQ(smldsB64dBlock("QUI", 3, back), 2u);  // a final group of three as if padded
  EXPECT_EQ(std::string(reinterpret_cast<char *>(back), 2), "AB");
  const uint8_t header[] = "a b_c?=\xe9";
  // The last argument selects the header form. A space becomes an underscore there, so a real
  // underscore has to be written as "=5F"; "?" and "=" are escaped because they delimit encoded
  // words.
  n = smlQpeEncodeBlock(header, 8, out, 1);
  EXPECT_EQ(std::string(out, n), "a_b=5Fc=3F=3D=E9");
  std::string longLine(200, 'y');
  n = smlQpeEncodeBlock(reinterpret_cast<const uint8_t *>(longLine.data()), 200, out, 0);
  // A long body line is broken after 75 characters, so that the line with its closing "=" stays
  // within 76.
  EXPECT_EQ(std::string(out, n).substr(0, 78), std::string(75, 'y') + "=\r\n");
}

TEST(MimeComposer, ResultsAndTexts) {
  tMailData mail = {};
  EXPECT_EQ(smldsEmailComposeBody(nullptr, nullptr), -1);
  EXPECT_EQ(smldsEmailComposeBody(&mail, nullptr), -3);
  // The record borrows literals, so it must not go to smldsEmailFreeMailData. The composer may
  // read these texts but not change them.
  mail.to = const_cast<char *>("bob@example.com");
  mail.subject = const_cast<char *>("Hi");
  mail.bodyText = const_cast<char *>("Hello");
  // A bare address gets angle brackets, and the body gets a closing line break.
  EXPECT_EQ(compose(mail),
            "To: <bob@example.com>\r\nSubject: Hi\r\nMIME-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n\r\n"
            "Hello\r\n");
  EXPECT_STREQ(mail.to, "bob@example.com");  // the record keeps its texts
  // The length-only pass counts what the writing pass writes, body included.
  std::string body(30000, 'b');
  // A single control character is enough to move the whole body to quoted-printable, so the count
  // has to cover escapes and soft line breaks as well.
  body += '\x01';
  mail.bodyText = const_cast<char *>(body.c_str());
  int32_t n = mcreate(&mail, nullptr);
  // Sixteen marker characters follow the space for the message. They must survive, so the writing
  // pass may not store even a terminator behind the counted length.
  std::string text(static_cast<size_t>(n) + 16, '#');
  EXPECT_EQ(mcreate(&mail, &text[0]), n);
  EXPECT_EQ(text.substr(static_cast<size_t>(n)), std::string(16, '#'));
  EXPECT_NE(text.find("Content-Transfer-Encoding: quoted-printable"), std::string::npos);
}

TEST(MimeComposer, BoundaryAvoidsTheBody) {
  char dir[] = "/tmp/mime_test.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string file = std::string(dir) + "/a.txt";
  std::ofstream(file) << "x";
  tMailData mail = {};
  mail.to = const_cast<char *>("bob@example.com");
  // The attachment makes the message a multipart, and only then does it carry a boundary.
  mail.attachments = const_cast<char *>(file.c_str());
  mail.bodyText = const_cast<char *>("");
  smldsEmailSeedBoundary(1234);
  std::string first = compose(mail);
  // The 10 skips the characters of the search text, up to and including the opening quote.
  size_t at = first.find("boundary=\"") + 10;
  std::string boundary = first.substr(at, 34);
  std::string body = "text --" + boundary + " more";
  mail.bodyText = const_cast<char *>(body.c_str());
  // The same seed produces the same first candidate again. It now occurs in the body, so the
  // composer has to reject it and choose another.
  smldsEmailSeedBoundary(1234);
  std::string second = compose(mail);
  std::string chosen = second.substr(second.find("boundary=\"") + 10, 34);
  EXPECT_NE(chosen, boundary);
  // The last 9 of the 34 characters are fixed; only the 25 before them can vary.
  EXPECT_EQ(chosen.substr(25), "_++======");
  EXPECT_NE(second.find("Content-Disposition: attachment; filename=\"a.txt\""), std::string::npos);
  unlink(file.c_str());
  rmdir(dir);
}

bool havePython() {
  return system("command -v python3 >/dev/null 2>&1") == 0;
}

TEST(MimeOracle, Iso2022KrReadsWithPython) {
  if (!havePython()) GTEST_SKIP() << "python3 missing";
  // "Hangul" text in EUC-KR with ASCII around it, over two lines.
  const uint8_t euc[] = "abc \xc7\xd1\xb1\xdb\r\nline \xb0\xa1 end";
  char out[128];
  // The terminator is left out of the length here and in the source file, so both files hold the
  // same text.
  uint32_t n = smlKceBlock(euc, sizeof euc - 1, out);
  char dir[] = "/tmp/mime_kr.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string kr = std::string(dir) + "/kr", src = std::string(dir) + "/euc";
  std::ofstream(kr, std::ios::binary).write(out, n);
  std::ofstream(src, std::ios::binary).write(reinterpret_cast<const char *>(euc), sizeof euc - 1);
  // The decoded text is compared by its ending only, so anything the encoder writes ahead of the
  // text does not count as a difference.
  std::string cmd =
      "python3 -c \"import sys; a=open(sys.argv[1],'rb').read().decode('iso2022_kr');"
      " b=open(sys.argv[2],'rb').read().decode('euc_kr');"
      " sys.exit(0 if a.endswith(b) else 1)\" " +
      kr + " " + src;
  EXPECT_EQ(system(cmd.c_str()), 0);
  unlink(kr.c_str());
  unlink(src.c_str());
  rmdir(dir);
}

}  // namespace
