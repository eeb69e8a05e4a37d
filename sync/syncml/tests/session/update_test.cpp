// Change tracking: the nine update types on an entry, new local LUIDs and
// calendar masks, the session lists' echo cancellation, the session
// preparations, and the map files with their growth.
#include <string.h>
#include <sys/stat.h>

#include "session_fixture.h"
#include "smlds_file.h"
#include "tnc_byteorder.h"
#include "tnc_mem.h"

namespace {

using Update = SessionTest;

// Both vectors need six elements, one for each profile. A flag of 1 is a pending Add, 2 a pending
// Replace and 0 nothing pending; a deleted LUID other than 0 is a pending Delete.
SmldsMapEntry make(uint32_t local, uint32_t pim, std::vector<uint8_t> flags,
                   std::vector<uint32_t> deleted = {0, 0, 0, 0, 0, 0}, uint32_t parent = 0) {
  SmldsMapEntry e = {};
  e.localLuid = local;
  e.pimDbLuid = pim;
  for (uint32_t p = 0; p < 6; ++p) {
    e.updateFlag[p] = flags[p];
    e.deletedLuid[p] = deleted[p];
  }
  e.parent = parent;
  return e;
}

// Compares the encoded 48 bytes and not the structs, so padding in memory cannot make equal
// entries differ.
bool same(const SmldsMapEntry &a, const SmldsMapEntry &b) {
  uint8_t x[48], y[48];
  smldsUpdateEncodeMapEntry(&a, x);
  smldsUpdateEncodeMapEntry(&b, y);
  return memcmp(x, y, 48) == 0;
}

std::string show(const SmldsMapEntry &e) {
  std::string s = std::to_string(e.localLuid) + "/" + std::to_string(e.pimDbLuid) + " flags";
  for (uint8_t f : e.updateFlag) s += " " + std::to_string(f);
  s += " deleted";
  for (uint32_t d : e.deletedLuid) s += " " + std::to_string(d);
  return s + " parent " + std::to_string(e.parent);
}

// An entry that is zero throughout: no item, and no Delete still owed to any profile.
const SmldsMapEntry kFree = {};

// The entry before, the update type applied to it and the entry expected afterwards.
struct UpdateRow {
  const char *what;
  SmldsMapEntry before;
  uint8_t type;
  SmldsMapEntry after;
};

TEST_F(Update, UpdateTypesOnAnEntry) {
  workspace();  // profile 5 is "this profile" of types 4-9
  // The flags mix all three states, so one entry shows how each of them reacts. Profile 2 has a
  // pending Add and therefore has never received the item.
  const SmldsMapEntry used = make(9, 33, {0, 2, 1, 0, 2, 0}, {0, 0, 0, 0, 0, 0}, 4);
  // Types 1 to 3 are changes on the phone and affect every profile, 4 to 6 are the server's
  // acceptance and clear only profile 5's slot, and 7 to 9 are the agent's own changes, pending
  // for all profiles but 5. A Replace leaves a pending Add at 1, since that server needs the whole
  // item anyway, and a Delete owes profile 2 nothing. A Replace flag survives an accepted Add,
  // because the item has changed again since.
  const UpdateRow rows[] = {
      {"phone add on a free entry", kFree, 1,
       make(9, 33, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, 4)},
      {"phone add on a used entry", used, 1, used},
      {"phone replace", used, 2, make(9, 33, {2, 2, 1, 2, 2, 2}, {0, 0, 0, 0, 0, 0}, 4)},
      {"phone replace on a free entry", kFree, 2, kFree},
      {"phone delete", used, 3, make(0, 0, {0, 0, 0, 0, 0, 0}, {9, 9, 0, 9, 9, 9}, 0)},
      {"phone delete on a free entry", kFree, 3, kFree},
      {"server took the Delete", make(0, 0, {0, 0, 0, 0, 0, 0}, {9, 9, 9, 9, 9, 9}), 4,
       make(0, 0, {0, 0, 0, 0, 0, 0}, {9, 9, 9, 9, 9, 0})},
      {"server took the Add", make(9, 33, {1, 1, 1, 1, 1, 1}), 5, make(9, 33, {1, 1, 1, 1, 1, 0})},
      {"server took an Add that was a Replace", make(9, 33, {2, 2, 2, 2, 2, 2}), 5,
       make(9, 33, {2, 2, 2, 2, 2, 2})},
      {"server took the Replace", make(9, 33, {2, 2, 2, 2, 2, 2}), 6,
       make(9, 33, {2, 2, 2, 2, 2, 0})},
      {"agent add", kFree, 7, make(9, 33, {1, 1, 1, 1, 1, 0}, {0, 0, 0, 0, 0, 0}, 4)},
      {"agent add on a used entry", used, 7, used},
      {"agent replace", used, 8, make(9, 33, {2, 2, 1, 2, 2, 0}, {0, 0, 0, 0, 0, 0}, 4)},
      {"agent delete", used, 9, make(0, 0, {0, 0, 0, 0, 0, 0}, {9, 9, 0, 9, 9, 0}, 0)},
  };
  for (const UpdateRow &r : rows) {
    SCOPED_TRACE(r.what);
    put(1, 3, r.before);
    // The arguments are the same for every row: parent 4, local LUID 9, store identifier 33 and
    // index 3. Rows that expect other values show that the call ignored them.
    smldsUpdateSaveMapInfo(1, 4, 9, 33, 3, r.type);
    SmldsMapEntry got = entry(1, 3);
    EXPECT_TRUE(same(got, r.after)) << show(got);
  }
  // Types 4-9 need the session's profile.
  smldsGlobalDeleteWorkSpace();
  put(1, 3, make(9, 33, {1, 1, 1, 1, 1, 1}));
  root.clearLog();
  // Without a workspace there is no slot to clear, so the entry stays as it was and the error is
  // logged.
  smldsUpdateSaveMapInfo(1, 0, 0, 0, 3, 5);
  EXPECT_TRUE(same(entry(1, 3), make(9, 33, {1, 1, 1, 1, 1, 1})));
  EXPECT_NE(root.log().find("ERROR : ptWorkSpace is NULL"), std::string::npos);
}

TEST_F(Update, LocalLuidsAndCalendarMasks) {
  // The top four bits are reserved for the calendar masks. The successor of 0x0FFFFFFF would reach
  // into them, so numbering starts again at 1; a stored value that is already above that limit is
  // treated alike.
  setLastLuid(1, 0x0FFFFFFF);
  EXPECT_EQ(smldsUpdateNewLocalLuid(1), 1u);
  EXPECT_EQ(lastLuid(1), 1u);
  setLastLuid(2, 41);
  EXPECT_EQ(smldsUpdateNewLocalLuid(2), 42u);
  EXPECT_EQ(lastLuid(2), 42u);
  setLastLuid(3, 0xFFFFFFF0);
  EXPECT_EQ(smldsUpdateNewLocalLuid(3), 1u);

  // Only the calendar, type 2, uses the masks. A pattern that is neither 0xF nor 0x1 in the top
  // bits counts as type 0, and so does any LUID of another database.
  EXPECT_EQ(smldsUpdateGetAdditionType(2, 0xF0000000u), 2);
  EXPECT_EQ(smldsUpdateGetAdditionType(2, 0x10000000u), 1);
  EXPECT_EQ(smldsUpdateGetAdditionType(2, 0x20000000u), 0);
  EXPECT_EQ(smldsUpdateGetAdditionType(1, 0xF0000000u), 0);
  EXPECT_EQ(smldsUpdateGetAdditionMask(2, 2), 0xF0000000u);
  EXPECT_EQ(smldsUpdateGetAdditionMask(2, 1), 0x10000000u);
  EXPECT_EQ(smldsUpdateGetAdditionMask(1, 2), 0u);

  // A phone add of a type-2 calendar item with new LUID 7.
  setLastLuid(2, 6);
  smldsUpdateNotifyPimAddItem(2, 55, 2);
  int32_t index = smldsUpdateFindMapIndexByPimDBLuid(2, 55, 2);
  ASSERT_GE(index, 0);
  EXPECT_EQ(entry(2, index).localLuid, 0xF0000007u);
  // The addition type is part of the search, so the same store identifier under type 0 is a
  // different item.
  EXPECT_EQ(smldsUpdateFindMapIndexByPimDBLuid(2, 55, 0), -1);
  EXPECT_EQ(smldsUpdateFindMapIndexByLocalLuid(2, 0xF0000007u), index);
  // Free entries hold LUID 0, and the search must not return one of them as a match.
  EXPECT_EQ(smldsUpdateFindMapIndexByLocalLuid(2, 0), -1);
}

TEST_F(Update, PhoneNotificationsOutsideASession) {
  smldsUpdateNotifyPimAddItem(1, 70, 0);
  int32_t i = smldsUpdateFindMapIndexByPimDBLuid(1, 70, 0);
  ASSERT_GE(i, 0);
  uint32_t local = entry(1, i).localLuid;
  // A replace keeps a pending Add.
  smldsUpdateNotifyPimReplaceItem(1, 70, 0);
  EXPECT_TRUE(same(entry(1, i), make(local, 70, {1, 1, 1, 1, 1, 1})));
  // Profiles 0 and 3 knew it: only they get a Delete.
  SmldsMapEntry e = make(local, 70, {0, 1, 1, 2, 1, 1});
  put(1, i, e);
  smldsUpdateNotifyPimDeleteItem(1, 70, 0);
  EXPECT_TRUE(same(entry(1, i), make(0, 0, {0, 0, 0, 0, 0, 0}, {local, 0, 0, local, 0, 0})));
  // An unknown item is logged and ignored.
  root.clearLog();
  smldsUpdateNotifyPimReplaceItem(1, 99, 0);
  // The identifier is logged in hexadecimal: 99 is 63.
  EXPECT_NE(root.log().find("ERROR : not found item. nDBType = 1, nPimDBLuid= 63"),
            std::string::npos);
}

TEST_F(Update, EchoCancellationBothOrders) {
  SmldsGlobalWorkSpace *ws = workspace();
  // While this mode is set, notifications from the phone go to a list and not to the map. The
  // agent's own changes cause such notifications too, and each has to cancel against the agent's
  // record of the change or it would be sent back to the server.
  smldsGlobalSetSyncMode(3);
  // The agent's add, then the phone's notification of it.
  smldsUpdateSaveUpdateList(0, 1, 12, 0);
  smldsUpdateNotifyPimAddItem(1, 12, 0);
  EXPECT_EQ(tncListGetCount(ws->notifyList), 0);
  EXPECT_EQ(tncListGetCount(ws->updateReceiveList), 0);
  // The notification first.
  smldsUpdateNotifyPimAddItem(1, 12, 0);
  smldsUpdateSaveUpdateList(0, 1, 12, 0);
  EXPECT_EQ(tncListGetCount(ws->notifyList), 0);
  EXPECT_EQ(tncListGetCount(ws->updateReceiveList), 0);
  // Entries that differ in one field stay.
  smldsUpdateNotifyPimDeleteItem(1, 12, 0);
  // Both are deletes, but of items 12 and 13, so neither cancels the other and each list keeps
  // one.
  smldsUpdateSaveUpdateList(2, 1, 13, 0);
  EXPECT_EQ(tncListGetCount(ws->notifyList), 1);
  EXPECT_EQ(tncListGetCount(ws->updateReceiveList), 1);
  // At the end of the session the notifications reach the map.
  smldsUpdateNotifyPimAddItem(1, 14, 0);
  // The mode is left first, so that the saved notifications are applied to the map and not
  // collected again.
  smldsGlobalSetSyncMode(0);
  smldsUpdateSaveNotifyMapTable();
  EXPECT_EQ(tncListGetCount(ws->notifyList), 0);
  EXPECT_GE(smldsUpdateFindMapIndexByPimDBLuid(1, 14, 0), 0);
}

TEST_F(Update, SessionPreparations) {
  SmldsGlobalWorkSpace *ws = workspace();
  put(1, 0, make(5, 50, {1, 1, 1, 1, 1, 0}));                     // agent-added in profile 5
  put(1, 1, make(6, 60, {0, 0, 0, 0, 0, 2}));                     // replaced on the phone
  put(1, 2, make(0, 0, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 8}));  // deleted
  put(1, 3, make(9, 90, {0, 0, 0, 0, 0, 1}));                     // added on the phone
  SmldsSyncDbInfo db = {};
  db.dbType = 1;
  db.syncType = 2;
  // Sync type 2 only counts what is pending in profile 5's slot: the Add at index 3, the Replace
  // at index 1 and the Delete at index 2. Index 0 has nothing pending there and is not counted.
  smldsUpdateSyncInit(&db, 5);
  EXPECT_EQ(db.addCount, 1);
  EXPECT_EQ(db.replaceCount, 1);
  EXPECT_EQ(db.deleteCount, 1);

