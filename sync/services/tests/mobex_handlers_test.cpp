// Contacts, groups, accounts, calendar and memo handlers against the
// stand-in provider: adapter results to status words, listings and change
// tracking.
#include <string>

#include "mobex_fixture.h"
#include "smlds_obex_services.h"

namespace {

class MobexHandlers : public MobexTest {
 protected:
  std::string card(int n, size_t size = 0) { return phonedata::demoCard(n, size); }
};

// One request and the status word it must answer. isGet chooses between get and put; params and
// body are passed on unchanged, so an empty one is sent empty.
struct StatusCase {
  const char *what;
  bool isGet;
  const char *type;
  Bytes params;
  Bytes body;
  int status;
};

TEST_F(MobexHandlers, AdapterResultsBecomeTheTablesStatusWords) {
  // The stores hand out these identifiers, so they are captured by reference inside withPhone and
  // used in the read rows. 999 is never added and stands for a missing entry.
  int32_t contact = 0, event = 0;
  provider.withPhone([&](phonedata::Phone &p) {
    contact = p.contacts.add("BEGIN:VCARD\r\nN:a\r\nEND:VCARD");
    event = p.events.add("BEGIN:VCALENDAR\r\nEND:VCALENDAR");
  });
  Bytes vcard = textBytes("BEGIN:VCARD\r\nN:b\r\nEND:VCARD");
  // The rows run in order against one phone, so a row that removed the seeded contact or event
  // would have to follow its read row. The same missing contact answers 4 to a replace or delete
  // but 3 to a read.
  const StatusCase cases[] = {
      {"contact create", false, "m-obex/contacts/create", be8(1), vcard, 0},
      {"contact create, bad storage", false, "m-obex/contacts/create", be8(3), vcard, 1},
      {"contact replace of a missing one", false, "m-obex/contacts/write",
       join({be8(1), be32(999)}), vcard, 4},
      {"contact delete of a missing one",
       false,
       "m-obex/contacts/delete",
       join({be8(1), be32(999)}),
       {},
       4},
      {"contact read of a missing one: the adapter's failure",
       true,
       "m-obex/contacts/read",
       join({be8(1), be32(999)}),
       {},
       3},
      {"contact read",
       true,
       "m-obex/contacts/read",
       join({be8(1), be32(static_cast<uint32_t>(contact))}),
       {},
       0},
      {"group delete of a missing one", false, "m-obex/group/delete", be32(999), {}, 4},
      {"event delete of a missing one",
       false,
       "m-obex/calendar/delete",
       join({be8(1), be32(999)}),
       {},
       4},
      {"event replace of a missing one", false, "m-obex/calendar/write", join({be8(1), be32(999)}),
       vcard, 4},
      {"event read",
       true,
       "m-obex/calendar/read",
       join({be8(1), be32(static_cast<uint32_t>(event))}),
       {},
       0},
      {"calendar type other than 1 and 8", false, "m-obex/calendar/create", be8(2), vcard, 1},
      {"calendar delete-all of memos", false, "m-obex/calendar/deleteall", be8(8), {}, 0},
      {"contacts setid needs storage 1", false, "m-obex/contacts/sync/setid", be8(2),
       textBytes("x"), 1},
  };
  for (const StatusCase &c : cases) {
    // Names the row in a failure message; EXPECT_EQ then lets the remaining rows run.
    SCOPED_TRACE(c.what);
    MobexResult r = c.isGet ? get(c.type, c.params, c.body) : put(c.type, c.params, c.body);
    EXPECT_EQ(r.status(), c.status);
  }
}

// A full store has its own word per service: 15 for contacts and calendar, 7 for groups. The body
// must be empty too, so that a client finds no identifier for an entry that was not stored.
TEST_F(MobexHandlers, FullStoreAndLostProviderAreFailures) {
  provider.withPhone([](phonedata::Phone &p) { p.storeFull = true; });
  Bytes vcard = textBytes("BEGIN:VCARD\r\nN:b\r\nEND:VCARD");
  MobexResult full = put("m-obex/contacts/create", be8(1), vcard);
  EXPECT_EQ(full.status(), 15);
  EXPECT_TRUE(full.body.empty());
  EXPECT_EQ(put("m-obex/calendar/create", be8(1), vcard).status(), 15);
  MobexResult group = put("m-obex/group/create", {}, textBytes("BEGIN:VCARD\r\nN:g\r\nEND:VCARD"));
  EXPECT_EQ(group.status(), 7);
  EXPECT_TRUE(group.body.empty());

  // No provider at all: the bridge's failure is never reported as success.
  refuseConnections();
  // With the connection refused, delete and write answer 3, 1 and 7 instead of the 4 that a
  // missing entry gives, so a client can tell the two apart. A contact read answers 3 in both
  // cases.
  EXPECT_EQ(put("m-obex/contacts/delete", join({be8(1), be32(1)})).status(), 3);
  EXPECT_EQ(put("m-obex/calendar/delete", join({be8(1), be32(1)})).status(), 1);
  EXPECT_EQ(put("m-obex/contacts/write", join({be8(1), be32(1)}), vcard).status(), 7);
  EXPECT_EQ(get("m-obex/contacts/read", join({be8(1), be32(1)})).status(), 3);
}

TEST_F(MobexHandlers, CreateAnswersTheNewIdentifier) {
  MobexResult r = put("m-obex/contacts/create", join({be8(1), be32(0)}), textBytes(card(1)));
  ASSERT_EQ(r.status(), 0);
  // Must stop the test on failure, since u32At below reads four bytes from the body.
  ASSERT_EQ(r.body.size(), 4u);
  EXPECT_EQ(provider.snapshot().contacts.items.count(static_cast<int32_t>(u32At(r.body, 0))), 1u);
}

TEST_F(MobexHandlers, BatchCreateOfNothingStillAsksThePhone) {
  // Taken before the call so that requests already logged cannot satisfy the check; an empty batch
  // must still add at least one.
  size_t before = requests().size();
  MobexResult r = put("m-obex/contacts/batch_create", be8(1), be32(0));
  EXPECT_GT(requests().size(), before);
  EXPECT_EQ(r.status(), 0);
  EXPECT_EQ(r.body, be32(0));
}

TEST_F(MobexHandlers, BatchCountLargerThanTheBodyIsCut) {
  // Two cards and two identifiers travel with a claimed count of 1000000, far more than the body
  // can hold.
  std::string cards = card(1) + "\r\n" + card(2);
  MobexResult r = put("m-obex/contacts/batch_create", be8(1),
                      join({be32(1000000), be32(11), be32(12), textBytes(cards)}));
  // The count is cut to the identifiers held (here the card bytes count too).
  EXPECT_NE(r.status(), -1);
  // The largest 32-bit count with a single identifier behind it: read as signed it is -1, and
  // multiplied by four it overflows 32 bits. Only an answer of -1 fails; the exact word is left
  // open.
  MobexResult d = put("m-obex/contacts/batch_delete", be8(1), join({be32(0xFFFFFFFF), be32(1)}));
  EXPECT_NE(d.status(), -1);
}

TEST_F(MobexHandlers, ContactsLoadPagesRestartsAndEnds) {
  // 150 contacts need two pages: status 2 means more follow, 0 that the listing is finished.
  provider.withPhone([&](phonedata::Phone &p) {
    for (int i = 1; i <= 150; ++i) p.contacts.add(card(i));
  });
  MobexResult first = get("m-obex/contacts/load", join({be8(1), be16(0)}));
  EXPECT_EQ(first.status(), 2);
  // Count 0 again starts over from the first contact.
  MobexResult again = get("m-obex/contacts/load", join({be8(1), be16(0)}));
  EXPECT_EQ(again.status(), 2);
  EXPECT_EQ(again.body, first.body);
  // 0xFFFF ends the listing early. Page 1 then has nothing to continue and answers 1 with no body,
  // until a request for page 0 opens the listing again.
  EXPECT_EQ(get("m-obex/contacts/load", join({be8(1), be16(0xFFFF)})).status(), 0);
  MobexResult gone = get("m-obex/contacts/load", join({be8(1), be16(1)}));
  EXPECT_EQ(gone.status(), 1);
  EXPECT_TRUE(gone.body.empty());
  EXPECT_EQ(get("m-obex/contacts/load", join({be8(1), be16(0)})).status(), 2);
  MobexResult last = get("m-obex/contacts/load", join({be8(1), be16(1)}));
  EXPECT_EQ(last.status(), 0);
  // The second page opens with identifier 101, so the first one ended at 100.
  EXPECT_EQ(u32At(last.body, 0), 101u);
}

TEST_F(MobexHandlers, AnOversizeGroupStillOpensItsPage) {
  provider.withPhone([](phonedata::Phone &p) {
    // An entry too big for a page is sent alone rather than held back, as otherwise the listing
    // could never get past it. Each entry costs 8 bytes besides its text: 20008 bytes here, then
    // 13 for "small".
    p.groups.add(std::string(20000, 'g'));
    p.groups.add("small");
  });
  MobexResult one = get("m-obex/group/load", be16(0));
  EXPECT_EQ(one.status(), 2);
  EXPECT_EQ(one.body.size(), 8u + 20000);
  MobexResult two = get("m-obex/group/load", be16(1));
  EXPECT_EQ(two.status(), 0);
  EXPECT_EQ(two.body.size(), 8u + 5);
}

TEST_F(MobexHandlers, SyncIdentifierIsSetClearedAndRead) {
  // Two zeros are an ordinary identifier and are stored as sent. Only the single "0" further down
  // clears the contacts identifier, which then reads back as one zero byte after the storage byte.
  EXPECT_EQ(put("m-obex/contacts/sync/setid", be8(1), textBytes("00")).status(), 0);
  EXPECT_EQ(provider.snapshot().syncId[1], "00");
  MobexResult id = get("m-obex/contacts/sync/getid", be8(1));
  EXPECT_EQ(id.status(), 0);
  EXPECT_EQ(id.body, join({be8(1), textBytes("00")}));
  EXPECT_EQ(put("m-obex/contacts/sync/setid", be8(1), textBytes("0")).status(), 0);
  MobexResult cleared = get("m-obex/contacts/sync/getid", be8(1));
  EXPECT_EQ(cleared.body, join({be8(1), be8(0)}));

  // The calendar has no such clearing rule: "0" is kept as text, in its own slot 2 beside the
  // contacts' slot 1.
  EXPECT_EQ(put("m-obex/calendar/sync/setid", be8(1), textBytes("0")).status(), 0);
  EXPECT_EQ(provider.snapshot().syncId[2], "0");
  EXPECT_EQ(put("m-obex/calendar/sync/setid", be8(1), textBytes("cal-1")).status(), 0);
  EXPECT_EQ(get("m-obex/calendar/sync/getid", be8(1)).body, join({be8(1), textBytes("cal-1")}));
}

TEST_F(MobexHandlers, ChangeListingsPageAndRejectBadSelectors) {
  provider.withPhone([&](phonedata::Phone &p) {
    for (int i = 1; i <= 60; ++i) p.contacts.add(card(i));
  });
  put("m-obex/contacts/sync/setid", be8(1), textBytes("s"));
  // The removals come after setid, and the count of 55 matches them, not the 60 contacts added
  // earlier.
  provider.withPhone([](phonedata::Phone &p) {
    for (int32_t i = 1; i <= 55; ++i) p.contacts.remove(i);
  });
  MobexResult count = get("m-obex/contacts/sync/count", join({be8(1), be8(1), be8(2)}));
  EXPECT_EQ(count.body, be32(55));
  MobexResult ids = get("m-obex/contacts/sync/load", join({be8(1), be8(1), be8(2), be16(0)}));
  EXPECT_EQ(ids.status(), 2);
  // Identifiers are four bytes each and a page holds 50, so 55 removals give 200 bytes and then
  // 20.
  EXPECT_EQ(ids.body.size(), 50u * 4);
  MobexResult rest = get("m-obex/contacts/sync/load", join({be8(1), be8(1), be8(2), be16(1)}));
  EXPECT_EQ(rest.status(), 0);
  EXPECT_EQ(rest.body.size(), 5u * 4);

  // A bad selector gets status 1 from count, but load answers with neither parameters nor body, so
  // those checks look for emptiness instead of a status word.
  EXPECT_EQ(get("m-obex/contacts/sync/count", join({be8(1), be8(3), be8(2)})).status(), 1);
  MobexResult bad = get("m-obex/contacts/sync/load", join({be8(1), be8(1), be8(1), be16(0)}));
  EXPECT_TRUE(bad.appParams.empty());
  EXPECT_TRUE(bad.body.empty());
  MobexResult badCal = get("m-obex/calendar/sync/load", join({be8(1), be8(1), be8(1), be16(0)}));
  EXPECT_TRUE(badCal.appParams.empty());
  EXPECT_EQ(get("m-obex/calendar/sync/load", join({be8(1), be8(1), be8(2), be16(3)})).status(), 1);
}

TEST_F(MobexHandlers, CalendarInfoIsTheFullFieldList) {
  MobexResult r = get("m-obex/calendar/info");
  ASSERT_EQ(r.status(), 0);
  // Guards the fixed offsets below. The last 98 bytes, from 78 to 175, must all be zero.
  ASSERT_EQ(r.body.size(), 176u);
  EXPECT_EQ(r.body[0], 1);
  EXPECT_EQ(r.body[1], 8);
  EXPECT_EQ(r.body[32], 1);
  EXPECT_EQ(r.body[33], 8);
  EXPECT_EQ(Bytes(r.body.begin() + 64, r.body.begin() + 74),
            join({be16(0xFFFF), be16(0xFFFF), be16(0xFFFF), be16(1902), be16(2037)}));
  EXPECT_EQ(r.body[74], 65);
  EXPECT_EQ(Bytes(r.body.begin() + 75, r.body.begin() + 78), join({be16(540), be8(0)}));
  EXPECT_EQ(Bytes(r.body.begin() + 78, r.body.end()), Bytes(98, 0));
}

TEST_F(MobexHandlers, CountsOfPhoneSimAndAbsentCalendar) {
  EXPECT_EQ(get("m-obex/contacts/count", be8(1)).body.size(), 8u);
  EXPECT_EQ(get("m-obex/contacts/count", be8(2)).body.size(), 40u);
  MobexResult info = get("m-obex/contacts/info", be8(1));
  // The body is 29 words of two bytes. Word 26 therefore sits at offset 52, word 28 at 54 and word
  // 27 at 56.
  ASSERT_EQ(info.body.size(), 58u);
  // Words 0 to 26 in order, then word 28 before word 27: first year, last year.
  EXPECT_EQ(Bytes(info.body.begin() + 52, info.body.end()),
            join({be16(0), be16(1902), be16(2037)}));
  EXPECT_EQ(get("m-obex/contacts/info", be8(2)).body.size(), 14u);
  EXPECT_EQ(get("m-obex/calendar/count", be8(255)).body.size(), 16u);
  provider.withPhone([](phonedata::Phone &p) { p.calendarPresent = false; });
  // The stores are closed and opened again after the flag changes, so that the start meets a phone
  // without a calendar.
  smldsMObexHandlerDBEnd();
  smldsMObexHandlerDBStart();
  MobexResult absent = get("m-obex/calendar/count", be8(1));
  EXPECT_TRUE(absent.body.empty());
  EXPECT_NE(absent.status(), 0);
}

}  // namespace

