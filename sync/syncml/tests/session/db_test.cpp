// The database bridge over the stand-in provider: item operations per type,
// the session's database records and the calendar category check.
#include "session_fixture.h"
#include "smlds_db.h"
#include "smlds_pim_adapter.h"
#include "tnc_byteorder.h"
#include "tnc_mem.h"
#include "tnc_str.h"

namespace {

using Bridge = SessionTest;

const char *kEvent =
    "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nSUMMARY:Review\r\n"
    "DTSTART:20240105T090000Z\r\nDTEND:20240105T100000Z\r\nCATEGORIES:%s\r\n"
    "END:VEVENT\r\nEND:VCALENDAR\r\n";

std::string event(const char *category) {
  // The template has under 200 characters, so the short categories used here fit well; snprintf
  // would cut off a longer one.
  char text[512];
  snprintf(text, sizeof text, kEvent, category);
  return text;
}

// The item points into the caller's string and does not copy it, so the string must outlive the
// item. That is why the tests keep their texts in named variables.
SmldsSyncItemInfo item(const std::string &text, uint32_t pim = 0, uint8_t additionType = 0) {
  SmldsSyncItemInfo i = {};
  i.data = reinterpret_cast<uint8_t *>(const_cast<char *>(text.c_str()));
  i.dataLength = static_cast<uint32_t>(text.size());
  i.pimDbLuid = pim;
  i.additionType = additionType;
  return i;
}

std::vector<std::string> codes(const std::vector<std::string> &requests) {
  std::vector<std::string> out;
  // The first three characters of a logged request are its operation code, which is enough to
  // check which operations were sent and in what order.
  for (const std::string &r : requests) out.push_back(r.substr(0, 3));
  return out;
}

TEST_F(Bridge, ItemOperationsReachTheStore) {
  SmldsGlobalWorkSpace *ws = workspace();
  const std::string card = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee;Ann\r\nEND:VCARD\r\n";
  SmldsSyncItemInfo added = item(card);
  EXPECT_EQ(smldsDBAddItem(ws, 1, &added), SMLDS_PIM_OK);
  // The add writes the store's new id back into the item, and the following read, replace and
  // delete all depend on it.
  ASSERT_NE(added.pimDbLuid, 0u);
  EXPECT_EQ(provider.snapshot().contacts.items.count(static_cast<int32_t>(added.pimDbLuid)), 1u);

  char *text = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(smldsDBGetItem(ws, 1, 0, added.pimDbLuid, 5, &text, &length), SMLDS_PIM_OK);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(length, tncStrLen(text));
  EXPECT_NE(std::string(text).find("Lee"), std::string::npos);
  // A successful read hands over an allocated text that the caller frees. The pointer is stale
  // from here on, so the failed read further down has to set it to null itself.
  tncMemFree(text);

  const std::string changed = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee;Bo\r\nEND:VCARD\r\n";
  SmldsSyncItemInfo replaced = item(changed, added.pimDbLuid);
  EXPECT_EQ(smldsDBReplaceItem(ws, 1, &replaced), SMLDS_PIM_OK);
  EXPECT_NE(provider.snapshot().contacts.items.at(static_cast<int32_t>(added.pimDbLuid)).find("Bo"),
            std::string::npos);
  EXPECT_EQ(smldsDBDeleteItem(ws, 1, &replaced), SMLDS_PIM_OK);
  EXPECT_TRUE(provider.snapshot().contacts.items.empty());
  EXPECT_EQ(smldsDBDeleteItem(ws, 1, &replaced), SMLDS_PIM_NOT_FOUND);
  EXPECT_NE(smldsDBGetItem(ws, 1, 0, added.pimDbLuid, 5, &text, &length), SMLDS_PIM_OK);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(length, 0u);

  // Another type does nothing.
  EXPECT_EQ(smldsDBAddItem(ws, 5, &added), 0);
  EXPECT_EQ(smldsDBGetItem(ws, 5, 0, 1, 1, &text, &length), 0);
  EXPECT_EQ(text, nullptr);
}

TEST_F(Bridge, MemoReadWithoutATextFails) {
  int32_t id = provider.withPhone(
      [](phonedata::Phone &p) { return p.memos.add("BEGIN:VNOTE\r\nBODY:x\r\nEND:VNOTE\r\n"); });
  SmldsGlobalWorkSpace *ws = workspace({0, 0, 0, 1});
  ws->serverType = 3;
  // Both outputs start with junk values, so that the checks below prove the failed read cleared
  // them.
  char *text = reinterpret_cast<char *>(1);
  uint32_t length = 9;
  EXPECT_NE(smldsDBGetItem(ws, 4, 0, static_cast<uint32_t>(id), 1, &text, &length), SMLDS_PIM_OK);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(length, 0u);
}

TEST_F(Bridge, SessionDatabaseRecordsFromTheProfile) {
  SmldsSyncInfo *info = profile({1, 0, 1, 1}, 3);
  tncStrCpy(info->db[0].remoteUri, "Contacts");
  tncStrCpy(info->db[0].anchor, "20240101T000000Z");
  // An unknown type does not drop the database from the list; its record is made with sync type 0,
  // as the second expected row shows.
  info->db[2].syncType = 9;  // not a sync type the phone starts
  // Nonzero values put in beforehand show that making the records resets the counters of the last
  // session.
  tncPutLe32(info->db[0].acceptedAdds, 7);
  tncPutLe32(info->db[0].sentChanges, 7);
  SmldsGlobalWorkSpace *ws = smldsGlobalCreateWorkSpace(info);
  provider.withPhone([](phonedata::Phone &p) {
    p.memos.add("BEGIN:VNOTE\r\nBODY:a\r\nEND:VNOTE\r\n");
    return 0;
  });
  smldsDBMakeSyncDBInfo(ws->dbList);
  ASSERT_EQ(tncListGetCount(ws->dbList), 3);
  struct {
    uint8_t type;
    const char *local, *mime;
    uint8_t syncType;
  } expected[] = {{1, "./Phonebook", "text/x-vcard", 3},
                  {3, "./Task", "text/x-vcalendar", 0},
                  {4, "./Note", "text/plain", 3}};
  // Records follow the profile's order and skip the disabled calendar, so the types are 1, 3 and
  // 4. The count asserted above keeps this walk within the list.
  TncListNode *n = ws->dbList->head;
  for (const auto &e : expected) {
    SmldsSyncDbInfo *db = static_cast<SmldsSyncDbInfo *>(n->element);
    n = n->next;
    EXPECT_EQ(db->dbType, e.type);
    EXPECT_STREQ(db->localUri, e.local);
    EXPECT_STREQ(db->mimeType, e.mime);
    EXPECT_STREQ(db->mimeType2, e.mime);
    EXPECT_EQ(db->syncType, e.syncType);
    EXPECT_EQ(db->mapTableSize, 10);
    EXPECT_EQ(db->freeMem, 0xFFFF);
  }
  SmldsSyncDbInfo *contacts = static_cast<SmldsSyncDbInfo *>(ws->dbList->head->element);
  EXPECT_STREQ(contacts->remoteUri, "Contacts");
  EXPECT_STREQ(contacts->lastAnchor, "20240101T000000Z");
  EXPECT_EQ(tncGetLe32(info->db[0].acceptedAdds), 0u);
  EXPECT_EQ(tncGetLe32(info->db[0].sentChanges), 0u);
  SmldsSyncDbInfo *memo = static_cast<SmldsSyncDbInfo *>(ws->dbList->head->next->next->element);
  // For memos the free ids are the store's maximum less the notes it holds, here one.
  EXPECT_EQ(memo->freeId, static_cast<uint16_t>(smldsPimAdapterGetMaxNoteSize() - 1));
}

TEST_F(Bridge, CalendarCategoryDecidesReplaceOrDeleteAndAdd) {
  SmldsGlobalWorkSpace *ws = workspace({0, 1, 0, 0});
  const std::string personal = event("PERSONAL");
  const std::string business = event("BUSINESS");
  int32_t id = provider.withPhone([&](phonedata::Phone &p) { return p.events.add(business); });

  // A server-added event (addition type 0): deleted and added again.
  SmldsSyncItemInfo server = item(personal, static_cast<uint32_t>(id), 0);
  provider.clearRequests();
  // The result tells the caller what is left to do: 2 means the event was already deleted and
  // added again, 1 that the usual replace is still to come, and 3 that the exchange failed.
  EXPECT_EQ(smldsDBIsDifferentCalendarCategory(ws, 2, &server), 2);
  EXPECT_EQ(codes(requests()), (std::vector<std::string>{"045", "043"}));
  // The new event has a new id, which is written back to the item; the next case uses it to find
  // the event.
  EXPECT_NE(server.pimDbLuid, static_cast<uint32_t>(id));
  EXPECT_EQ(provider.snapshot().events.items.count(id), 0u);

  // Addition type 2 with PERSONAL: replaced as usual, nothing sent yet.
  SmldsSyncItemInfo own = item(personal, server.pimDbLuid, 2);
  provider.clearRequests();
  EXPECT_EQ(smldsDBIsDifferentCalendarCategory(ws, 2, &own), 1);
  EXPECT_TRUE(requests().empty());

  // The item is gone from the store: the delete fails.
  SmldsSyncItemInfo gone = item(business, 999, 0);
  EXPECT_EQ(smldsDBIsDifferentCalendarCategory(ws, 2, &gone), 3);
}

}  // namespace
