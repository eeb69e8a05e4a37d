// Layout of the sync-info store's records. Every field is bytes, so the
// records have no padding and can be read from and written to the store
// files as they stand; integers are little-endian (tnc_byteorder.h).
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr uint32_t SMLDS_SYNC_INFO_SIZE = 1748;
constexpr uint32_t SMLDS_PROFILE_INFO_SIZE = 295;
constexpr uint32_t SMLDS_MAP_TABLE_CURRENT_SIZE_SIZE = 32;
constexpr uint32_t SMLDS_OTHER_INFO_SIZE = 4;
constexpr uint32_t SMLDS_SYNC_DB_COUNT = 4;  // contacts, calendar, tasks, memo

// Store file numbers.
constexpr uint16_t SMLDS_FILE_SCRATCH = 0;
constexpr uint16_t SMLDS_FILE_PROFILE_INFO = 1;
constexpr uint16_t SMLDS_FILE_SYNC_INFO_FIRST = 2;  // profile 0; profile p is file p + 2
constexpr uint16_t SMLDS_FILE_SYNC_INFO_LAST = 7;   // profile 5, the PC suite's
constexpr uint16_t SMLDS_FILE_MAP_TABLE_CURRENT_SIZE = 8;
constexpr uint16_t SMLDS_FILE_OTHER_INFO = 9;
constexpr uint8_t SMLDS_PC_SUITE_PROFILE = 5;

// Transport kinds (byte 55).
constexpr uint8_t SMLDS_TRANSPORT_OBEX = 1;
constexpr uint8_t SMLDS_TRANSPORT_HTTP = 2;

// Per-database block of a sync profile.
struct SmldsSyncDbBlock {
  uint8_t enabled[4];           // +0 u32: 1 when the database takes part
  uint8_t syncType;             // +4
  uint8_t lastResult;           // +5 result of the last session
  uint8_t reserved6[2];         // +6
  uint8_t addedCount[4];        // +8 u32: items the server added
  uint8_t replacedCount[4];     // +12 u32: items the server replaced
  uint8_t deletedCount[4];      // +16 u32: items the server deleted
  uint8_t serverChanges[4];     // +20 u32: NumberOfChanges the server announced
  uint8_t acceptedAdds[4];      // +24 u32: sent Adds the server accepted
  uint8_t acceptedReplaces[4];  // +28 u32: sent Replaces the server accepted
  uint8_t acceptedDeletes[4];   // +32 u32: sent Deletes the server accepted
  uint8_t sentChanges[4];       // +36 u32: NumberOfChanges announced to the server
  char remoteUri[101];          // +40
  char anchor[18];              // +141 last anchor, e.g. "00000000T000000Z"
  char lastSyncTime[26];        // +159 local time text of the last session's end
  char sessionStart[27];        // +185 local time text of the last session's start
};

// One sync profile (store files 2-7).
struct SmldsSyncInfo {
  uint8_t version;        // 0: 2 = SyncML 1.1, 3 = 1.2
  char userName[27];      // 1: OBEX user name, nibble-swapped
  char password[27];      // 28: OBEX password, nibble-swapped
  uint8_t transport;      // 55: SMLDS_TRANSPORT_*
  uint8_t authType;       // 56: 0 basic, 1 MD5, 2 MD5 with message digest
  uint8_t nonceLength;    // 57
  uint8_t nonce[64];      // 58
  char text[97];          // 122: "temp"; with the next four fields a 152-byte area
  char httpUserName[27];  // 219: HTTP user name, nibble-swapped
  char httpPassword[27];  // 246: HTTP password, nibble-swapped
  uint8_t reserved273;
  uint8_t serverPort[2];  // 274 u16
  char serverUrl[256];    // 276
  char serverHost[56];    // 532
  char serverPath[204];   // 588
  uint8_t serverType[4];  // 792 u32
  uint8_t modeWordA[4];   // 796 u32: with modeWordB gives the session's derived mode
  uint8_t modeWordB[4];   // 800 u32
  uint8_t reserved804[94];
  uint8_t lastSyncType;  // 898
  uint8_t reserved899;
  SmldsSyncDbBlock db[SMLDS_SYNC_DB_COUNT];  // 900, 1112, 1324, 1536
};

