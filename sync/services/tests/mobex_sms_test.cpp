// The SMS adapter and the m-obex SMS handlers against the stand-in
// provider: location maps, box commands, results to error texts, and the
// paged listing with its markers and byte limit.
#include <map>
#include <string>

#include "mobex_fixture.h"
#include "mobex_tlv_reader.h"
#include "smlds_mobex_message.h"
#include "smlds_obex_services.h"
#include "smlds_sms_adapter.h"

namespace {

constexpr uint32_t kLocation = 0x81080202, kId = 0x81080201, kBody = 0x81010221, kTo = 0x81010206,
                   kMarker = 0x81027f04;

class MobexSms : public MobexTest {
 protected:
  // box is the phone's own number, not the adapter's: 0 sent, 1 inbox, 2 drafts, 3 outbox, where
  // the adapter uses 2, 1, 3 and 4. Adding an index twice replaces the message.
  void addSms(int box, int32_t index, const std::string &body, const std::string &address) {
    provider.withPhone([&](phonedata::Phone &p) {
      phonedata::Sms m;
      m.body = body;
      m.address = address;
      m.time = std::to_string(1300000000 + index);
      p.sms[box][index] = m;
    });
  }
};

TEST(SmsAdapterMaps, LocationsBoxesAndCommands) {
  struct Row {
    uint32_t location;
    int32_t box;
    tSmsBoxCommands commands;
  };
  // Single location bits have a box each. Combined bits such as 3 or 17, and 0, fall back to the
  // inbox, box 1. Box 10 has no provider commands, shown as zeros.
  const Row rows[] = {
      {1, 1, {121, 127, 132}},  {2, 4, {123, 129, 134}}, {4, 3, {122, 128, 133}},
      {8, 2, {120, 126, 131}},  {16, 10, {0, 0, 0}},     {3, 1, {121, 127, 132}},
      {15, 1, {121, 127, 132}}, {0, 1, {121, 127, 132}}, {17, 1, {121, 127, 132}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.location);
    EXPECT_EQ(smldsSmsAdapterGetMsgBox(r.location), r.box);
    tSmsBoxCommands c = smldsSmsAdapterBoxCommands(r.box);
    EXPECT_EQ(c.count, r.commands.count);
    EXPECT_EQ(c.list, r.commands.list);
    EXPECT_EQ(c.read, r.commands.read);
  }
  // The way back is not a full inverse: location 16 maps to box 10, but box 10 returns location 1,
  // as does the unknown box 0.
  const std::pair<int32_t, uint32_t> reverse[] = {{1, 1}, {2, 8}, {3, 4}, {4, 2}, {10, 1}, {0, 1}};
  for (auto [box, location] : reverse) EXPECT_EQ(smldsSmsAdapterGetLocation(box), location);
}

TEST_F(MobexSms, InfoAndCountCarryTheirTags) {
  MobexResult info = get("m-obex/sms/info");
  std::vector<Field> f = fields(info.body);
  const uint32_t tags[6] = {0x81020107, 0x81020219, 0x8102021a, 0x8102021b, 0x8102021c, 0x8102021d};
  const uint8_t values[6] = {2, 10, 0, 0, 0, 0};
  ASSERT_EQ(f.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(f[i].tag, tags[i]);
    EXPECT_EQ(f[i].value, values[i]);
  }
  for (int i = 0; i < 3; ++i) addSms(1, 10 + i, "b", "a");  // inbox
  addSms(0, 20, "s", "a");                                  // sent
  struct Row {
    uint32_t location, count, capacityTag;
  };
  // Locations 1 and 8 report their capacity under one tag and the others under a second one.
  const Row rows[] = {{1, 3, 0x8108021f},
                      {2, 0, 0x81080220},
                      {4, 0, 0x81080220},
                      {8, 1, 0x8108021f},
                      {16, 0, 0x81080220}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.location);
    size_t before = requests().size();
    MobexResult got = get("m-obex/sms/count", num(kLocation, r.location));
    std::vector<Field> c = fields(got.body);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].tag, 0x8108021eu);
    EXPECT_EQ(c[0].value, r.count);
    EXPECT_EQ(c[1].tag, r.capacityTag);
    EXPECT_EQ(c[1].value, 1000u);
    // Location 16 has no count command, so its count of 0 and its capacity are answered without
    // asking the provider.
    EXPECT_EQ(requests().size() - before, r.location == 16 ? 0u : 1u);
  }
}

