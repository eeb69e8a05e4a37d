// The phone's SMS from the PC side end to end: listings in pages, counts,
// the last sent message, send and delete, every reply decoded by the python
// reader of tagged fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mobex_system.h"
#include "mobex_tlv_decode.h"

using namespace pcsuite;
using namespace e2e_mobex;

namespace {

// messages() cuts the stream at kStatus, so a message must begin with that field for the tests to
// index its other fields by position.
constexpr uint32_t kStatus = 0x81020218, kId = 0x81080201, kLocation = 0x81080202,
                   kBody = 0x81010221, kNumber = 0x81080222, kTo = 0x81010206, kFrom = 0x81010205,
                   kTime = 0x81080209, kMarker = 0x81027f04;

// A listed message: its fields from the status to the marker.
std::vector<std::vector<Field>> messages(const std::vector<Field> &fields) {
  std::vector<std::vector<Field>> out;
  for (const Field &f : fields) {
    if (f.tag == kStatus) out.emplace_back();
    // With no group open yet, out.back() would be undefined; the stray field is reported as a
    // failure and left out, and decoding goes on.
    if (out.empty()) {
      ADD_FAILURE() << "a field before the first status";
      continue;
    }
    out.back().push_back(f);
  }
  return out;
}

class MobexSms : public ::testing::Test {
 protected:
  // The fatal assertions keep a test body from running without a session, and openSession() needs
  // the router that start() brings up.
  void SetUp() override {
    ASSERT_TRUE(phone.start()) << phone.logs();
    ASSERT_TRUE(phone.openSession()) << phone.logs();
  }
  // TearDown also runs after a fatal assertion in the body, so the session is closed and its end
  // in the agent checked there too.
  void TearDown() override { EXPECT_TRUE(phone.closeSession()) << phone.logs(); }
  // Puts a message straight into the provider's phone, replacing one with the same box and index.
  // Number and time follow from the index so that a test can work out what to expect: index 250
  // gives number 1 and time 1300000250.
  void addSms(int box, int32_t index, const std::string &body, const std::string &address) {
    phone.provider().withPhone([&](phonedata::Phone &p) {
      phonedata::Sms m;
      m.body = body;
      m.address = address;
      m.number = std::to_string(index % 3);
      m.time = std::to_string(1300000000 + index);
      p.sms[box][index] = m;
    });
  }
  // The location asked for is not the box number: in these tests location 1 lists box 1, while
  // location 8 lists box 0.
  std::vector<MessagePage> list(uint32_t location) {
    return phone.mobex().listMessages("m-obex/sms/load", num(kLocation, location));
  }
  MobexSystem phone;
};

// The bytes \x01 and \x02 in the stored message come back as ',' and LF. The literals are split
// after them because a hex escape takes in all hex digits that follow: "\x025" would be the single
// character 0x25.
TEST_F(MobexSms, InboxListingComesInPagesWithTheirMarkers) {
  // 250 in the inbox (box 1 of the stand-in), the first typed with ',' and LF.
  addSms(1, 1,
         "see you, at\x02"
         "5",
         "+82\x01"
         "10");
  for (int32_t i = 2; i <= 250; ++i) addSms(1, i, "message " + std::to_string(i), "+8210");
  std::vector<MessagePage> pages = list(1);
  ASSERT_EQ(pages.size(), 3u);
  std::vector<Bytes> bodies;
  for (const MessagePage &p : pages) bodies.push_back(p.body);
  // All pages go through one run of the reader, and decoded[p] keeps the fields of page p.
  std::vector<std::vector<Field>> decoded = decode(bodies);
  const size_t sizes[] = {100, 100, 50};
  // The expected index runs on across the pages, so a message lost, repeated or out of order at a
  // page border fails: message 101 must open the second page.
  int32_t expect = 1;
  for (size_t p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    // Pages before the last end with OBEX Continue (0x90) and carry a Length equal to their own
    // body, not to the whole listing. The last one ends with Success (0xA0) and has no Length.
    bool more = p < 2;
    EXPECT_EQ(pages[p].lastCode, more ? 0x90 : 0xA0);
    EXPECT_EQ(pages[p].hasLength, more);
    if (more) {
      EXPECT_EQ(pages[p].length, pages[p].body.size());
    }
    EXPECT_TRUE(pages[p].appParams.empty());
    std::vector<std::vector<Field>> m = messages(decoded[p]);
    ASSERT_EQ(m.size(), sizes[p]);
    for (const std::vector<Field> &f : m) {
      SCOPED_TRACE(expect);
      const uint32_t order[] = {kStatus, kId, kBody, kNumber, kFrom, kTime, kMarker};
      // The count is asserted first because the checks below index the fields up to f[6].
      ASSERT_EQ(f.size(), 7u);
      for (size_t k = 0; k < 7; ++k) EXPECT_EQ(f[k].tag, order[k]);
      EXPECT_EQ(f[0].value, 1u);
      EXPECT_EQ(f[1].value, static_cast<uint32_t>(expect));
      EXPECT_EQ(f[3].value, static_cast<uint32_t>(expect % 3));
      EXPECT_EQ(f[5].value, static_cast<uint32_t>(1300000000 + expect));
      // The marker tells the end of the listing, not of a page: message 100 closes the first page
      // with 2, and message 250 alone has 3.
      EXPECT_EQ(f[6].value, expect == 250 ? 3u : 2u);
      if (expect == 1) {
        EXPECT_EQ(f[2].text, "see you, at\n5");
        EXPECT_EQ(f[4].text, "+82,10");
      }
      ++expect;
    }
  }
  // Long messages end a page once it holds 7168 bytes; sent box, recipients.
  for (int32_t i = 301; i <= 312; ++i) addSms(0, i, std::string(2000, 'a'), "+8210");
  pages = list(8);
  ASSERT_EQ(pages.size(), 3u);  // four messages of about 2 KB reach 7168 bytes
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE(p);
    std::vector<std::vector<Field>> m = messages(decodeOne(pages[p].body));
    ASSERT_EQ(m.size(), 4u);
    // The fifth field is the recipient here, where the inbox listing has the sender.
    EXPECT_EQ(m[0][4].tag, kTo);
    EXPECT_EQ(m[3][6].value, p == 2 ? 3u : 2u);
    if (p < 2) {
      EXPECT_GE(pages[p].body.size(), 7168u);
      // Without about one message's worth of bytes the page is below the limit, so it was closed
      // by the first message that crossed it.
      EXPECT_LT(pages[p].body.size() - 2040, 7168u);
    }
  }
  // An empty box: one final response, empty body, no error.
  pages = list(4);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(pages[0].body.empty());
  EXPECT_TRUE(pages[0].appParams.empty());
  EXPECT_EQ(pages[0].lastCode, 0xA0);
}