static_assert(sizeof(SmldsSyncDbBlock) == 212);
static_assert(offsetof(SmldsSyncDbBlock, syncType) == 4);
static_assert(offsetof(SmldsSyncDbBlock, lastResult) == 5);
static_assert(offsetof(SmldsSyncDbBlock, addedCount) == 8);
static_assert(offsetof(SmldsSyncDbBlock, replacedCount) == 12);
static_assert(offsetof(SmldsSyncDbBlock, deletedCount) == 16);
static_assert(offsetof(SmldsSyncDbBlock, serverChanges) == 20);
static_assert(offsetof(SmldsSyncDbBlock, acceptedAdds) == 24);
static_assert(offsetof(SmldsSyncDbBlock, acceptedReplaces) == 28);
static_assert(offsetof(SmldsSyncDbBlock, acceptedDeletes) == 32);
static_assert(offsetof(SmldsSyncDbBlock, sentChanges) == 36);
static_assert(offsetof(SmldsSyncDbBlock, remoteUri) == 40);
static_assert(offsetof(SmldsSyncDbBlock, anchor) == 141);
static_assert(offsetof(SmldsSyncDbBlock, lastSyncTime) == 159);
static_assert(offsetof(SmldsSyncDbBlock, sessionStart) == 185);

static_assert(sizeof(SmldsSyncInfo) == SMLDS_SYNC_INFO_SIZE);
static_assert(alignof(SmldsSyncInfo) == 1);
static_assert(offsetof(SmldsSyncInfo, userName) == 1);
static_assert(offsetof(SmldsSyncInfo, password) == 28);
static_assert(offsetof(SmldsSyncInfo, transport) == 55);
static_assert(offsetof(SmldsSyncInfo, authType) == 56);
static_assert(offsetof(SmldsSyncInfo, nonceLength) == 57);
static_assert(offsetof(SmldsSyncInfo, nonce) == 58);
static_assert(offsetof(SmldsSyncInfo, text) == 122);
static_assert(offsetof(SmldsSyncInfo, httpUserName) == 219);
static_assert(offsetof(SmldsSyncInfo, httpPassword) == 246);
static_assert(offsetof(SmldsSyncInfo, serverPort) == 274);
static_assert(offsetof(SmldsSyncInfo, serverUrl) == 276);
static_assert(offsetof(SmldsSyncInfo, serverHost) == 532);
static_assert(offsetof(SmldsSyncInfo, serverPath) == 588);
static_assert(offsetof(SmldsSyncInfo, serverType) == 792);
static_assert(offsetof(SmldsSyncInfo, modeWordA) == 796);
static_assert(offsetof(SmldsSyncInfo, modeWordB) == 800);
static_assert(offsetof(SmldsSyncInfo, lastSyncType) == 898);
static_assert(offsetof(SmldsSyncInfo, db) == 900);
static_assert(offsetof(SmldsSyncInfo, db) + 1 * sizeof(SmldsSyncDbBlock) == 1112);
static_assert(offsetof(SmldsSyncInfo, db) + 2 * sizeof(SmldsSyncDbBlock) == 1324);
static_assert(offsetof(SmldsSyncInfo, db) + 3 * sizeof(SmldsSyncDbBlock) == 1536);

// Store file 1.
struct SmldsProfileInfo {
  uint8_t reserved;
  char operatorName[49];  // 1-49
  uint8_t rest[245];
};
static_assert(sizeof(SmldsProfileInfo) == SMLDS_PROFILE_INFO_SIZE);
static_assert(offsetof(SmldsProfileInfo, operatorName) == 1);

// Store file 8: per database {u32 map table size; u32 last local identifier}.
struct SmldsMapTableCurrentSize {
  struct {
    uint8_t size[4];
    uint8_t lastLuid[4];
  } db[SMLDS_SYNC_DB_COUNT];
};
static_assert(sizeof(SmldsMapTableCurrentSize) == SMLDS_MAP_TABLE_CURRENT_SIZE_SIZE);
