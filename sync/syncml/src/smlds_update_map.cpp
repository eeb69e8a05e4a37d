// Change tracking on the map tables: new local LUIDs, the calendar addition
// masks, the nine update types of an entry and the lookups by identifier.
#include "smlds_update.h"
#include "tnc_log.h"

namespace {

// The top four bits of a local LUID carry the calendar's addition type.
constexpr uint32_t kMaskBits = 0xF0000000u;

// A local LUID of 0 is what marks an entry as free, whatever its other fields hold.
bool used(const SmldsMapEntry &e) {
  return e.localLuid != 0;
}

// Flag effect of a phone replace (all profiles) or an agent replace (all
// but `except`): nothing to send becomes a Replace.
void markReplaced(SmldsMapEntry &e, int except) {
  // A flag of 1 stays as it is, since that profile still has to receive the item as an Add.
  // Passing -1 for except leaves no profile out.
  for (uint32_t p = 0; p < SMLDS_PROFILE_COUNT; ++p)
    if (static_cast<int>(p) != except && e.updateFlag[p] == 0) e.updateFlag[p] = 2;
}

// A deleted item: every profile that knows it (flag 0 or 2) gets a Delete to
// send; an item never sent (flag 1) leaves nothing.
void markDeleted(SmldsMapEntry &e, int except) {
  for (uint32_t p = 0; p < SMLDS_PROFILE_COUNT; ++p) {
    if (static_cast<int>(p) == except) continue;
    // The LUID is copied before it is cleared below, as it is all that remains to name the item in
    // the Delete. With LUID 9 and flags 0, 1 and 2, the first and third profiles get deletedLuid 9
    // and the second gets nothing.
    if (e.updateFlag[p] == 0 || e.updateFlag[p] == 2) e.deletedLuid[p] = e.localLuid;
    e.updateFlag[p] = 0;
  }
  e.localLuid = 0;
  e.pimDbLuid = 0;
  e.parent = 0;
}

// Leaves deletedLuid alone, so a Delete still waiting for a profile survives when the entry is
// used for a new item.
void setItem(SmldsMapEntry &e, uint32_t parent, uint32_t localLuid, uint32_t pimDbLuid) {
  e.localLuid = localLuid;
  e.pimDbLuid = pimDbLuid;
  e.parent = parent;
}

}  // namespace

// Counts up from the stored value and starts again at 1 after the maximum, so 0, the mark of a
// free entry, is not handed out. The new value is stored before it is returned. An unknown type
// gets 1 and stores nothing.
uint32_t smldsUpdateNewLocalLuid(uint8_t dbType) {
  if (dbType < 1 || dbType > SMLDS_SYNC_DB_COUNT) return 1;
  uint32_t last = smldsUpdateStoredLastLocalLuid(dbType);
  uint32_t next = last >= SMLDS_LOCAL_LUID_MAX ? 1 : last + 1;
  smldsUpdateStoreLastLocalLuid(dbType, next);
  return next;
}

// The inverse of smldsUpdateGetAdditionMask. It takes a whole local LUID as well, since the lower
// bits are masked off: 0x10000005 gives 1 for the calendar.
uint8_t smldsUpdateGetAdditionType(uint8_t dbType, uint32_t topBits) {
  if (dbType != SMLDS_DB_TYPE_CALENDAR) return 0;
  switch (topBits & kMaskBits) {
    case 0x10000000u:
      return 1;
    case 0xF0000000u:
      return 2;
    default:
      return 0;
  }
}

// Addition types other than 1 and 2 have no mask, so their LUIDs keep the top bits as they are.
uint32_t smldsUpdateGetAdditionMask(uint8_t dbType, uint32_t additionType) {
  if (dbType != SMLDS_DB_TYPE_CALENDAR) return 0;
  return additionType == 1 ? 0x10000000u : additionType == 2 ? 0xF0000000u : 0;
}