  SmldsSyncDbInfo slow = {};
  slow.dbType = 1;
  slow.syncType = 3;
  // A slow sync offers everything again: the three used entries become Adds for this profile and
  // the owed Delete is dropped.
  smldsUpdateSyncInit(&slow, 5);
  EXPECT_EQ(slow.addCount, 3);
  EXPECT_EQ(entry(1, 2).deletedLuid[5], 0u);
  for (int32_t i : {0, 1, 3}) EXPECT_EQ(entry(1, i).updateFlag[5], 1) << i;
  // The other profiles' slots are not touched by this profile's slow sync.
  EXPECT_EQ(entry(1, 1).updateFlag[0], 0);

  SmldsSyncDbInfo other = {};
  other.dbType = 1;
  other.syncType = 9;
  root.clearLog();
  smldsUpdateSyncInit(&other, 5);
  EXPECT_NE(root.log().find("ERROR : sync type undefine"), std::string::npos);
  (void)ws;
}

TEST_F(Update, RefreshFromTheServerDeletesEveryMappedItem) {
  int32_t mapped = 0, unmapped = 0;
  provider.withPhone([&](phonedata::Phone &p) {
    mapped = p.contacts.add("BEGIN:VCARD\r\nN:A\r\nEND:VCARD\r\n");
    unmapped = p.contacts.add("BEGIN:VCARD\r\nN:B\r\nEND:VCARD\r\n");
    return 0;
  });
  workspace();
  // Only the first contact gets a map entry; the second stands for an item that the map does not
  // know.
  put(1, 4, make(21, static_cast<uint32_t>(mapped), {0, 0, 0, 0, 0, 0}));
  SmldsSyncDbInfo db = {};
  db.dbType = 1;
  db.syncType = 7;
  // Here the preparation itself changes the store. Mapped items are deleted from it, and the freed
  // entry then owes a Delete to every profile but 5, whose server asked for the refresh.
  smldsUpdateSyncInit(&db, 5);
  phonedata::Phone phone = provider.snapshot();
  EXPECT_EQ(phone.contacts.items.count(mapped), 0u);
  EXPECT_EQ(phone.contacts.items.count(unmapped), 1u);
  EXPECT_TRUE(same(entry(1, 4), make(0, 0, {0, 0, 0, 0, 0, 0}, {21, 21, 21, 21, 21, 0})));
}

