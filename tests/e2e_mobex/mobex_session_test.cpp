// m-obex from the PC side end to end: the PC suite on the USB pty, the real
// Quernlink relaying to the real kvdmobex, the stand-in provider holding the
// phone's data.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "mobex_system.h"

using namespace pcsuite;
using e2e_mobex::MobexSystem;

namespace {

// Each test sets up the provider's data or sends some through the PC suite, then compares the
// replies with what is expected or stored. TearDown needs an open session to close, so a test that
// ends its session has to open another.
class MobexSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(phone.start()) << phone.logs();
    ASSERT_TRUE(phone.openSession()) << phone.logs();
  }
  void TearDown() override { EXPECT_TRUE(phone.closeSession()) << phone.logs(); }

  // The stand-in phone is changed and read under the provider's lock, since
  // its serving thread answers the agent meanwhile.
  template <typename Fn>
  void change(Fn fn) {
    phone.provider().withPhone(fn);
  }
  phonedata::Phone snapshot() { return phone.provider().snapshot(); }
  void addContacts(int n, size_t size = 0) {
    change([&](phonedata::Phone &p) {
      // All cards go in under one hold of the lock, so the agent cannot list a half-filled store.
      for (int i = 1; i <= n; ++i) p.contacts.add(phonedata::demoCard(i, size));
    });
  }
  MobexListing contacts() {
    // list() asks for page after page, and the function given builds the parameters for each: here
    // a byte 1 and the 16-bit page number.
    return phone.mobex().list("m-obex/contacts/load", [](uint16_t page) {
      return cat({u8(1), u16(page)});
    });
  }

  MobexSystem phone;
};

TEST_F(MobexSession, TwoHundredFiftyContactsComeInPagesOf100_100_50) {
  addContacts(250);
  MobexListing l = contacts();
  // Status 2 means that more pages follow and 0 ends the listing: 250 contacts make 100, 100 and
  // 50.
  EXPECT_EQ(l.statuses, (std::vector<int>{2, 2, 0})) << phone.logs();
  EXPECT_EQ(l.pageItems, (std::vector<size_t>{100, 100, 50}));
  ASSERT_TRUE(l.parsed);
  ASSERT_EQ(l.items.size(), 250u);
  // One copy serves the whole loop, as find() and end() must come from the same map and each
  // snapshot() gives a new one.
  const std::map<int32_t, std::string> items = snapshot().contacts.items;
  for (const MobexItem &item : l.items) {
    auto stored = items.find(static_cast<int32_t>(item.id));
    ASSERT_NE(stored, items.end()) << item.id;
    EXPECT_NE(item.text.find("BEGIN:VCARD"), std::string::npos);
    EXPECT_NE(stored->second.find(item.text.substr(0, 11)), std::string::npos);
  }
}

TEST_F(MobexSession, LargeCardsBreakAPageBeforeByte61440) {
  // Thirty cards of about 5000 bytes make some 150000 bytes, more than two pages ending just past
  // 61440 can hold, hence at least three statuses below.
  addContacts(30, 5000);
  MobexListing l = contacts();
  ASSERT_TRUE(l.parsed);
  EXPECT_EQ(l.items.size(), 30u);
  ASSERT_GE(l.statuses.size(), 3u);
  EXPECT_EQ(l.statuses.back(), 0);
  for (size_t p = 0; p + 1 < l.statuses.size(); ++p) {
    EXPECT_EQ(l.statuses[p], 2);
    // The last item of a full page started below 61440.
    size_t last = l.pageBytes[p] / l.pageItems[p];
    // The page's average stands for its last item, the cards being alike in size. With items of
    // 5000 bytes, twelve end at 60000, so a thirteenth still starts on the page and takes it to
    // 65000.
    EXPECT_LT(l.pageBytes[p] - last, 61440u);
    EXPECT_GE(l.pageBytes[p], 61440u);
  }
}

TEST_F(MobexSession, BatchCreateAndBatchDeleteChangeTheStore) {
  std::string cards = phonedata::demoCard(1) + phonedata::demoCard(2) + phonedata::demoCard(3);
  // A count, the PC's own number for each card, then the cards themselves in the same order, one
  // after another.
  Bytes body = cat({u32(3), u32(501), u32(502), u32(503), Bytes(cards.begin(), cards.end())});
  MobexReply created = phone.mobex().put("m-obex/contacts/batch_create", u8(1), body);
  ASSERT_EQ(created.status(), 0) << phone.logs();
  const std::map<int32_t, std::string> items = snapshot().contacts.items;
  ASSERT_EQ(items.size(), 3u);
  // The reply is a count and a pair of 32-bit numbers per card, 28 bytes for three: the PC's
  // number at 4 + 8 * i and the new id four bytes on, so for the third at 20 and 24.
  ASSERT_EQ(created.body.size(), 4u + 3 * 8);
  EXPECT_EQ(readU32(created.body, 0), 3u);
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(readU32(created.body, 4 + 8 * i), 501 + i);
    ids.push_back(readU32(created.body, 8 + 8 * i));
    EXPECT_EQ(items.count(static_cast<int32_t>(ids.back())), 1u);
  }

  MobexReply deleted = phone.mobex().put("m-obex/contacts/batch_delete", u8(1),
                                         cat({u32(2), u32(ids[0]), u32(ids[2])}));
  EXPECT_EQ(deleted.status(), 0) << phone.logs();
  const std::map<int32_t, std::string> left = snapshot().contacts.items;
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left.begin()->first, static_cast<int32_t>(ids[1]));
}

