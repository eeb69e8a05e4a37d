// Storage of the map tables: one file per database type of fixed 48-byte
// little-endian entries at 48 x index, read and written with pread and
// pwrite; bytes past the file's end read as a free entry. A process keeps
// each table in memory after its first read and writes every changed entry
// through its file, which stays open until the table is released. A full
// table grows; its size lives in MAP_TABLE_CURRENT_SIZE, beside the type's
// last local LUID, which is kept with the table and written through too.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include "handset/settings.h"
#include "smlds_file.h"
#include "smlds_update.h"
#include "tnc_byteorder.h"
#include "tnc_file.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

// The memory copy of one database type. A value-initialised Table is the released state; entries
// holds size elements, and fd means something only while writable is true.
struct Table {
  bool loaded;
  bool writable;  // fd is the table's file, open for writing
  int fd;
  uint32_t generation;
  uint32_t size;
  uint32_t firstFree;  // every entry below it is used
  SmldsMapEntry *entries;
  bool luidKnown;  // lastLuid holds the type's last local LUID of the file
  uint32_t lastLuid;
};

// Indexed by type - 1, because database types start at 1.
Table g_tables[SMLDS_SYNC_DB_COUNT];

bool validType(uint8_t dbType) {
  return dbType >= 1 && dbType <= SMLDS_SYNC_DB_COUNT;
}

// Each type has 8 bytes in the size file, the table size first and the last local LUID after it:
// type 3 has its size at 16 and its LUID at 20. A failed read counts as size 0, and a stored size
// above the configured maximum is cut down to it.
uint32_t storedSize(uint8_t dbType) {
  uint8_t word[4] = {};
  if (smldsFileRead(SMLDS_FILE_MAP_TABLE_CURRENT_SIZE, (dbType - 1) * 8, 4, word) != TNC_SUCCESS)
    return 0;
  uint32_t size = tncGetLe32(word);
  uint32_t cap = smldsUpdateMapTableMax();
  return size > cap ? cap : size;
}

// False when the path does not fit or cannot be formed; out must not be used then.
bool resolve(uint8_t dbType, char *out, size_t size) {
  char fixed[64];
  smldsFileMapTablePath(dbType, fixed, sizeof fixed);
  return handset_path(fixed, out, size) >= 0;
}

// The descriptor is closed only when writable is set, because a released Table holds fd 0, which
// is not its own. The reset also forgets the last LUID, so that it is read again.
void release(Table &t) {
  if (t.writable) close(t.fd);
  tncMemFree(t.entries);
  t = Table{};
}

// The table of a type, read on first use and after the store was recreated.
Table *table(uint8_t dbType) {
  if (!validType(dbType)) return nullptr;
  Table &t = g_tables[dbType - 1];
  // A changed generation means that the store was recreated, so the entries, the open descriptor
  // and the known LUID are all stale.
  if (t.loaded && t.generation == smldsFileMapTableGeneration()) return &t;
  release(t);
  t.generation = smldsFileMapTableGeneration();
  t.size = storedSize(dbType);
  if (t.size) {
    t.entries = static_cast<SmldsMapEntry *>(tncMemAlloc(t.size * sizeof(SmldsMapEntry)));
    // The table stays unloaded here, so the next call tries again.
    if (!t.entries) {
      t.size = 0;
      return nullptr;
    }
    char path[PATH_MAX];
    // A file that cannot be opened is no error: the table keeps its stored size without any entry
    // read into it.
    int fd = resolve(dbType, path, sizeof path) ? open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd >= 0) {
      // Entries are read 64 at a time, which is 3072 bytes for each pread.
      uint8_t raw[SMLDS_MAP_ENTRY_SIZE * 64];
      for (uint32_t index = 0; index < t.size;) {
        uint32_t want = t.size - index < 64 ? t.size - index : 64;
        ssize_t got = pread(fd, raw, want * SMLDS_MAP_ENTRY_SIZE,
                            static_cast<off_t>(index) * SMLDS_MAP_ENTRY_SIZE);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        // Only whole entries are decoded. A read of 100 bytes yields two entries, drops the last 4
        // bytes and ends the loop, since less came than was asked for.
        uint32_t whole = static_cast<uint32_t>(got) / SMLDS_MAP_ENTRY_SIZE;
        for (uint32_t i = 0; i < whole; ++i)
          smldsUpdateDecodeMapEntry(raw + i * SMLDS_MAP_ENTRY_SIZE, &t.entries[index + i]);
        index += whole;
        if (whole < want) break;
      }
      close(fd);
    }
  }
  t.loaded = true;
  return &t;
}

