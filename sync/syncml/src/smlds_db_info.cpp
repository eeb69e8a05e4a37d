// The session's database records built from the profile, the sync type
// rule, and the calendar category check of a received Replace.
#include <initializer_list>

#include "smlds_db.h"
#include "smlds_file.h"
#include "smlds_pim_adapter.h"
#include "smlds_update.h"
#include "smlds_vitem_api.h"
#include "tnc_byteorder.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"

namespace {

// Builds one session record for each enabled database of the profile, and moves a received
// calendar item by delete and add when its category calls for it. The row table supplies the fixed
// URI, MIME type and size functions, and its type number also picks the profile block. The list is
// made in two passes: the first allocates and appends records, the second loads anchor and sync
// type and zeroes the session counters.
struct DbRow {
  uint8_t type;
  const char *localUri;
  const char *mimeType;
  int32_t (*capacity)();
  int32_t (*count)();
};

const DbRow kDbRows[] = {
    {SMLDS_DB_TYPE_CONTACTS, "./Phonebook", "text/x-vcard", smldsPimAdapterGetMaxPhonebookSize,
     [] { return smldsPimAdapterGetCurrentPhonebookSize(0); }},
    {SMLDS_DB_TYPE_CALENDAR, "./Calendar", "text/x-vcalendar", smldsPimAdapterGetMaxScheduleSize,
     smldsPimAdapterGetCurrentCalendarSize},
    {SMLDS_DB_TYPE_TASK, "./Task", "text/x-vcalendar", smldsPimAdapterGetMaxTaskSize,
     smldsPimAdapterGetCurrentTaskSize},
    {SMLDS_DB_TYPE_MEMO, "./Note", "text/plain", smldsPimAdapterGetMaxNoteSize,
     smldsPimAdapterGetCurrentNoteSize},
};

// A fixed-size text of the profile, terminated inside its field.
char *fieldText(const char *field, uint32_t size) {
  // The extra byte ends a text that fills its whole field; nothing here writes it, so it relies on
  // tncMemAlloc returning cleared memory.
  char *text = static_cast<char *>(tncMemAlloc(size + 1));
  if (text) tncMemCpy(text, field, size);
  return text;
}

}  // namespace

void smldsDBSetSyncType(SmldsSyncDbInfo *dbInfo, uint8_t syncType) {
  // A type outside the range leaves the record as it was. A record whose type is 0 later gets its
  // Alert answered with 500.
  if (dbInfo && syncType >= SMLDS_SYNC_TWO_WAY && syncType <= SMLDS_SYNC_REFRESH_SERVER)
    dbInfo->syncType = syncType;
}

void smldsDBMakeSyncDBInfo(TncList *dbList) {
  tncLogText("smldsDBMakeSyncDBInfo");
  SmldsGlobalWorkSpace *ws = smldsGlobalGetWorkSpace();
  if (!ws || !ws->syncInfo || !dbList) return;
  SmldsSyncInfo *info = ws->syncInfo;
  for (const DbRow &row : kDbRows) {
    // Types count from 1 and profile blocks from 0, so type 2 uses db[1].
    SmldsSyncDbBlock &block = info->db[row.type - 1];
    if (tncGetLe32(block.enabled) != 1) continue;
    smldsDBStart(row.type);
    SmldsSyncDbInfo *db = static_cast<SmldsSyncDbInfo *>(tncMemAlloc(sizeof(SmldsSyncDbInfo)));
    if (!db) continue;
    db->dbType = row.type;
    SmldsMapTableRange range;
    smldsUpdateGetMapTableRange(&range, row.type);
    db->mapTableSize = range.size;
    db->localUri = tncStrDup(row.localUri);
    db->remoteUri = fieldText(block.remoteUri, sizeof block.remoteUri);
    db->mimeType = tncStrDup(row.mimeType);
    db->mimeType2 = tncStrDup(row.mimeType);
    // Free entries are capacity minus use: 1000 allowed and 250 stored gives 750.
    db->freeId = static_cast<uint16_t>(row.capacity() - row.count());
    db->freeMem = 0xFFFF;
    // Until the append succeeds the list does not own the record, so a failed one is released
    // here.
    if (tncListAppend(dbList, db) != TNC_SUCCESS) smldsGlobalDeleteSyncDbInfo(db);
  }
  // This pass covers records that were already on the list as well as the new ones.
  for (TncListNode *n = dbList->head; n; n = n->next) {
    SmldsSyncDbInfo *db = static_cast<SmldsSyncDbInfo *>(n->element);
    SmldsSyncDbBlock &block = info->db[db->dbType - 1];
    tncMemCpy(db->lastAnchor, block.anchor, sizeof db->lastAnchor - 1);
    db->lastAnchor[sizeof db->lastAnchor - 1] = '\0';
    smldsDBSetSyncType(db, block.syncType);
    // The session counters, offsets 8 to 39.
    for (uint8_t *counter :
         {block.addedCount, block.replacedCount, block.deletedCount, block.serverChanges,
          block.acceptedAdds, block.acceptedReplaces, block.acceptedDeletes, block.sentChanges})
      tncPutLe32(counter, 0);
    db->accepted = 0;
    db->done = 0;
    db->deviceFull = 0;
  }
}

// Returns 0 when nothing could be decided and 1 when the item may be replaced in place; the caller
// then does a normal replace. 2 means deleted and added again, 3 a failed delete, 4 a failed add
// after the delete had succeeded.
int32_t smldsDBIsDifferentCalendarCategory(SmldsGlobalWorkSpace *ws, uint8_t dbType,
                                           SmldsSyncItemInfo *item) {
  tncLogText("smldsDBIsDifferentCalendarCategory");
  if (!item) return 0;
  tVCalData *record = static_cast<tVCalData *>(tncMemAlloc(sizeof(tVCalData)));
  if (!record) return 0;
  record->pItemText = tncStrDup(item->data ? reinterpret_cast<const char *>(item->data) : "");
  TncErrorCode decoded = record->pItemText ? smldsVitemApiDecodevCal(0, record) : 1;
  // Read before the record is released, because the pointer belongs to it.
  uint32_t category = record->pnCategory ? *record->pnCategory : 0;
  smldsVitemApiFreeVCalData(record);
  if (decoded != TNC_SUCCESS) return 0;
  if (item->additionType == 2 && category == SMLDS_VCAL_CAT_PERSONAL) return 1;
  if (smldsDBDeleteItem(ws, dbType, item) != SMLDS_PIM_OK) return 3;
  if (smldsDBAddItem(ws, dbType, item) != SMLDS_PIM_OK) return 4;
  return 2;
}