// Applies one update to one entry: it is read, changed as a copy and put back whole. An update
// that does not fit, such as an add to a used entry or a replace of a free one, returns before the
// put and leaves the table unchanged. The LUID and parent arguments count only for the two adds.
void smldsUpdateSaveMapInfo(uint8_t dbType, uint32_t parent, uint32_t localLuid, uint32_t pimDbLuid,
                            int32_t index, uint8_t updateType) {
  tncLogText("smldsUpdateSaveMapInfo");
  tncLogPrint("nLocalLuid=%x, nPimDBLuid=%x, nTableIndex=%d, nUpdateType=%d", localLuid, pimDbLuid,
              index, updateType);
  int self = 0;
  // The update types from this value on concern the session's own profile and so need a workspace.
  // The comparison relies on the phone types being numbered below the server and agent ones.
  if (updateType >= SMLDS_UPDATE_SERVER_ACCEPTED_DELETE) {
    if (!g_ptsmldsGlobalWorkSpace) {
      tncLogText("ERROR : ptWorkSpace is NULL");
      return;
    }
    self = g_ptsmldsGlobalWorkSpace->profileIndex;
    if (self >= static_cast<int>(SMLDS_PROFILE_COUNT)) return;
  }
  SmldsMapEntry e;
  if (smldsUpdateGetMapEntry(dbType, &e, index) != TNC_SUCCESS) return;
  switch (updateType) {
    case SMLDS_UPDATE_PHONE_ADD:
      if (used(e)) return;
      setItem(e, parent, localLuid, pimDbLuid);
      // No profile has seen an item that was added on the phone, so all of them are to be sent an
      // Add.
      for (uint8_t &f : e.updateFlag) f = 1;
      break;
    case SMLDS_UPDATE_PHONE_REPLACE:
      if (!used(e)) return;
      markReplaced(e, -1);
      break;
    case SMLDS_UPDATE_PHONE_DELETE:
      if (!used(e)) return;
      markDeleted(e, -1);
      break;
    case SMLDS_UPDATE_SERVER_ACCEPTED_DELETE:
      // This works on a free entry as well, which is the usual state once the item itself is gone.
      e.deletedLuid[self] = 0;
      break;
    case SMLDS_UPDATE_SERVER_ACCEPTED_ADD:
      // Only an outstanding Add is settled; a flag with another value stays for its own
      // confirmation.
      if (e.updateFlag[self] == 1) e.updateFlag[self] = 0;
      break;
    case SMLDS_UPDATE_SERVER_ACCEPTED_REPLACE:
      if (e.updateFlag[self] == 2) e.updateFlag[self] = 0;
      break;
    case SMLDS_UPDATE_AGENT_ADD:
      if (used(e)) return;
      setItem(e, parent, localLuid, pimDbLuid);
      // The item came from this session's peer, so its own profile has nothing to send while all
      // the others get an Add.
      for (uint32_t p = 0; p < SMLDS_PROFILE_COUNT; ++p)
        e.updateFlag[p] = static_cast<int>(p) == self ? 0 : 1;
      break;
    case SMLDS_UPDATE_AGENT_REPLACE:
      if (!used(e)) return;
      // The peer that sent the replacement already has it, so only the other profiles are marked.
      markReplaced(e, self);
      break;
    case SMLDS_UPDATE_AGENT_DELETE:
      if (!used(e)) return;
      markDeleted(e, self);
      break;
    default:
      return;
  }
  smldsUpdatePutMapEntry(dbType, &e, index);
}

// Points an entry at a new phone LUID while its local LUID stays, so peers still know the item by
// the same identifier. The other profiles are marked for a Replace; without a workspace, self is
// -1 and all profiles are.
void smldsUpdateRemapPimDbLuid(uint8_t dbType, int32_t index, uint32_t pimDbLuid) {
  SmldsMapEntry e;
  if (smldsUpdateGetMapEntry(dbType, &e, index) != TNC_SUCCESS || !used(e)) return;
  e.pimDbLuid = pimDbLuid;
  int self = g_ptsmldsGlobalWorkSpace ? g_ptsmldsGlobalWorkSpace->profileIndex : -1;
  markReplaced(e, self);
  smldsUpdatePutMapEntry(dbType, &e, index);
}

