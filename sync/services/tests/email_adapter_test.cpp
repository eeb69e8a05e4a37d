// The e-mail adapter: items in, the stubs, conversion, the account lookup,
// mail dates, the folder listing and the helpers; texts checked with python
// and xmllint when installed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "smlds_email_adapter.h"
#include "tnc_mem.h"

namespace {

// The shell returns 0 only when both programs are found. Without them the tests leave out their
// outside checks and still run the rest.
bool haveTools() {
  return system("command -v python3 >/dev/null 2>&1 && command -v xmllint >/dev/null 2>&1") == 0;
}

// Runs `command FILE` on a file holding `text`; its exit status.
int runOn(const std::string &command, const std::string &text) {
  char dir[] = "/tmp/email_adapter_test.XXXXXX";
  // A negative result also fails the callers' comparison with 0, so a missing directory is not
  // mistaken for a passed check.
  if (mkdtemp(dir) == nullptr) return -1;
  std::string file = std::string(dir) + "/in";
  // The stream is a temporary that closes at the end of the statement, so the whole text is on
  // disk before the command starts.
  std::ofstream(file, std::ios::binary) << text;
  int status = system((command + " " + file).c_str());
  unlink(file.c_str());
  rmdir(dir);
  return status;
}

TEST(EmailAdapter, AddAndGet) {
  std::string item =
      "<Email><read>true</read><forwarded>false</forwarded><replied>false</replied>"
      "<received>20100302T090507Z</received><deleted>false</deleted><flagged>TRUE</flagged>"
      "<emailitem enc=\"base64\">VG86IGJAZXhhbXBsZS5jb20NClN1YmplY3Q6IGhpDQoNCmJvZHk=</emailitem>"
      "</Email>";
  int32_t luid = -1;
  // The identifier starts at -1, so the 0 checked next was really written by the call.
  EXPECT_EQ(smldsEmailAdapterAddMail(&item[0], &luid), 0);
  EXPECT_EQ(luid, 0);
  // A wrong root element, plain text and an unclosed document all give 6 and leave the caller's
  // identifier untouched. Each is copied first because the adapter takes a writable text.
  for (const char *bad : {"<Contact><name>x</name></Contact>", "not xml at all", "<Email><read>"}) {
    std::string text = bad;
    luid = -1;
    EXPECT_EQ(smldsEmailAdapterAddMail(&text[0], &luid), 6) << bad;
    EXPECT_EQ(luid, -1);
  }
  // The tag table is global and serves one item after another. Its values must be null again after
  // good and bad items, or one mail's fields would show up in the next.
  for (const tEmailTagRow &row : g_tTagTableEmail) EXPECT_EQ(row.value, nullptr);
  char *out = nullptr;
  EXPECT_EQ(smldsEmailAdapterGetMail(3, &out), 2);
  EXPECT_EQ(out, nullptr);
}

TEST(EmailAdapter, Stubs) {
  EXPECT_EQ(smldsEmailAdapterDBStart(), 0);
  EXPECT_EQ(g_bEmailDBOpen, 1);
  // The open flag is cleared even though this call returns 3, so the result does not tell whether
  // the database is still marked open.
  EXPECT_EQ(smldsEmailAdapterDBEnd(), 3);
  EXPECT_EQ(g_bEmailDBOpen, 0);
  EXPECT_EQ(smldsEmailAdapterGetMaxSize(), 100);
  EXPECT_EQ(smldsEmailAdapterGetCurrentSize(), 0);
  EXPECT_EQ(smldsEmailAdapterExistDBId(7), 0);
  EXPECT_EQ(smldsEmailAdapterCheckAddDBId(7), 0);
  EXPECT_EQ(smldsEmailAdapterGetFolderId("Inbox"), 0);
  // Freeing nothing gives 0, whereas freeing a real record at the end of this test gives 1.
  EXPECT_EQ(smldsEmailAdapterFreeMailData(nullptr), 0);
  EXPECT_EQ(smldsEmailAdapterFreeEmailData(nullptr), 0);
  EXPECT_EQ(smldsEmailAdapterConvertMailDataToAppEmail(nullptr, nullptr), 0);
  EXPECT_STREQ(smldsEmailIndent(0), "");
  EXPECT_EQ(strlen(smldsEmailIndent(3)), 6u);
  // Each level adds two characters, so level 3 gives 6. Level 900 would need 1800 and is held at
  // 1000.
  EXPECT_EQ(strlen(smldsEmailIndent(900)), 1000u);
  EXPECT_STREQ(smldsEmailReadFileError(1), "no such file");
  EXPECT_STREQ(smldsEmailReadFileError(9), "unknown error");
  char *text = nullptr;
  EXPECT_EQ(smldsEmailReadFile("/nonexistent/file", &text, nullptr), 1);
  uint32_t n = 0;
  // Files under /proc report a size of zero but still have content, so the reader has to cope with
  // a reported size that says nothing about the data.
  ASSERT_EQ(smldsEmailReadFile("/proc/self/cmdline", &text, &n), 0);
  tncMemFree(text);
  tMailData *test = smldsEmailAdapterMakeTestMail();
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(smldsEmailAdapterFreeMailData(test), 1);
}

TEST(EmailAdapter, AccountIdentifier) {
  struct Case {
    const char *doc;
    const char *name;
  } cases[] = {
      {"<a><k>defaultAccountUuid</k><v>acc-1</v><k>defaultAccountUuid</k><v>acc-2</v></a>",
       "acc-1"},
      {"<a><k>defaultAccountUuid</k><k>accountUuids</k><v>acc-3</v></a>", "acc-3"},
      {"<a x='accountUuids' y='from-attribute'/>", "from-attribute"},
      {"<a><v>no key</v></a>", ""},
  };
  // The first value after a key wins, so acc-2 does not replace acc-1. A second key before any
  // value keeps the search open. Attribute values count like element text, which lets one
  // attribute act as the key and the next as the value.
  for (const Case &c : cases) {
    // The name and the search state are globals that outlive a parse. Both are reset before each
    // document, or an earlier result would decide the next one.
    email_db_Name[0] = '\0';
    uuidstatus = 0;
    EXPECT_EQ(smldsEmailXmlparse(c.doc, static_cast<int32_t>(strlen(c.doc))), 1) << c.doc;
    EXPECT_STREQ(email_db_Name, c.name) << c.doc;
  }
  email_db_Name[0] = '\0';
  uuidstatus = 0;
  std::string longId = "<a><k>accountUuids</k><v>" + std::string(100, 'z') + "</v></a>";
  smldsEmailXmlparse(longId.c_str(), static_cast<int32_t>(longId.size()));
  // An identifier of 100 characters is cut to its first 63.
  EXPECT_EQ(std::string(email_db_Name), std::string(63, 'z'));
  // An unclosed document gives 0, where the complete ones above give 1.
  EXPECT_EQ(smldsEmailXmlparse("<a>", 3), 0);
}

TEST(EmailAdapter, MailDates) {
  TncGlobalTime t = {0, 2010, 3, 2, 2, 9, 5, 7, 0, {0, 0}};
  char text[64];
  smldsEmailFormatDate(&t, text, sizeof text);
  // The day and the time are written without leading zeros, and weekday number 2 comes out as
  // Tuesday.
  EXPECT_STREQ(text, "Tue, 2 Mar 2010 9:5:7 +0900");
  struct Case {
    const char *text;
    int32_t ok, dow, day, month, year, hour, minute, second;
  } cases[] = {
      {"Tue, 2 Mar 2010 9:5:7 +0900", 1, 2, 2, 3, 2010, 9, 5, 7},
      {"Tue, 02 Mar 2010 09:05:07 +0900", 1, 2, 2, 3, 2010, 9, 5, 7},
      {"31 Dec 1999 23:59:60 -0000", 1, 0, 31, 12, 1999, 23, 59, 60},
      {"20100302T090507Z", 0, 0, 0, 0, 0, 0, 0, 0},
      {"Tue, 2 Foo 2010 9:5:7", 0, 0, 0, 0, 0, 0, 0, 0},
      {"", 0, 0, 0, 0, 0, 0, 0, 0},
  };
  // Numbers are read with or without leading zeros, a missing weekday leaves 0, and a leap second
  // of 60 is accepted. The compact form, an unknown month name and an empty text are refused.
  for (const Case &c : cases) {
    TncGlobalTime r = {};
    EXPECT_EQ(smldsEmailParseDate(c.text, &r), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(r.dayOfWeek, c.dow) << c.text;
    EXPECT_EQ(r.day, c.day);
    EXPECT_EQ(r.month, c.month);
    EXPECT_EQ(r.year, c.year);
    // The time is compared as one number: 9:5:7 becomes 90507.
    EXPECT_EQ(r.hour * 10000 + r.minute * 100 + r.second,
              c.hour * 10000 + c.minute * 100 + c.second);
  }
  if (!haveTools()) return;
  // Python has to read the date formatted above as the same moment; 32400 seconds are the nine
  // hours of +0900.
  EXPECT_EQ(runOn("python3 -c \"import sys,email.utils; d=email.utils.parsedate_to_datetime("
                  "open(sys.argv[1]).read()); sys.exit(0 if (d.year,d.month,d.day,d.hour,d.minute,"
                  "d.second,d.utcoffset().total_seconds())==(2010,3,2,9,5,7,32400) else 1)\"",
                  text),
            0);
}

TEST(EmailAdapter, ConvertsALargeMail) {
  tMailData *mail = smldsEmailAdapterMakeTestMail();
  ASSERT_NE(mail, nullptr);
  tncMemFree(mail->bodyText);
  std::string body;
  while (body.size() < 30 * 1024) body += "A line of the body, long enough to fill 30 KB.\r\n";
  // The body is allocated like the text it replaces, because the record is handed to
  // smldsEmailAdapterFreeMailData at the end. The extra byte copies the terminator.
  mail->bodyText =
      static_cast<char *>(tncMemDup(body.c_str(), static_cast<uint32_t>(body.size()) + 1));
  mail->read = 1;
  mail->flagged = 1;
  tEmailData *email = nullptr;
  ASSERT_EQ(smldsEmailAdapterConvertMailDataToAppEmail(mail, &email), 1);
  ASSERT_NE(email->item.text, nullptr);
  // The stored length leaves out the terminator, and the text holds no zero byte before it.
  EXPECT_EQ(strlen(email->item.text), email->item.length);
  EXPECT_GT(email->item.length, 30u * 1024);
  EXPECT_EQ(*email->read, 1);
  // A flag that was not set is still present in the converted record and points to 0.
  EXPECT_EQ(*email->forwarded, 0);
  EXPECT_EQ(*email->flagged, 1);
  EXPECT_EQ(email->received.year, 2010);
  EXPECT_EQ(email->modified.hour, 9);
  if (haveTools()) {
    // The composed text is read back by an independent parser, which must find the receiver's
    // address and, once decoded, more than 30000 bytes of body.
    EXPECT_EQ(runOn("python3 -c \"import sys,email,email.policy; m=email.message_from_bytes("
                    "open(sys.argv[1],'rb').read(), policy=email.policy.default); "
                    "sys.exit(0 if m['To'].addresses[0].addr_spec=='receiver@test.example' and "
                    "len(m.get_payload(decode=True)) > 30000 else 1)\"",
                    std::string(email->item.text, email->item.length)),
              0);
  }
  // The converted record and its source are released separately, each by its own function.
  smldsEmailAdapterFreeEmailData(email);
  smldsEmailAdapterFreeMailData(mail);
}

TEST(EmailFolderListing, WellFormedWithTheInbox) {
  TncDataBuffer *b = nullptr;
  ASSERT_EQ(tncBufferCreate(&b, 64), 0);
  ASSERT_EQ(smldsMObexHandlerGetEmailSyncFolderList(b), 1);
  std::string text(reinterpret_cast<char *>(tncBufferGetData(b, 0)), tncBufferGetLength(b));
  EXPECT_EQ(text,
            "<Folder>\r\n<Name>/</Name>\r\n<ACL>RH</ACL>\r\n"
            "<Folder>\r\n<Name>Inbox</Name>\r\n<ACL>RM</ACL>\r\n<Received/>\r\n"
            "<Modified>20080101T00000Z</Modified>\r\n</Folder>\r\n</Folder>\r\n");
  // The buffer is emptied first, as the second folder would otherwise be appended to the listing.
  tncBufferReset(b);
  tEmailFolder odd = {};
  // The seven characters are copied without a terminator; the zero-filled record supplies it.
  memcpy(odd.name, "A&B <x>", 7);
  // Five bits yield the five letters RMHDC, and the three bits of the kind yield the three empty
  // elements, in a fixed order.
  odd.acl = 0x1F;
  odd.kind = 0x07;
  smldsMObexHandlerEncodingEmailFolder(b, &odd);
  std::string other(reinterpret_cast<char *>(tncBufferGetData(b, 0)), tncBufferGetLength(b));
  EXPECT_EQ(other,
            "<Folder>\r\n<Name>A&amp;B &lt;x&gt;</Name>\r\n<ACL>RMHDC</ACL>\r\n<UnSent/>\r\n"
            "<Sent/>\r\n<Received/>\r\n</Folder>\r\n");
  tncBufferDelete(b);
  if (haveTools()) {
    // Both texts have to be well formed, the second one thanks to the escaped name.
    EXPECT_EQ(runOn("xmllint --noout", text), 0);
    EXPECT_EQ(runOn("xmllint --noout", other), 0);
  }
}

}  // namespace
