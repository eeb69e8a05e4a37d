// The session preparation of one database's map table: what this profile's
// session sends, by the database's sync type.
#include "smlds_db.h"
#include "smlds_update.h"
#include "tnc_log.h"

namespace {

// Each index in the table's inclusive range is read into a local copy, and f works on that copy.
// Its changes reach the table only when f returns true, so a callback that modifies e must return
// true, and one that only counts returns false. An entry that cannot be read is skipped and the
// walk goes on.
template <typename F>
void forEachEntry(uint8_t dbType, F f) {
  SmldsMapTableRange range;
  smldsUpdateGetMapTableRange(&range, dbType);
  for (int32_t i = range.first; i <= range.last; ++i) {
    SmldsMapEntry e;
    if (smldsUpdateGetMapEntry(dbType, &e, i) != TNC_SUCCESS) continue;
    if (f(e, i)) smldsUpdatePutMapEntry(dbType, &e, i);
  }
}

void logCounts(const char *what, const SmldsSyncDbInfo *db) {
  tncLogPrint("%s : nUpdateDeleteItemCount =%d", what, db->deleteCount);
  tncLogPrint("%s : nUpdateReplaceItemCount =%d", what, db->replaceCount);
  tncLogPrint("%s : nUpdateAddItemCount =%d", what, db->addCount);
}

}  // namespace

// Counts what the map already has pending for this profile and changes no entry. The three tests
// are independent: an entry with deletedLuid 5 and updateFlag 1 counts as one delete and one add.
// The totals are added to those in db, so a second call without a reset would count the same
// entries twice.
void smldsUpdateGetUpdateCount(SmldsSyncDbInfo *db, uint8_t profile) {
  int32_t adds = 0, replaces = 0, deletes = 0;
  forEachEntry(db->dbType, [&](SmldsMapEntry &e, int32_t) {
    if (e.deletedLuid[profile]) ++deletes;
    if (e.updateFlag[profile] == 2) ++replaces;
    if (e.updateFlag[profile] == 1) ++adds;
    return false;
  });
  db->addCount += adds;
  db->replaceCount += replaces;
  db->deleteCount += deletes;
  logCounts("smldsUpdateGetUpdateCount", db);
}

// Turns the table into a full resend for this profile: pending deletes are dropped and every entry
// with a local item becomes an add. Marks of other profiles stay as they are.
void smldsUpdateClearUpdateAndGetAddCount(SmldsSyncDbInfo *db, uint8_t profile) {
  int32_t adds = 0;
  forEachEntry(db->dbType, [&](SmldsMapEntry &e, int32_t) {
    e.deletedLuid[profile] = 0;
    if (e.localLuid) {
      e.updateFlag[profile] = 1;
      ++adds;
    }
    // Entries without a local item are written back too, because their deletedLuid was cleared
    // above.
    return true;
  });
  db->addCount += adds;
  logCounts("smldsUpdateClearUpdateAndGetAddCount", db);
}

// Empties the map while leaving other profiles a record of what disappeared. The counts in db are
// logged but not changed.
void smldsUpdateClearMapAndUpdate(SmldsSyncDbInfo *db, uint8_t profile) {
  forEachEntry(db->dbType, [&](SmldsMapEntry &e, int32_t) {
    if (!e.localLuid) return false;
    for (uint32_t p = 0; p < SMLDS_PROFILE_COUNT; ++p) {
      if (p == profile) {
        e.deletedLuid[p] = 0;
      } else if (e.updateFlag[p] == 0 || e.updateFlag[p] == 2) {
        // This must happen before localLuid is zeroed below. With localLuid 7, another profile
        // whose flag is 0 or 2 gets deletedLuid 7, which smldsUpdateGetUpdateCount later counts as
        // a delete. With flag 1 the add was still pending, so no delete is recorded.
        e.deletedLuid[p] = e.localLuid;
      }
      e.updateFlag[p] = 0;
    }
    e.localLuid = 0;
    e.pimDbLuid = 0;
    e.parent = 0;
    return true;
  });
  logCounts("smldsUpdateClearMapAndUpdate ", db);
}

void smldsUpdateSyncInit(SmldsSyncDbInfo *db, uint8_t profile) {
  tncLogText("smldsUpdateSyncInit");
  // The profile indexes the per-profile arrays of each entry, so it is checked before any walk
  // starts.
  if (!db || profile >= SMLDS_PROFILE_COUNT) return;
  switch (db->syncType) {
    case SMLDS_SYNC_TWO_WAY:
    case SMLDS_SYNC_ONE_WAY_CLIENT:
      smldsUpdateGetUpdateCount(db, profile);
      break;
    case SMLDS_SYNC_SLOW:
    case SMLDS_SYNC_REFRESH_CLIENT:
      smldsUpdateClearUpdateAndGetAddCount(db, profile);
      break;
    // Nothing is counted or marked here; the map and its pending changes stay as they are.
    case SMLDS_SYNC_ONE_WAY_SERVER:
      break;
    case SMLDS_SYNC_REFRESH_SERVER: {
      smldsDBDeleteAllItem(db->dbType, 1);
      // The adapter's delete-all deletes nothing: every item the map holds
      // goes one by one, or the server's items would come on top of them.
      forEachEntry(db->dbType, [&](SmldsMapEntry &e, int32_t) {
        if (!e.localLuid) return false;
        SmldsSyncItemInfo item = {};
        item.pimDbLuid = e.pimDbLuid;
        item.localLuid = static_cast<int32_t>(e.localLuid);
        item.additionType = smldsUpdateGetAdditionType(db->dbType, e.localLuid);
        smldsDBDeleteItem(g_ptsmldsGlobalWorkSpace, db->dbType, &item);
        return false;
      });
      // This has to follow the loop above, which still needs the localLuid and pimDbLuid that this
      // call zeroes.
      smldsUpdateClearMapAndUpdate(db, profile);
      break;
    }
    default:
      tncLogText("ERROR : sync type undefine");
      break;
  }
}

void smldsUpdateCheckModifyMapTable(SmldsSyncDbInfo *db) {
  tncLogText("smldsUpdateCheckModifyMapTable");
  if (!db) tncLogText("smldsUpdateCheckModifyMapTable : ptSyncDBInfo == NULL ");
}
