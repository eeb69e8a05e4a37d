// The sync-info store: the numbered store files of the SyncML profiles.
#include "smlds_file.h"

#include <stdio.h>
#include <string.h>

#include "tnc_byteorder.h"
#include "tnc_file.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

// Keeps the numbered store files present and non-empty and gives the rest of the agent access to
// them by number. At start-up smldsFileStartUp makes the folder, then smldsFileInit walks the
// numbers and has missing or empty files written again with defaults through recreate. The choice
// of current profile lives in memory, as the id of one entry of g_registry, which the set and get
// calls find by range. Reads and writes go to the file layer with a null path, so that the number
// alone selects the file.
constexpr uint16_t kRegistryEnd = 10;

// Registered files with their sizes at start-up; the one entry numbered 2-7
// names the current profile.
struct SmldsFileRegistryEntry {
  uint16_t id;
  uint32_t size;
};

// The last entry ends each scan, so new entries belong before it. Only one may lie in the range
// 2-7, because the lookup stops at the first match.
SmldsFileRegistryEntry g_registry[] = {
    {SMLDS_FILE_PROFILE_INFO, 0},
    {SMLDS_FILE_SYNC_INFO_FIRST, 0},
    {SMLDS_FILE_MAP_TABLE_CURRENT_SIZE, 0},
    {SMLDS_FILE_OTHER_INFO, 0},
    {kRegistryEnd, 0},
};

// The search goes by range and not by position or exact number, so it still finds the entry after
// its id has been changed to another profile.
SmldsFileRegistryEntry *currentSyncInfoEntry() {
  for (SmldsFileRegistryEntry *e = g_registry; e->id != kRegistryEnd; ++e) {
    if (e->id >= SMLDS_FILE_SYNC_INFO_FIRST && e->id <= SMLDS_FILE_SYNC_INFO_LAST) return e;
  }
  return nullptr;
}

// The test opens the file for writing, so a file that cannot be written counts as absent too.
bool exists(uint16_t id) {
  return tncFileExist(id, nullptr) == TNC_SUCCESS;
}

// tncFileGetSize leaves its output alone on failure. The preset 0 therefore makes a missing file
// look like an empty one.
uint32_t sizeOf(uint16_t id) {
  uint32_t size = 0;
  tncFileGetSize(id, nullptr, &size);
  return size;
}

TncErrorCode createLogged(uint16_t id, uint32_t n, const void *bytes, const char *failure) {
  TncErrorCode r = tncFileCreate(id, nullptr, n, bytes);
  if (r != TNC_SUCCESS) tncLogText(failure);
  return r;
}

// The default branch takes the profile files, and smldsFileCreateSyncInfo checks the range itself.
// A failed creation does not stop the loop in smldsFileInit.
void recreate(uint16_t id) {
  switch (id) {
    case SMLDS_FILE_PROFILE_INFO:
      smldsFileCreateProfileInfo();
      break;
    case SMLDS_FILE_MAP_TABLE_CURRENT_SIZE:
      smldsFileCreateMapTableCurrentSize();
      break;
    case SMLDS_FILE_OTHER_INFO:
      smldsFileCreateOtherInfo();
      break;
    default:
      smldsFileCreateSyncInfo(id);
      break;
  }
}

}  // namespace

// Profiles count from 0 and their files from 2, so profile 3 stores id 5. A number above 5 is
// logged and leaves the current profile as it was. The choice is not written to a file, so each
// start begins with profile 0.
void smldsFileSetCurrentSyncInfoIndex(uint8_t profile) {
  tncLogText("smldsFileSetCurrentSyncInfoIndex");
  SmldsFileRegistryEntry *e = currentSyncInfoEntry();
  if (!e || profile > SMLDS_FILE_SYNC_INFO_LAST - SMLDS_FILE_SYNC_INFO_FIRST) {
    tncLogText("ERROR : Set SyncInfo FileID fail");
    return;
  }
  e->id = static_cast<uint16_t>(profile + SMLDS_FILE_SYNC_INFO_FIRST);
}

uint16_t smldsFileGetCurrentSyncInfoIndex() {
  SmldsFileRegistryEntry *e = currentSyncInfoEntry();
  if (!e) {
    tncLogText("ERROR : Get SyncInfo FileID fail");
    return SMLDS_SYNC_INFO_INDEX_NONE;
  }
  return static_cast<uint16_t>(e->id - SMLDS_FILE_SYNC_INFO_FIRST);
}

// Offset -1 asks for n bytes from the start. Other negative values must be refused before the
// cast, which would turn -2 into 4294967294. A file shorter than the request still gives success
// and leaves the rest of the output untouched.
TncErrorCode smldsFileRead(uint16_t id, int32_t offset, uint32_t n, void *out) {
  if (offset == -1) return tncFileReadAll(id, nullptr, n, out);
  if (offset < 0) return TNC_ERROR_FILE_READ;
  return tncFileReadOffset(id, nullptr, static_cast<uint32_t>(offset), n, out);
}

// Writes into an existing file only, and never shortens it: with offset -1, 10 bytes over a file
// of 50 leave the last 40 in place.
TncErrorCode smldsFileWrite(uint16_t id, int32_t offset, uint32_t n, const void *bytes) {
  tncLogText("smldsFileWrite");
  if (offset == -1) return tncFileWriteAll(id, nullptr, n, bytes);
  if (offset < 0) return TNC_ERROR_FILE_WRITE;
  return tncFileWriteOffset(id, nullptr, static_cast<uint32_t>(offset), n, bytes);
}