TEST_F(MobexSession, GetIdAfterMoreThan299ChangesResetsTheTracking) {
  // The order matters: the contacts exist before the anchor is set, so the changes since then are
  // the 300 removals, one more than 299.
  addContacts(310);
  std::string id = "anchor-7";
  ASSERT_EQ(
      phone.mobex().put("m-obex/contacts/sync/setid", u8(1), Bytes(id.begin(), id.end())).status(),
      0);
  change([](phonedata::Phone &p) {
    for (int32_t i = 1; i <= 300; ++i) p.contacts.remove(i);
  });

  MobexReply first = phone.mobex().get("m-obex/contacts/sync/getid", u8(1));
  EXPECT_EQ(first.status(), 0);
  // Byte 0 tells the PC that its tracking is no longer valid; the stored id still follows it.
  Bytes expected = cat({u8(0), Bytes(id.begin(), id.end())});
  EXPECT_EQ(first.body, expected) << phone.logs();
  // The reset emptied the change lists: the next answer is valid again.
  MobexReply again = phone.mobex().get("m-obex/contacts/sync/getid", u8(1));
  ASSERT_FALSE(again.body.empty());
  EXPECT_EQ(again.body[0], 1);

  // Identifiers of the contacts deleted since: none, after the reset.
  MobexReply count = phone.mobex().get("m-obex/contacts/sync/count", cat({u8(1), u8(1), u8(2)}));
  EXPECT_EQ(count.status(), 0);
  EXPECT_EQ(count.body, u32(0));
}

TEST_F(MobexSession, GroupsWithA12KbItemStillEnd) {
  change([](phonedata::Phone &p) {
    p.groups.add("BEGIN:VCARD\r\nN:one\r\nEND:VCARD\r\n");
    p.groups.add("BEGIN:VCARD\r\nN:" + std::string(12 * 1024, 'g') + "\r\nEND:VCARD\r\n");
    p.groups.add("BEGIN:VCARD\r\nN:three\r\nEND:VCARD\r\n");
  });
  MobexListing l = phone.mobex().list("m-obex/group/load", [](uint16_t page) { return u16(page); });
  // Neither small group shares a page with the large one, and the large one does not stall the
  // listing: it gets a page to itself, and the third group still follows.
  EXPECT_EQ(l.statuses, (std::vector<int>{2, 2, 0})) << phone.logs();
  EXPECT_EQ(l.pageItems, (std::vector<size_t>{1, 1, 1}));
  ASSERT_EQ(l.items.size(), 3u);
  EXPECT_GT(l.items[1].text.size(), 12u * 1024);
}