TEST_F(Update, MapFilesHoldFixedLittleEndianEntries) {
  SmldsMapEntry e =
      make(0xF0000007u, 0x01020304u, {1, 2, 0, 1, 2, 0}, {0, 0x11223344u, 0, 0, 0, 5}, 0xA0B0C0D0u);
  // Writing index 2 of an empty table makes a file of three entries, 3 * 48 bytes, in which the
  // first two are filled with zeros.
  put(2, 2, e);
  std::vector<uint8_t> bytes = readFile(mapFile(2));
  ASSERT_EQ(bytes.size(), 3u * 48);
  const uint8_t *p = bytes.data() + 96;
  EXPECT_EQ(tncGetLe32(p), 0xF0000007u);
  EXPECT_EQ(tncGetLe32(p + 4), 0x01020304u);
  // The six deleted LUIDs start at offset 8 with four bytes each, so profile 1's is at 8 + 4 = 12
  // and profile 5's at 8 + 20 = 28. The flags follow at 32 with two bytes of padding before the
  // parent at 40.
  EXPECT_EQ(tncGetLe32(p + 12), 0x11223344u);
  EXPECT_EQ(tncGetLe32(p + 28), 5u);
  EXPECT_EQ(std::vector<uint8_t>(p + 32, p + 40), (std::vector<uint8_t>{1, 2, 0, 1, 2, 0, 0, 0}));
  EXPECT_EQ(tncGetLe32(p + 40), 0xA0B0C0D0u);
  EXPECT_EQ(tncGetLe32(p + 44), 0u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 96), std::vector<uint8_t>(96, 0));
  EXPECT_EQ(fileMode(mapFile(2)), 0600u);
  // Another process reads what this one wrote; past the end reads free.
  smldsUpdateForgetMapTables();
  EXPECT_TRUE(same(entry(2, 2), e));
  EXPECT_TRUE(same(entry(2, 9), kFree));
  SmldsMapEntry out;
  // Index 9 is inside the table although the file ends before it, so it reads as free; index 10 is
  // outside the table and fails, as do a negative index and an unknown type.
  EXPECT_NE(smldsUpdateGetMapEntry(2, &out, 10), 0);
  EXPECT_NE(smldsUpdatePutMapEntry(2, &e, -1), 0);
  EXPECT_NE(smldsUpdateGetMapEntry(5, &out, 0), 0);
  // A recreated MAP_TABLE_CURRENT_SIZE takes the old tables with it.
  smldsFileReset();
  EXPECT_FALSE(fileExists(mapFile(2)));
  EXPECT_TRUE(same(entry(2, 2), kFree));
}