TncErrorCode smldsFileCreateSyncInfo(uint16_t id) {
  if (id < SMLDS_FILE_SYNC_INFO_FIRST || id > SMLDS_FILE_SYNC_INFO_LAST) {
    tncLogPrint("ERROR : SYNC_INFO Create fail. FileID = %d", id);
    return TNC_ERROR_FILE_WRITE;
  }
  SmldsSyncInfo *record = static_cast<SmldsSyncInfo *>(tncMemAlloc(sizeof(SmldsSyncInfo)));
  if (!record) return TNC_ERROR_FILE_WRITE;
  // The range check above keeps this difference between 0 and 5, so it fits the 8-bit profile
  // number.
  smldsProfileMakeDefault(static_cast<uint8_t>(id - SMLDS_FILE_SYNC_INFO_FIRST), record);
  TncErrorCode r = tncFileCreate(id, nullptr, sizeof *record, record);
  if (r != TNC_SUCCESS) tncLogPrint("ERROR : SYNC_INFO Create fail. FileID = %d", id);
  tncMemFree(record);
  return r;
}

TncErrorCode smldsFileCreateProfileInfo() {
  SmldsProfileInfo record;
  // The whole structure goes to the file, so bytes that no later line sets must be zero and not
  // leftovers from the stack.
  memset(&record, 0, sizeof record);
  smldsProfileSetOperatorName(&record);
  return createLogged(SMLDS_FILE_PROFILE_INFO, sizeof record, &record,
                      "ERROR : PROFILE_INFO Create fail");
}

namespace {
// Counts how often the map tables were thrown away since the program started. Code that holds on
// to table contents can compare it with an earlier value to see that they are out of date.
uint32_t g_mapTableGeneration = 0;
}  // namespace

void smldsFileMapTablePath(uint8_t dbType, char *out, uint32_t size) {
  snprintf(out, size, "%s/SyncMLmap%u.dat", TNC_STORE_FOLDER, static_cast<unsigned>(dbType));
}

uint32_t smldsFileMapTableGeneration() {
  return g_mapTableGeneration;
}

// Restarted local LUID counters must never meet the entries of old tables.
TncErrorCode smldsFileCreateMapTableCurrentSize() {
  SmldsMapTableCurrentSize record;
  smldsMapTableCurrentSizeMakeDefault(&record);
  // The old tables go before the new counters are written. If a run called from smldsFileInit
  // stops in between, the counter file is still missing, so the next start comes here again and
  // deletes what is left.
  for (uint8_t type = 1; type <= SMLDS_SYNC_DB_COUNT; ++type) {
    char path[64];
    smldsFileMapTablePath(type, path, sizeof path);
    if (tncFileExistPath(0, path)) tncFileDelete(0, path);
  }
  // Raised even if the creation below fails, since the tables are already gone.
  ++g_mapTableGeneration;
  return createLogged(SMLDS_FILE_MAP_TABLE_CURRENT_SIZE, sizeof record, &record,
                      "ERROR : MAP_TABLE_CURRENT_SIZE Create fail");
}

TncErrorCode smldsFileCreateOtherInfo() {
  uint8_t record[SMLDS_OTHER_INFO_SIZE];
  smldsOtherInfoMakeDefault(record);
  return createLogged(SMLDS_FILE_OTHER_INFO, sizeof record, record,
                      "ERROR : OTHER_INFO Create fail");
}

void smldsFileInit() {
  tncLogText("smldsFileInit");
  // A scratch file of exactly the maximum size is kept; one byte more and it is deleted.
  if (exists(SMLDS_FILE_SCRATCH) && sizeOf(SMLDS_FILE_SCRATCH) > SMLDS_SCRATCH_MAX_SIZE)
    tncFileDelete(SMLDS_FILE_SCRATCH, nullptr);

  // Present and not empty: kept. Profiles and counters outlive every start.
  for (uint16_t id = SMLDS_FILE_PROFILE_INFO; id <= SMLDS_FILE_OTHER_INFO; ++id) {
    bool present = exists(id);
    if (present && sizeOf(id) > 0) continue;
    if (present) tncFileDelete(id, nullptr);
    // The ascending order matters: the profile-info file comes first because the defaults of
    // profile 0 read the operator name back from it.
    recreate(id);
  }

  // Taken after the loop, so files just created count with their real size.
  for (SmldsFileRegistryEntry *e = g_registry; e->id != kRegistryEnd; ++e) e->size = sizeOf(e->id);
  // Read and written at every new local LUID.
  tncFileKeepOpen(SMLDS_FILE_MAP_TABLE_CURRENT_SIZE, true);
}

// With the files gone, smldsFileInit creates each of them again, which also deletes the map tables
// and raises their generation. The current profile in g_registry stays as it was.
void smldsFileReset() {
  for (uint16_t id = SMLDS_FILE_PROFILE_INFO; id <= SMLDS_FILE_OTHER_INFO; ++id)
    tncFileDelete(id, nullptr);
  smldsFileInit();
}

// Nothing is appended: the new size replaces an old one in place. Entries are 8 bytes long and the
// first 4 are written, so id 3 changes bytes 16 to 19 and leaves 20 to 23 alone.
TncErrorCode smldsFileAppendMapTable(uint16_t id, uint32_t newSize) {
  tncLogText("smldsFileAppendMapTable");
  tncLogPrint("nFileID =%d", id);
  if (id < 1 || id > SMLDS_SYNC_DB_COUNT) return TNC_ERROR_FILE_WRITE;
  uint8_t word[4];
  tncPutLe32(word, newSize);
  return smldsFileWrite(SMLDS_FILE_MAP_TABLE_CURRENT_SIZE, static_cast<int32_t>((id - 1) * 8),
                        sizeof word, word);
}

void smldsFileStartUp() {
  // The folder must come first, because creating a file does not create its folder. Initialisation
  // is tried even when this fails.
  if (!tncFolderMake(TNC_STORE_FOLDER)) tncLogText("ERROR : store folder missing");
  smldsFileInit();
}
