/*
 * Puts the session code's global state into a known condition around each test and gives tests
 * short ways to profiles, map entries and the size file. A profile built here is passed to the new
 * workspace, whose index is then set to match. Map entries go through the table functions, whereas
 * the size file is read and written directly, so tables already in memory must be forgotten after
 * such a write.
 */
#include "session_fixture.h"

#include "smlds_file.h"
#include "tnc_byteorder.h"
#include "tnc_mem.h"

SessionTest::SessionTest() {
  smldsFileStartUp();
  smldsUpdateForgetMapTables();
  smldsGlobalSetSyncMode(0);
}

SessionTest::~SessionTest() {
  smldsGlobalDeleteWorkSpace();
  smldsGlobalClearStaticVar();
  smldsUpdateForgetMapTables();
}

SmldsSyncInfo *SessionTest::profile(std::vector<int> enabled, uint8_t syncType) {
  SmldsSyncInfo *info = static_cast<SmldsSyncInfo *>(tncMemAlloc(sizeof(SmldsSyncInfo)));
  smldsProfileMakeDefault(5, info);
  for (uint32_t i = 0; i < SMLDS_SYNC_DB_COUNT; ++i) {
    // Databases beyond the end of the vector are disabled.
    tncPutLe32(info->db[i].enabled, i < enabled.size() ? static_cast<uint32_t>(enabled[i]) : 0);
    info->db[i].syncType = syncType;
  }
  return info;
}

SmldsGlobalWorkSpace *SessionTest::workspace(std::vector<int> enabled, uint8_t syncType) {
  SmldsGlobalWorkSpace *ws = smldsGlobalCreateWorkSpace(profile(enabled, syncType));
  if (ws) ws->profileIndex = 5;
  return ws;
}

SmldsMapEntry SessionTest::entry(uint8_t type, int32_t index) {
  SmldsMapEntry e;
  EXPECT_EQ(smldsUpdateGetMapEntry(type, &e, index), 0);
  return e;
}

void SessionTest::put(uint8_t type, int32_t index, const SmldsMapEntry &e) {
  EXPECT_EQ(smldsUpdatePutMapEntry(type, &e, index), 0);
}

uint32_t SessionTest::storedSize(uint8_t type) {
  SmldsMapTableCurrentSize sizes;
  smldsFileRead(SMLDS_FILE_MAP_TABLE_CURRENT_SIZE, 0, sizeof sizes, &sizes);
  return tncGetLe32(sizes.db[type - 1].size);
}

void SessionTest::setLastLuid(uint8_t type, uint32_t luid) {
  uint8_t word[4];
  tncPutLe32(word, luid);
  // Each database has eight bytes, the size word and then the last LUID, so type 2 is written at 1
  // * 8 + 4 = 12.
  smldsFileWrite(SMLDS_FILE_MAP_TABLE_CURRENT_SIZE, (type - 1) * 8 + 4, 4, word);
  smldsUpdateForgetMapTables();  // read again, as a process started on this store
}

uint32_t SessionTest::lastLuid(uint8_t type) {
  uint8_t word[4] = {};
  smldsFileRead(SMLDS_FILE_MAP_TABLE_CURRENT_SIZE, (type - 1) * 8 + 4, 4, word);
  return tncGetLe32(word);
}

std::string SessionTest::mapFile(uint8_t type) const {
  return root.path("/data/Syncml/SyncMLmap" + std::to_string(type) + ".dat");
}