// An add takes the lowest free entry whatever was freed or filled since.
TEST_F(Update, AddsTakeTheLowestFreeEntry) {
  SmldsMapEntry used = make(100, 200, {0, 0, 0, 0, 0, 0});
  // Entries 0 to 8 are filled except 6, which leaves 6 as the lowest free one and 9 as the next.
  for (int32_t i = 0; i < 9; ++i)
    if (i != 6) put(1, i, used);
  struct {
    int32_t fill, free;  // -1: none
    // Filling 6 moves the answer to 9, freeing 2 brings it back to 2, filling 2 while freeing 7
    // gives 7, and filling 7 gives 9 again. A search that only moved forward would miss the
    // entries freed behind it.
    int32_t found;
  } steps[] = {{-1, -1, 6}, {6, -1, 9}, {-1, 2, 2}, {2, 7, 7}, {7, -1, 9}};
  for (const auto &step : steps) {
    if (step.fill >= 0) put(1, step.fill, used);
    if (step.free >= 0) put(1, step.free, kFree);
    EXPECT_EQ(smldsUpdateFindEmptyMapTableIndex(1), step.found) << step.fill << " " << step.free;
  }
  // Read again from the file, the table starts its search from the first entry.
  put(1, 9, used);
  put(1, 1, kFree);
  smldsUpdateForgetMapTables();
  EXPECT_EQ(smldsUpdateFindEmptyMapTableIndex(1), 1);
}

