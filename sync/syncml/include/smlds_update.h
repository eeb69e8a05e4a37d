// Change tracking: per database type a map table pairing the phone store's
// item identifier (PIM DB LUID) with the one the servers see (local LUID),
// with per-profile flags of what each profile's next session sends, and the
// two session lists that keep the phone's notifications and the agent's own
// writes apart.
#pragma once

#include <stdint.h>

#include "smlds_global.h"

constexpr uint32_t SMLDS_PROFILE_COUNT = 6;
constexpr uint32_t SMLDS_LOCAL_LUID_MAX = 0x0FFFFFFF;
// A map entry as stored: 48 little-endian bytes at 48 x index.
constexpr uint32_t SMLDS_MAP_ENTRY_SIZE = 48;

struct SmldsMapEntry {
  uint32_t localLuid;  // 0: free
  uint32_t pimDbLuid;
  uint32_t deletedLuid[SMLDS_PROFILE_COUNT];
  uint8_t updateFlag[SMLDS_PROFILE_COUNT];  // 0 nothing, 1 Add, 2 Replace
  uint32_t parent;
};

struct SmldsMapTableRange {
  int32_t first;
  int32_t last;
  int32_t size;
};

// Notify types of the session lists.
constexpr uint8_t SMLDS_NOTIFY_ADD = 0;
constexpr uint8_t SMLDS_NOTIFY_REPLACE = 1;
constexpr uint8_t SMLDS_NOTIFY_DELETE = 2;
constexpr uint8_t SMLDS_NOTIFY_DELETE_ALL = 3;

struct SmldsUpdateListEntry {
  uint8_t notifyType;
  uint8_t dbType;
  uint32_t pimDbLuid;
  uint32_t additionType;
};

// Update types of smldsUpdateSaveMapInfo.
enum : uint8_t {
  SMLDS_UPDATE_PHONE_ADD = 1,
  SMLDS_UPDATE_PHONE_REPLACE = 2,
  SMLDS_UPDATE_PHONE_DELETE = 3,
  SMLDS_UPDATE_SERVER_ACCEPTED_DELETE = 4,
  SMLDS_UPDATE_SERVER_ACCEPTED_ADD = 5,
  SMLDS_UPDATE_SERVER_ACCEPTED_REPLACE = 6,
  SMLDS_UPDATE_AGENT_ADD = 7,
  SMLDS_UPDATE_AGENT_REPLACE = 8,
  SMLDS_UPDATE_AGENT_DELETE = 9,
};

// Map table storage. Results: 0, or a file code.
TncErrorCode smldsUpdateGetMapEntry(uint8_t dbType, SmldsMapEntry *entry, int32_t index);
TncErrorCode smldsUpdatePutMapEntry(uint8_t dbType, const SmldsMapEntry *entry, int32_t index);
void smldsUpdateGetMapTableRange(SmldsMapTableRange *range, uint8_t dbType);
// The lowest free entry of the table as it stands, -1 when none is free.
int32_t smldsUpdateFirstFreeMapEntry(uint8_t dbType);
// The largest table (setting SYNC_MAP_TABLE_MAX, default 65535).
uint32_t smldsUpdateMapTableMax();
// Grows the table of a type (max(size + 10, 2 x size), at most the cap);
// the new size, or 0 at the cap.
uint32_t smldsUpdateGrowMapTable(uint8_t dbType);
// Drops the process's copies of the tables (another root, a reset store).
void smldsUpdateForgetMapTables();
// The type's last local LUID in MAP_TABLE_CURRENT_SIZE, read once with its
// table, and its write-through.
uint32_t smldsUpdateStoredLastLocalLuid(uint8_t dbType);
void smldsUpdateStoreLastLocalLuid(uint8_t dbType, uint32_t luid);
void smldsUpdateEncodeMapEntry(const SmldsMapEntry *entry, uint8_t out[SMLDS_MAP_ENTRY_SIZE]);
void smldsUpdateDecodeMapEntry(const uint8_t in[SMLDS_MAP_ENTRY_SIZE], SmldsMapEntry *entry);

uint32_t smldsUpdateNewLocalLuid(uint8_t dbType);
uint8_t smldsUpdateGetAdditionType(uint8_t dbType, uint32_t topBits);
uint32_t smldsUpdateGetAdditionMask(uint8_t dbType, uint32_t additionType);
void smldsUpdateSaveMapInfo(uint8_t dbType, uint32_t parent, uint32_t localLuid, uint32_t pimDbLuid,
                            int32_t index, uint8_t updateType);
void smldsUpdateClearDeleteEntry(uint8_t dbType, int32_t index);
void smldsUpdateClearAddFlag(uint8_t dbType, int32_t index);
void smldsUpdateClearReplaceFlag(uint8_t dbType, int32_t index);
int32_t smldsUpdateFindEmptyMapTableIndex(uint8_t dbType);
int32_t smldsUpdateFindMapIndexByPimDBLuid(uint8_t dbType, uint32_t pimDbLuid,
                                           uint32_t additionType);
int32_t smldsUpdateFindMapIndexByLocalLuid(uint8_t dbType, uint32_t localLuid);
// The mapped entry of a local LUID takes a new PIM DB LUID (the store gave the
// item a new identifier), with the effect of update type 8.
void smldsUpdateRemapPimDbLuid(uint8_t dbType, int32_t index, uint32_t pimDbLuid);

void smldsUpdateSyncInit(SmldsSyncDbInfo *dbInfo, uint8_t profile);
void smldsUpdateGetUpdateCount(SmldsSyncDbInfo *dbInfo, uint8_t profile);
void smldsUpdateClearUpdateAndGetAddCount(SmldsSyncDbInfo *dbInfo, uint8_t profile);
void smldsUpdateClearMapAndUpdate(SmldsSyncDbInfo *dbInfo, uint8_t profile);

int smldsUpdateSaveUpdateList(uint8_t notifyType, uint8_t dbType, uint32_t pimDbLuid,
                              uint32_t additionType);
int smldsUpdateSaveNotifyList(uint8_t notifyType, uint8_t dbType, uint32_t pimDbLuid,
                              uint32_t additionType);
void smldsUpdateNotifyPimAddItem(uint8_t dbType, uint32_t pimDbLuid, uint32_t additionType);
void smldsUpdateNotifyPimReplaceItem(uint8_t dbType, uint32_t pimDbLuid, uint32_t additionType);
void smldsUpdateNotifyPimDeleteItem(uint8_t dbType, uint32_t pimDbLuid, uint32_t additionType);
void smldsUpdateNotifyPimDeleteAllItem(uint8_t dbType, uint32_t additionType);
void smldsUpdateSaveNotifyMapTable();
void smldsUpdateCheckModifyMapTable(SmldsSyncDbInfo *dbInfo);