TEST_F(MobexSms, CountsInfoSentSendDeleteAndCreate) {
  for (int32_t i = 1; i <= 3; ++i) addSms(1, i, "in", "+82");
  addSms(0, 42, "last one", "+8299");
  addSms(1, 499, "to delete", "+82");
  // get_sent below is expected to return the message this index points to, the one stored in box
  // 0.
  phone.provider().withPhone([](phonedata::Phone &p) { p.lastSentSms = 42; });

  struct CountRow {
    uint32_t location, count, capacityTag;
  };
  // The inbox holds the three messages plus index 499, and location 8 holds index 42. The tag of
  // the second field depends on the location, though its value is 1000 in every row.
  const CountRow counts[] = {{1, 4, 0x8108021f},
                             {2, 0, 0x81080220},
                             {4, 0, 0x81080220},
                             {8, 1, 0x8108021f},
                             {16, 0, 0x81080220}};
  for (const CountRow &c : counts) {
    SCOPED_TRACE(c.location);
    size_t before = phone.provider().requests().size();
    std::vector<Field> f =
        decodeOne(phone.mobex().get("m-obex/sms/count", num(kLocation, c.location)).body);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].tag, 0x8108021eu);
    EXPECT_EQ(f[0].value, c.count);
    EXPECT_EQ(f[1].tag, c.capacityTag);
    EXPECT_EQ(f[1].value, 1000u);
    // Location 16 is answered without a request to the provider.
    if (c.location == 16) {
      EXPECT_EQ(phone.provider().requests().size(), before);
    }
  }

  MobexReply info = phone.mobex().get("m-obex/sms/info");
  std::vector<Field> f = decodeOne(info.body);
  ASSERT_EQ(f.size(), 6u);
  EXPECT_EQ(f[0].tag, 0x81020107u);
  EXPECT_EQ(f[0].value, 2u);
  EXPECT_EQ(f[1].value, 10u);

  f = decodeOne(phone.mobex().get("m-obex/sms/get_sent").body);
  const uint32_t sentOrder[] = {kStatus, kLocation, kId, kBody, kNumber, kTo, kTime};
  ASSERT_EQ(f.size(), 7u);
  for (size_t k = 0; k < 7; ++k) EXPECT_EQ(f[k].tag, sentOrder[k]);
  // The id of a sent message is its index plus 500, so 42 comes back as 542; inbox ids in the
  // listing test equal the index.
  EXPECT_EQ(f[2].value, 542u);
  EXPECT_EQ(f[3].text, "last one");

  // The id 507 reaches the provider as 7, again 500 less, and ',' and LF go out as \x01 and \x02,
  // the reverse of the listing. A send reports its result in the Application Parameters even on
  // success, as ERROR:0.
  MobexReply sent = phone.mobex().put(
      "m-obex/sms/send", {},
      cat({num(kLocation, 2), num(kId, 507), text(kBody, "a,b\nc"), text(kTo, "+82,1")}));
  EXPECT_EQ(str(sent.appParams), "ERROR:0");
  EXPECT_EQ(phone.provider().requests().back(),
            "0277+82\x01"
            "1a\x01"
            "b\x02"
            "c\r\n\n");
  // Location and id of zero with no recipient give an error code instead.
  MobexReply fresh = phone.mobex().put("m-obex/sms/send", {},
                                       cat({num(kLocation, 0), num(kId, 0), text(kBody, "x")}));
  EXPECT_EQ(str(fresh.appParams), "ERROR:206");

  size_t before = phone.provider().requests().size();
  // A delete that works has empty Application Parameters, unlike a send. The inbox id goes to the
  // provider unchanged, and the snapshot proves the message is gone from the phone.
  MobexReply del =
      phone.mobex().put("m-obex/sms/delete", {}, cat({num(kLocation, 1), num(kId, 499)}));
  EXPECT_TRUE(del.complete);
  EXPECT_TRUE(del.appParams.empty());
  EXPECT_EQ(phone.provider().requests().back(), "026499\r\n\n");
  EXPECT_EQ(phone.provider().snapshot().sms[1].count(499), 0u);
  before = phone.provider().requests().size();
  // Less the offset of 500 this id is index 0: the reply has no error, yet the provider gets no
  // request.
  del = phone.mobex().put("m-obex/sms/delete", {}, cat({num(kLocation, 8), num(kId, 500)}));
  EXPECT_TRUE(del.appParams.empty());
  EXPECT_EQ(phone.provider().requests().size(), before);
  MobexReply create = phone.mobex().put("m-obex/sms/create", {}, text(kBody, "new"));
  EXPECT_EQ(str(create.appParams), "ERROR:1");
}

}  // namespace