TEST_F(Update, FullTableGrowsUpToTheCap) {
  SmldsGlobalWorkSpace *ws = workspace();
  SmldsSyncDbInfo *db = static_cast<SmldsSyncDbInfo *>(tncMemAlloc(sizeof(SmldsSyncDbInfo)));
  // The database record goes into the workspace's list so that growth can be seen to update its
  // mapTableSize along with the stored size.
  db->dbType = 1;
  db->mapTableSize = 10;
  tncListAppend(ws->dbList, db);
  for (int32_t i = 0; i < 10; ++i) put(1, i, make(100 + i, 200 + i, {0, 0, 0, 0, 0, 0}));
  // All ten entries are used, so the search enlarges the table to 20 and returns the first new
  // index.
  EXPECT_EQ(smldsUpdateFindEmptyMapTableIndex(1), 10);
  EXPECT_EQ(storedSize(1), 20u);
  EXPECT_EQ(db->mapTableSize, 20);
  SmldsMapTableRange range;
  smldsUpdateGetMapTableRange(&range, 1);
  EXPECT_EQ(range.size, 20);
  EXPECT_EQ(range.last, 19);
  for (int32_t i = 10; i < 20; ++i) put(1, i, make(100 + i, 200 + i, {0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(smldsUpdateFindEmptyMapTableIndex(1), 20);
  EXPECT_EQ(storedSize(1), 40u);  // twice the size once that is more than ten more
  // The grown table survives a restart.
  smldsUpdateForgetMapTables();
  EXPECT_EQ(entry(1, 19).localLuid, 119u);
  EXPECT_EQ(smldsUpdateFindMapIndexByLocalLuid(1, 119), 19);

  env.set("HANDSET_SYNC_MAP_TABLE_MAX", "5");
  smldsUpdateForgetMapTables();
  SmldsMapTableRange capped;
  smldsUpdateGetMapTableRange(&capped, 2);
  EXPECT_EQ(capped.size, 5);
  for (int32_t i = 0; i < 5; ++i) put(2, i, make(100 + i, 200 + i, {0, 0, 0, 0, 0, 0}));
  root.clearLog();
  // At the cap the table cannot grow, so the search returns -1 and logs it. The stored size stays
  // at 10: the cap limits the range in use and does not rewrite the file.
  EXPECT_EQ(smldsUpdateFindEmptyMapTableIndex(2), -1);
  EXPECT_NE(root.log().find("ERROR : DB(2) is Full Data"), std::string::npos);
  EXPECT_EQ(storedSize(2), 10u);

  SmldsMapTableRange none;
  // A type without a table gives an empty range, so a loop over it does nothing.
  smldsUpdateGetMapTableRange(&none, 7);
  EXPECT_EQ(none.size, 0);
}

}  // namespace