TEST_F(MobexSms, PutResultsBecomeErrorTexts) {
  addSms(1, 499, "x", "y");
  addSms(1, 7, "hello, you\nthere", "+82,10");
  struct Row {
    const char *what;
    const char *type;
    Bytes body;
    const char *params;   // reply parameters as text; "" none
    const char *request;  // the provider request sent, or "" none
  };
  // Order matters: the first delete of 499 removes the message, so the same delete in the next row
  // fails. Ids from 500 up are sendable, and 500 is taken off: 507 goes out as 027 and index 7. In
  // the request \x01 stands for a comma and \x02 for a line feed, so recipient "1,2" and body
  // "a\nb" become 1\x01 2a\x02 b without the spaces. The literals are split because a hex escape
  // would swallow the digits after it.
  const Row rows[] = {
      {"create always fails", "m-obex/sms/create", text(kBody, "x"), "ERROR:1", ""},
      {"modify below 500 fails", "m-obex/sms/modify", join({num(kLocation, 1), num(kId, 499)}),
       "ERROR:1", ""},
      {"delete of 500 and more: nothing sent", "m-obex/sms/delete",
       join({num(kLocation, 8), num(kId, 500)}), "", ""},
      {"delete 499: sent, answers nothing", "m-obex/sms/delete",
       join({num(kLocation, 1), num(kId, 499)}), "", "026499\r\n\n"},
      {"delete of a missing one", "m-obex/sms/delete", join({num(kLocation, 1), num(kId, 499)}),
       "ERROR:1", "026499\r\n\n"},
      {"set_read is the delete", "m-obex/sms/set_read", join({num(kLocation, 8), num(kId, 600)}),
       "", ""},
      {"send of a new message is not stored", "m-obex/sms/send", text(kBody, "hi"), "ERROR:206",
       ""},
      {"send below 500 is not accepted", "m-obex/sms/send",
       join({num(kLocation, 2), num(kId, 7), text(kBody, "hi")}), "ERROR:206", ""},
      {"send 507", "m-obex/sms/send",
       join({num(kLocation, 2), num(kId, 507), text(kBody, "a\nb"), text(kTo, "1,2")}), "ERROR:0",
       "0277"
       "1\x01"
       "2a\x02"
       "b\r\n\n"},
      {"send again escapes the read texts once more", "m-obex/sms/send_again",
       join({num(kLocation, 2), num(kId, 7)}), "ERROR:10", "1347\r\n\n"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    size_t before = requests().size();
    MobexResult got = put(r.type, {}, r.body);
    EXPECT_EQ(got.paramsText(), r.params);
    EXPECT_TRUE(got.body.empty());
    std::vector<std::string> all = requests();
    // An empty request text means that the handler must decide by itself, so the number of
    // requests may not grow.
    if (*r.request)
      EXPECT_EQ(all.back(), r.request);
    else
      EXPECT_EQ(all.size(), before);
  }
  // The inbox message 7 is not in the outbox; from the inbox it is resent
  // with its recipient and body escaped as they were kept.
  provider.withPhone([](phonedata::Phone &p) { p.sms[3][7] = p.sms[1][7]; });
  MobexResult again = put("m-obex/sms/send_again", {}, join({num(kLocation, 2), num(kId, 7)}));
  EXPECT_EQ(again.paramsText(), "");
  // Resending uses id 7 as it is, without the 500 that a plain send takes off.
  EXPECT_EQ(lastRequest(),
            "0277+82\x01"
            "10hello\x01 you\x02there\r\n\n");
  // A provider result of 1 becomes ERROR:10, where the accepted send above answered ERROR:0.
  provider.script("1\n.\n");
  MobexResult failed =
      put("m-obex/sms/send", {}, join({num(kLocation, 2), num(kId, 507), text(kBody, "x")}));
  EXPECT_EQ(failed.paramsText(), "ERROR:10");
}

TEST_F(MobexSms, GetSentIsTheLastSentUnderIndexPlus500) {
  addSms(0, 42, "sent\x01 text", "+8210");
  provider.withPhone([](phonedata::Phone &p) { p.lastSentSms = 42; });
  MobexResult got = get("m-obex/sms/get_sent");
  // 131 is the read command of the sent box, followed by index 42.
  EXPECT_EQ(lastRequest(), "13142\r\n\n");  // read by its index
  std::vector<Field> f = fields(got.body);
  const uint32_t tags[] = {0x81020218, kLocation, kId, kBody, 0x81080222, kTo, 0x81080209};
  ASSERT_EQ(f.size(), 7u);
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(f[i].tag, tags[i]) << i;
  EXPECT_EQ(f[1].value, 8u);
  // 42 + 500 = 542, which puts the id in the range that send accepts.
  EXPECT_EQ(f[2].value, 542u);
  // The stored \x01 comes back as a comma.
  EXPECT_EQ(f[3].text, "sent, text");
  provider.script("1\n.\n");
  EXPECT_EQ(get("m-obex/sms/get_sent").paramsText(), "ERROR:10");
}

// The pages of a listing: the messages of each, its total and its markers.
struct Page {
  std::vector<std::vector<Field>> messages;
  uint32_t total;
  size_t bytes;
};

TEST_F(MobexSms, ListingPagesBy100OrBy7168Bytes) {
  // Repeats one GET until the total is no longer 0xFFFFFFFF, so the handler's listing is used up
  // and the next call starts afresh. The guard limits a listing that does not end.
  auto list = [&](uint32_t location) {
    std::vector<Page> pages;
    for (int guard = 0; guard < 20; ++guard) {
      MobexResult got = get("m-obex/sms/load", num(kLocation, location));
      EXPECT_TRUE(got.appParams.empty());
      Page page{{}, got.total, got.body.size()};
      for (const Field &f : fields(got.body)) {
        // The status field opens each message. It must come first on a page, since back() needs a
        // message to add to.
        if (f.tag == 0x81020218) page.messages.emplace_back();
        page.messages.back().push_back(f);
      }
      pages.push_back(page);
      if (got.total != 0xFFFFFFFFu) break;
    }
    return pages;
  };
  for (int32_t i = 1; i <= 250; ++i) addSms(1, i, "m" + std::to_string(i), "+82");
  std::vector<Page> pages = list(1);
  ASSERT_EQ(pages.size(), 3u);
  const size_t sizes[] = {100, 100, 50};
  // Runs on across the pages, so a message lost or repeated where one page meets the next is
  // noticed.
  uint32_t expect = 1;
  for (size_t p = 0; p < 3; ++p) {
    EXPECT_EQ(pages[p].messages.size(), sizes[p]);
    EXPECT_EQ(pages[p].total, p < 2 ? 0xFFFFFFFFu : 0u);
    for (size_t m = 0; m < pages[p].messages.size(); ++m, ++expect) {
      const std::vector<Field> &f = pages[p].messages[m];
      ASSERT_EQ(f.size(), 7u);  // status, id, body, number, sender, time, marker
      EXPECT_EQ(f[1].value, expect);
      EXPECT_EQ(f[2].text, "m" + std::to_string(expect));
      EXPECT_EQ(f[4].tag, 0x81010205u);  // inbox: the sender
      EXPECT_EQ(f[6].tag, kMarker);
      // Messages 100 and 200 close their pages but still carry 2; only the last of the listing has
      // 3.
      EXPECT_EQ(f[6].value, expect == 250 ? 3u : 2u);
    }
  }
  // Long messages: a page ends once it holds 7168 bytes.
  for (int32_t i = 1; i <= 10; ++i) addSms(2, 300 + i, std::string(1500, 'a' + i), "+82");
  pages = list(4);  // drafts
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].messages.size(), 5u);
  EXPECT_GE(pages[0].bytes, 7168u);
  EXPECT_EQ(pages[1].messages.size(), 5u);
  EXPECT_EQ(pages[1].messages.back().back().value, 3u);
  // An empty box: empty body, no error.
  pages = list(2);
  ASSERT_EQ(pages.size(), 1u);
  // Unlike the MMS header listing, an empty box gives no count field, just an empty body.
  EXPECT_EQ(pages[0].bytes, 0u);
}