void smldsUpdateClearDeleteEntry(uint8_t dbType, int32_t index) {
  smldsUpdateSaveMapInfo(dbType, 0, 0, 0, index, SMLDS_UPDATE_SERVER_ACCEPTED_DELETE);
}
void smldsUpdateClearAddFlag(uint8_t dbType, int32_t index) {
  smldsUpdateSaveMapInfo(dbType, 0, 0, 0, index, SMLDS_UPDATE_SERVER_ACCEPTED_ADD);
}
void smldsUpdateClearReplaceFlag(uint8_t dbType, int32_t index) {
  smldsUpdateSaveMapInfo(dbType, 0, 0, 0, index, SMLDS_UPDATE_SERVER_ACCEPTED_REPLACE);
}

// Returns a free index and grows the table if there is none, or -1 when it cannot grow.
int32_t smldsUpdateFindEmptyMapTableIndex(uint8_t dbType) {
  int32_t free = smldsUpdateFirstFreeMapEntry(dbType);
  if (free >= 0) return free;
  SmldsMapTableRange range;
  // Read before growing, because the old size is the index of the first new entry: a full table of
  // 10 grows to 20 and index 10 is returned.
  smldsUpdateGetMapTableRange(&range, dbType);
  uint32_t grown = smldsUpdateGrowMapTable(dbType);
  if (grown == 0) {
    tncLogPrint("ERROR : DB(%d) is Full Data", dbType);
    return -1;
  }
  // The session's record of the database follows the stored size.
  if (g_ptsmldsGlobalWorkSpace && g_ptsmldsGlobalWorkSpace->dbList) {
    for (TncListNode *n = g_ptsmldsGlobalWorkSpace->dbList->head; n; n = n->next) {
      SmldsSyncDbInfo *db = static_cast<SmldsSyncDbInfo *>(n->element);
      if (db->dbType == dbType) db->mapTableSize = static_cast<int32_t>(grown);
    }
  }
  return range.size;
}

// The phone LUID alone is not enough for the calendar, where different addition types may share
// it. LUID 7 with addition type 1 matches a local LUID of 0x10000005 but not 0x00000005.
int32_t smldsUpdateFindMapIndexByPimDBLuid(uint8_t dbType, uint32_t pimDbLuid,
                                           uint32_t additionType) {
  SmldsMapTableRange range;
  smldsUpdateGetMapTableRange(&range, dbType);
  uint32_t mask = smldsUpdateGetAdditionMask(dbType, additionType);
  SmldsMapEntry e;
  for (int32_t i = 0; i < range.size; ++i) {
    if (smldsUpdateGetMapEntry(dbType, &e, i) != TNC_SUCCESS || !used(e)) continue;
    if (e.pimDbLuid == pimDbLuid && (e.localLuid & kMaskBits) == mask) return i;
  }
  tncLogPrint("ERROR : not found item. nDBType = %d, nPimDBLuid= %x, nAdditionType=%u", dbType,
              pimDbLuid, additionType);
  return -1;
}

// Compares the whole local LUID, so the caller must include the addition bits of a calendar item.
int32_t smldsUpdateFindMapIndexByLocalLuid(uint8_t dbType, uint32_t localLuid) {
  SmldsMapTableRange range;
  smldsUpdateGetMapTableRange(&range, dbType);
  SmldsMapEntry e;
  // Zero is refused at once because it would match the first free entry.
  if (localLuid != 0) {
    for (int32_t i = 0; i < range.size; ++i)
      if (smldsUpdateGetMapEntry(dbType, &e, i) == TNC_SUCCESS && e.localLuid == localLuid)
        return i;
  }
  tncLogPrint("ERROR : not found item. nDBType = %d, nLocalLuid= %d", dbType,
              static_cast<int32_t>(localLuid));
  return -1;
}