// Writes one entry at its place in the file. The file is opened, and created if needed, on the
// first write only; later writes reuse the descriptor until release.
TncErrorCode writeThrough(Table &t, uint8_t dbType, const SmldsMapEntry *entry, int32_t index) {
  uint8_t raw[SMLDS_MAP_ENTRY_SIZE];
  smldsUpdateEncodeMapEntry(entry, raw);
  if (!t.writable) {
    char path[PATH_MAX];
    if (!resolve(dbType, path, sizeof path)) return TNC_ERROR_FILE_OPEN;
    t.fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, tncFileCreateMode());
    if (t.fd < 0) return TNC_ERROR_FILE_OPEN;
    t.writable = true;
  }
  int fd = t.fd;
  off_t at = static_cast<off_t>(index) * SMLDS_MAP_ENTRY_SIZE;
  uint32_t done = 0;
  // pwrite may store only part of the entry, so the loop goes on from the bytes already done and
  // repeats a call that a signal interrupted.
  while (done < sizeof raw) {
    ssize_t n = pwrite(fd, raw + done, sizeof raw - done, at + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<uint32_t>(n);
  }
  return done == sizeof raw ? TNC_SUCCESS : TNC_ERROR_FILE_WRITE;
}

}  // namespace

// The layout is the two LUIDs at 0 and 4, the deleted LUIDs from 8, one flag byte per profile from
// 32 and the parent at 40. The deleted LUIDs have room for six profiles before they would run into
// the flags. Clearing first gives the unused bytes a fixed value.
void smldsUpdateEncodeMapEntry(const SmldsMapEntry *e, uint8_t out[SMLDS_MAP_ENTRY_SIZE]) {
  tncMemClear(out, SMLDS_MAP_ENTRY_SIZE);
  tncPutLe32(out, e->localLuid);
  tncPutLe32(out + 4, e->pimDbLuid);
  for (uint32_t p = 0; p < SMLDS_PROFILE_COUNT; ++p) {
    tncPutLe32(out + 8 + 4 * p, e->deletedLuid[p]);
    out[32 + p] = e->updateFlag[p];
  }
  tncPutLe32(out + 40, e->parent);
}

// Must mirror the encoder offset for offset, or tables already stored would be misread.
void smldsUpdateDecodeMapEntry(const uint8_t in[SMLDS_MAP_ENTRY_SIZE], SmldsMapEntry *e) {
  e->localLuid = tncGetLe32(in);
  e->pimDbLuid = tncGetLe32(in + 4);
  for (uint32_t p = 0; p < SMLDS_PROFILE_COUNT; ++p) {
    e->deletedLuid[p] = tncGetLe32(in + 8 + 4 * p);
    e->updateFlag[p] = in[32 + p];
  }
  e->parent = tncGetLe32(in + 40);
}

// The setting is held between 1 and 65535 entries.
uint32_t smldsUpdateMapTableMax() {
  long cap = handset_setting_long("SYNC_MAP_TABLE_MAX", 65535);
  if (cap < 1) cap = 1;
  if (cap > 65535) cap = 65535;
  return static_cast<uint32_t>(cap);
}

// The entry is cleared before any check, so after an error the caller holds a free entry and not
// old contents.
TncErrorCode smldsUpdateGetMapEntry(uint8_t dbType, SmldsMapEntry *entry, int32_t index) {
  *entry = SmldsMapEntry{};
  Table *t = table(dbType);
  if (!t || index < 0 || static_cast<uint32_t>(index) >= t->size) return TNC_ERROR_FILE_READ;
  *entry = t->entries[index];
  return TNC_SUCCESS;
}