namespace {

TEST_F(MobexHandlers, SimContactsAreListedCreatedAndRead) {
  provider.withPhone([](phonedata::Phone &p) {
    for (int i = 0; i < 3; ++i)
      p.sim.add("BEGIN:VCARD\r\nN:Sim" + std::to_string(i) + "\r\nEND:VCARD");
    p.simCounts[1] = 3;  // the SIM's own count of used entries
  });
  MobexResult page = get("m-obex/contacts/load", join({be8(2), be16(0)}));
  EXPECT_EQ(page.status(), 0);
  EXPECT_EQ(u32At(page.body, 0), 1u);
  // Sim2 is the last of the three entries added, so finding it shows that the page runs to the
  // end.
  EXPECT_NE(page.text().find("N:Sim2"), std::string::npos);

  MobexResult created = put("m-obex/contacts/create", be8(2),
                            textBytes("BEGIN:VCARD\r\nN:New\r\nTEL:1\r\nEND:VCARD"));
  ASSERT_EQ(created.status(), 0);
  uint32_t id = u32At(created.body, 0);
  // The reply's identifier is looked up in the SIM store itself, which proves the card did not
  // land among the phone's contacts. The read that follows checks only for the name, leaving the
  // card's exact text open.
  EXPECT_EQ(provider.snapshot().sim.items.count(static_cast<int32_t>(id)), 1u);
  MobexResult read = get("m-obex/contacts/read", join({be8(2), be32(id)}));
  EXPECT_EQ(read.status(), 0);
  EXPECT_NE(read.text().find("New"), std::string::npos);
}

}  // namespace