TEST_F(MobexSms, ListingEndsAtAFailedReadOrAnAbort) {
  for (int32_t i = 1; i <= 150; ++i) addSms(1, i, "m", "+82");
  MobexResult first = get("m-obex/sms/load", num(kLocation, 1));
  EXPECT_EQ(first.total, 0xFFFFFFFFu);
  // The path is spelled with capitals here, and the abort must still find the listing and drop its
  // array.
  smldsMObexHandlerAbout("m-obex/SMS/load", nullptr);
  EXPECT_EQ(smldsMObexListing(MOBEX_LISTING_SMS).array, nullptr);
  first = get("m-obex/sms/load", num(kLocation, 1));
  EXPECT_EQ(fields(first.body)[1].value, 1u);  // started over
  // Removed after the first page, while the listing still expects it, so reading message 105 fails
  // in the middle of the second page.
  provider.withPhone([](phonedata::Phone &p) { p.sms[1].erase(105); });
  // The continuing GET carries no location; the kept listing supplies it.
  MobexResult broken = get("m-obex/sms/load");
  EXPECT_EQ(broken.paramsText(), "ERROR:1");
  EXPECT_EQ(broken.total, 0u);
  // The four messages read before the failure are delivered along with the error, seven fields
  // each.
  EXPECT_EQ(fields(broken.body).size(), 4u * 7u);  // 101..104 stay
  EXPECT_EQ(smldsMObexListing(MOBEX_LISTING_SMS).array, nullptr);
}

}  // namespace