TEST_F(MobexSession, TwentyFiveEventsComeInPagesOf10_10_5) {
  change([](phonedata::Phone &p) {
    for (int i = 0; i < 25; ++i)
      p.events.add("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:e" + std::to_string(i) +
                   "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  });
  MobexListing l = phone.mobex().list("m-obex/calendar/load", [](uint16_t page) {
    return cat({u8(1), u16(page)});
  });
  EXPECT_EQ(l.statuses, (std::vector<int>{2, 2, 0})) << phone.logs();
  EXPECT_EQ(l.pageItems, (std::vector<size_t>{10, 10, 5}));
}

TEST_F(MobexSession, CountOfBothCalendarTypesGivesFourNumbers) {
  change([](phonedata::Phone &p) {
    p.events.add("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    p.memos.add("BEGIN:VNOTE\r\nEND:VNOTE\r\n");
    p.memos.add("BEGIN:VNOTE\r\nEND:VNOTE\r\n");
  });
  // 255 asks for both kinds at once. One event and two memos differ in number, so swapped counts
  // would show; 0xFFFF stands between them as the third number.
  MobexReply r = phone.mobex().get("m-obex/calendar/count", u8(255));
  EXPECT_EQ(r.status(), 0) << phone.logs();
  ASSERT_EQ(r.body.size(), 16u);
  EXPECT_EQ(readU32(r.body, 4), 1u);
  EXPECT_EQ(readU32(r.body, 8), 0xFFFFu);
  EXPECT_EQ(readU32(r.body, 12), 2u);
}

TEST_F(MobexSession, MemosAreCreatedReadAndListed) {
  std::string note = "BEGIN:VNOTE\r\nBODY:milk\r\nEND:VNOTE\r\n";
  // Type 8 selects memos in create, read and load alike. Create answers with the new id in four
  // bytes, and that id must then turn up in the store and in the listing.
  MobexReply created =
      phone.mobex().put("m-obex/calendar/create", u8(8), Bytes(note.begin(), note.end()));
  ASSERT_EQ(created.status(), 0) << phone.logs();
  ASSERT_EQ(created.body.size(), 4u);
  uint32_t id = readU32(created.body, 0);
  ASSERT_EQ(snapshot().memos.items.count(static_cast<int32_t>(id)), 1u);

  MobexReply read = phone.mobex().get("m-obex/calendar/read", cat({u8(8), u32(id)}));
  EXPECT_EQ(read.status(), 0);
  EXPECT_NE(std::string(read.body.begin(), read.body.end()).find("milk"), std::string::npos);
  MobexListing l = phone.mobex().list("m-obex/calendar/load", [](uint16_t page) {
    return cat({u8(8), u16(page)});
  });
  EXPECT_EQ(l.statuses, std::vector<int>{0});
  ASSERT_EQ(l.items.size(), 1u);
  EXPECT_EQ(l.items[0].id, id);

  // Type 3 is refused with status 1, although the same note was accepted under type 8.
  EXPECT_EQ(
      phone.mobex().put("m-obex/calendar/create", u8(3), Bytes(note.begin(), note.end())).status(),
      1);
}

TEST_F(MobexSession, AccountsAreCountedAndListed) {
  change([](phonedata::Phone &p) {
    p.accounts.add("BEGIN:VCARD\r\nN:mail\r\nEND:VCARD\r\n");
    p.accounts.add("BEGIN:VCARD\r\nN:chat\r\nEND:VCARD\r\n");
  });
  MobexReply count = phone.mobex().get("m-obex/account/count");
  EXPECT_EQ(count.status(), 0);
  ASSERT_EQ(count.body.size(), 8u);
  EXPECT_EQ(readU32(count.body, 0), 0xFFFFFFFFu);
  // The listing is held to the number the agent itself reports, not to the two accounts added.
  uint32_t n = readU32(count.body, 4);
  MobexListing l =
      phone.mobex().list("m-obex/account/load", [](uint16_t page) { return u16(page); });
  EXPECT_EQ(l.statuses.back(), 0) << phone.logs();
  EXPECT_EQ(l.items.size(), n);
  ASSERT_FALSE(l.items.empty());
  EXPECT_NE(l.items[0].text.find("VCARD"), std::string::npos);
}

TEST_F(MobexSession, DisconnectDropsAListingInProgress) {
  addContacts(150);
  // 150 contacts leave 50 after the first page, so the listing is still open when the session
  // ends.
  MobexReply first = phone.mobex().get("m-obex/contacts/load", cat({u8(1), u16(0)}));
  ASSERT_EQ(first.status(), 2);
  ASSERT_TRUE(phone.closeSession());
  // The agent has to finish dropping the listing before the new session asks, or the next page
  // might still find it.
  EXPECT_TRUE(phone.waitAgentLog("smldsMObexHandlerDBEnd")) << phone.logs();

  ASSERT_TRUE(phone.openSession()) << phone.logs();
  // The next page of the old listing is gone: no listing to continue.
  MobexReply next = phone.mobex().get("m-obex/contacts/load", cat({u8(1), u16(1)}));
  EXPECT_EQ(next.status(), 1);
  EXPECT_TRUE(next.body.empty());
}

TEST_F(MobexSession, FailureFormsAndTypesOfNoOperation) {
  // The backup family after the first chain, its Type in any case.
  MobexReply backup = phone.mobex().put("m-obex/system/BACKUP/finish", {}, {});
  EXPECT_TRUE(backup.complete);
  EXPECT_EQ(backup.status(), 0);
  MobexReply fs = phone.mobex().put("m-obex/fs/file_delete", {}, {}, "a.txt");
  // A failed file operation says so as text in the body, where contacts and calendar give a
  // status.
  EXPECT_EQ(std::string(fs.body.begin(), fs.body.end()), "FAIL");
  MobexReply unknown = phone.mobex().get("m-obex/contacts/nothing");
  // An unknown Type still ends the exchange, so the PC is not left waiting, but the reply has no
  // parameters to read a status from.
  EXPECT_TRUE(unknown.complete);
  EXPECT_TRUE(unknown.appParams.empty());
  EXPECT_TRUE(unknown.body.empty());
}

}  // namespace