// The index must lie inside the present size; a full table has to be grown before a new index is
// used.
TncErrorCode smldsUpdatePutMapEntry(uint8_t dbType, const SmldsMapEntry *entry, int32_t index) {
  Table *t = table(dbType);
  if (!t || index < 0 || static_cast<uint32_t>(index) >= t->size) return TNC_ERROR_FILE_WRITE;
  // The file comes first: if the write fails, memory keeps the old entry and does not run ahead of
  // what is stored.
  TncErrorCode r = writeThrough(*t, dbType, entry, index);
  if (r != TNC_SUCCESS) return r;
  t->entries[index] = *entry;
  // Freeing an entry below the mark pulls the mark back. With firstFree at 12, freeing entry 4
  // sets it to 4.
  if (entry->localLuid == 0 && static_cast<uint32_t>(index) < t->firstFree)
    t->firstFree = static_cast<uint32_t>(index);
  return r;
}

// The file is read once for each load of the table; after that the value kept in memory answers.
uint32_t smldsUpdateStoredLastLocalLuid(uint8_t dbType) {
  Table *t = table(dbType);
  if (t && t->luidKnown) return t->lastLuid;
  uint8_t word[4] = {};
  smldsFileRead(SMLDS_FILE_MAP_TABLE_CURRENT_SIZE, (dbType - 1) * 8 + 4, 4, word);
  uint32_t last = tncGetLe32(word);
  if (t) {
    t->lastLuid = last;
    t->luidKnown = true;
  }
  return last;
}

void smldsUpdateStoreLastLocalLuid(uint8_t dbType, uint32_t luid) {
  uint8_t word[4];
  tncPutLe32(word, luid);
  smldsFileWrite(SMLDS_FILE_MAP_TABLE_CURRENT_SIZE, (dbType - 1) * 8 + 4, 4, word);
  if (Table *t = table(dbType)) {
    t->lastLuid = luid;
    t->luidKnown = true;
  }
}

// The last index is inclusive and is 0 both for an empty table and for one with a single entry, so
// only size tells them apart.
void smldsUpdateGetMapTableRange(SmldsMapTableRange *range, uint8_t dbType) {
  *range = SmldsMapTableRange{};
  if (!validType(dbType)) {
    tncLogText("ERROR : not found DBType");
    return;
  }
  Table *t = table(dbType);
  uint32_t size = t ? t->size : 0;
  range->size = static_cast<int32_t>(size);
  range->last = size ? static_cast<int32_t>(size - 1) : 0;
}

// The search goes on from the mark and not from 0. The entry is not reserved: until a used entry
// is put there, the next call returns the same index. A return of -1 means full or not loaded.
int32_t smldsUpdateFirstFreeMapEntry(uint8_t dbType) {
  Table *t = table(dbType);
  if (!t) return -1;
  while (t->firstFree < t->size && t->entries[t->firstFree].localLuid != 0) ++t->firstFree;
  return t->firstFree < t->size ? static_cast<int32_t>(t->firstFree) : -1;
}

uint32_t smldsUpdateGrowMapTable(uint8_t dbType) {
  Table *t = table(dbType);
  if (!t) return 0;
  uint32_t cap = smldsUpdateMapTableMax();
  // Adds at least 10 entries and otherwise doubles: 0 becomes 10, 5 becomes 15, 40 becomes 80.
  // With the default maximum, 40000 becomes 65535, and a table already at the maximum returns 0.
  uint32_t grown = t->size + 10 > 2 * t->size ? t->size + 10 : 2 * t->size;
  if (grown > cap) grown = cap;
  if (grown <= t->size) return 0;
  SmldsMapEntry *entries =
      static_cast<SmldsMapEntry *>(tncMemRealloc(t->entries, grown * sizeof(SmldsMapEntry)));
  if (!entries && t->entries) return 0;
  if (!entries) entries = static_cast<SmldsMapEntry *>(tncMemAlloc(grown * sizeof(SmldsMapEntry)));
  if (!entries) return 0;
  // Assigned before the size is stored, because the earlier block may have moved. If storing then
  // fails, the larger block stays with the old size, which is still consistent.
  t->entries = entries;
  // The new size is stored before any new entry is used.
  if (smldsFileAppendMapTable(dbType, grown) != TNC_SUCCESS) return 0;
  t->size = grown;
  tncLogPrint("smldsUpdateGrowMapTable nDBType=%d nSize=%u", dbType, grown);
  return grown;
}

// The next access to any type loads its table from the file again.
void smldsUpdateForgetMapTables() {
  for (Table &t : g_tables) release(t);
  tncFileKeepOpen(SMLDS_FILE_MAP_TABLE_CURRENT_SIZE, false);
}
