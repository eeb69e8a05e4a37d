// The sync-info store: ten numbered store files holding the SyncML profiles
// and counters, a registry naming the current profile, and the defaults of
// every file.
#pragma once

#include <stdint.h>

#include "smlds_sync_info.h"
#include "tnc_error.h"

constexpr uint32_t SMLDS_SCRATCH_MAX_SIZE = 30720;
constexpr uint16_t SMLDS_SYNC_INFO_INDEX_NONE = 0xFFFE;

void smldsFileSetCurrentSyncInfoIndex(uint8_t profile);
uint16_t smldsFileGetCurrentSyncInfoIndex();  // 0-5 or SMLDS_SYNC_INFO_INDEX_NONE
// offset -1: the whole file from offset 0.
TncErrorCode smldsFileRead(uint16_t id, int32_t offset, uint32_t n, void *out);
TncErrorCode smldsFileWrite(uint16_t id, int32_t offset, uint32_t n, const void *bytes);

TncErrorCode smldsFileCreateSyncInfo(uint16_t id);
TncErrorCode smldsFileCreateProfileInfo();
TncErrorCode smldsFileCreateMapTableCurrentSize();
TncErrorCode smldsFileCreateOtherInfo();
void smldsFileInit();
void smldsFileReset();
// The map table of database type `id` (1-4) grows to newSize entries: the
// size word of MAP_TABLE_CURRENT_SIZE is written.
TncErrorCode smldsFileAppendMapTable(uint16_t id, uint32_t newSize);
// The file of a database type's map table, "/data/Syncml/SyncMLmap<type>.dat".
void smldsFileMapTablePath(uint8_t dbType, char *out, uint32_t size);
// Changes whenever MAP_TABLE_CURRENT_SIZE is created with its defaults (the
// map files are then deleted): a process's copies of the tables are stale.
uint32_t smldsFileMapTableGeneration();
// Start-up of the agent: makes the store folder when missing and initialises
// the store.
void smldsFileStartUp();

// Defaults of the store's records.
void smldsProfileMakeDefault(uint8_t profile, SmldsSyncInfo *record);
void smldsProfileSetOperatorName(SmldsProfileInfo *record);
void smldsMapTableCurrentSizeMakeDefault(SmldsMapTableCurrentSize *record);
void smldsOtherInfoMakeDefault(uint8_t record[SMLDS_OTHER_INFO_SIZE]);

// Settings that hold the PC-suite profile's default credentials
// (SYNC_PC_USER, SYNC_PC_PASSWORD).
const char *smldsProfilePcSuiteUser();
const char *smldsProfilePcSuitePassword();
