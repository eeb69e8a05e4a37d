// Received items applied to the phone's databases, one per agent event:
// deletes first, then replaces, then adds, each answered with its Status and
// recorded in the map table and the update-receive list.
#include "smlds_agent_notify.h"
#include "smlds_build.h"
#include "smlds_db.h"
#include "smlds_handle.h"
#include "smlds_update.h"
#include "tnc_byteorder.h"
#include "tnc_char.h"
#include "tnc_log.h"

namespace {

// Applies queued items to the phone's stores, one per call. smldsHandleApplyNextItem takes the
// front item of the first non-empty queue, passes it to the matching apply function and then frees
// it. Replace and Delete first translate the server's local LUID into the PIM DB LUID through the
// map table, while Add reserves a free map index and creates a new LUID. The store's result
// decides the Status code, and map, update list and profile counter follow only the outcomes that
// call for them.
void increment(SmldsGlobalWorkSpace *ws, const SmldsSyncDbInfo *db,
               uint8_t (SmldsSyncDbBlock::*counter)[4]) {
  if (SmldsSyncDbBlock *block = smldsHandleDbBlock(ws, db)) smldsHandleCountUp(block->*counter);
}

// An item with noResp set is passed on all the same; smldsHandleQueueStatus then queues nothing,
// so callers need no test. Add names the item by source reference, Replace and Delete by target
// reference.
void answer(SmldsGlobalWorkSpace *ws, const SmldsSyncItemInfo *item, const char *cmd,
            const char *code, const char *sourceRef, const char *targetRef) {
  smldsHandleQueueStatus(ws, item->cmdId, cmd, code, sourceRef, targetRef,
                         static_cast<int32_t>(item->noResp));
}

// The map entry of a received Replace or Delete: its index with the item's
// PIM DB LUID and addition type filled in, or -1 after answering `missing`
// (or 500 without a database).
int32_t mappedEntry(SmldsGlobalWorkSpace *ws, SmldsSyncItemInfo *item, const char *cmd,
                    const char *missing, const char *luid) {
  SmldsSyncDbInfo *db = item->dbInfo;
  if (!db) {
    answer(ws, item, cmd, "500", nullptr, luid);
    return -1;
  }
  int32_t index =
      smldsUpdateFindMapIndexByLocalLuid(db->dbType, static_cast<uint32_t>(item->localLuid));
  if (index < 0) {
    answer(ws, item, cmd, missing, nullptr, luid);
    return -1;
  }
  SmldsMapEntry e;
  smldsUpdateGetMapEntry(db->dbType, &e, index);
  // The top four bits of a local LUID carry the addition type: 0x20000005 is masked to 0x20000000
  // before the lookup.
  item->additionType = smldsUpdateGetAdditionType(db->dbType, e.localLuid & 0xF0000000u);
  // The server knows only the local LUID, so the store calls that follow depend on this value.
  item->pimDbLuid = e.pimDbLuid;
  item->mapIndex = static_cast<uint32_t>(index);
  return index;
}

// Called only for a failed add; results other than 2, 3 and 4 become 510.
const char *addCode(tPimResult r) {
  switch (r) {
    case 2:
      return "500";
    case 3:
      return "420";
    case 4:
      return "418";
    default:
      return "510";
  }
}

// Agrees with addCode on 2 and 3, but its fallback is 500, which also covers result 4.
const char *replaceCode(tPimResult r) {
  switch (r) {
    case 2:
      return "500";
    case 3:
      return "420";
    case 5:
      return "404";
    case 6:
      return "510";
    default:
      return "500";
  }
}

// The queues are looked at from the top on each call, so a delete that arrives later still goes
// ahead of waiting replaces and adds. apply is set only when a queue is returned.
TncList *firstQueue(SmldsGlobalWorkSpace *ws,
                    void (**apply)(SmldsGlobalWorkSpace *, SmldsSyncItemInfo *)) {
  if (tncListGetCount(ws->deleteList) > 0) {
    *apply = smldsHandleApplyDelete;
    return ws->deleteList;
  }
  if (tncListGetCount(ws->replaceList) > 0) {
    *apply = smldsHandleApplyReplace;
    return ws->replaceList;
  }
  if (tncListGetCount(ws->addList) > 0) {
    *apply = smldsHandleApplyAdd;
    return ws->addList;
  }
  return nullptr;
}

}  // namespace

int smldsHandleApplyNextItem() {
  SmldsGlobalWorkSpace *ws = smldsGlobalGetWorkSpace();
  if (!ws) return 0;
  void (*apply)(SmldsGlobalWorkSpace *, SmldsSyncItemInfo *) = nullptr;
  TncList *queue = firstQueue(ws, &apply);
  if (!queue) {
    // With nothing left to apply, types 1 to 4 post progress 15 to 18, and 0 tells the caller that
    // no item was handled.
    if (ws->currentDb && ws->currentDb->dbType >= 1 && ws->currentDb->dbType <= 4)
      smldsAgentPostProgress(14u + ws->currentDb->dbType);
    return 0;
  }
  void *element = nullptr;
  // Once popped, the item belongs to this function, which frees it after the call; the apply
  // functions must not keep a pointer to it.
  tncListPopFront(queue, &element);
  SmldsSyncItemInfo *item = static_cast<SmldsSyncItemInfo *>(element);
  apply(ws, item);
  smldsGlobalDeleteSyncItemInfo(item);
  return 1;
}

void smldsHandleApplyAdd(SmldsGlobalWorkSpace *ws, SmldsSyncItemInfo *item) {
  SmldsSyncDbInfo *db = item->dbInfo;
  if (!db) {
    answer(ws, item, "Add", "500", item->sourceUri, nullptr);
    return;
  }
  // The entry first: at the table's cap nothing is stored that no map could hold.
  int32_t index = smldsUpdateFindEmptyMapTableIndex(db->dbType);
  if (index < 0) {
    answer(ws, item, "Add", "510", item->sourceUri, nullptr);
    return;
  }
  tPimResult r = smldsDBAddItem(ws, db->dbType, item);
  if (r != SMLDS_PIM_OK) {
    answer(ws, item, "Add", addCode(r), item->sourceUri, nullptr);
    return;
  }
  // The number and the addition type share one value: number 5 with mask 0x20000000 gives
  // 0x20000005, sent to the server as the decimal text 536870917.
  uint32_t local = smldsUpdateNewLocalLuid(db->dbType) |
                   smldsUpdateGetAdditionMask(db->dbType, item->additionType);
  smldsUpdateSaveMapInfo(db->dbType, static_cast<uint32_t>(item->targetParent), local,
                         item->pimDbLuid, index, SMLDS_UPDATE_AGENT_ADD);
  char text[16];
  tncItoa(static_cast<int32_t>(local), text, 10);
  // This pairs the new local LUID with the server's own ID, so that later commands can name the
  // item by the local one.
  smldsBuildMakeMapItem(ws, db, text, item->sourceUri);
  answer(ws, item, "Add", "201", item->sourceUri, nullptr);
  smldsUpdateSaveUpdateList(SMLDS_NOTIFY_ADD, db->dbType, item->pimDbLuid, item->additionType);
  increment(ws, db, &SmldsSyncDbBlock::addedCount);
}

void smldsHandleApplyReplace(SmldsGlobalWorkSpace *ws, SmldsSyncItemInfo *item) {
  char luid[16];
  tncItoa(item->localLuid, luid, 10);
  int32_t index = mappedEntry(ws, item, "Replace", "404", luid);
  if (index < 0) return;
  SmldsSyncDbInfo *db = item->dbInfo;
  const char *code = nullptr;
  if (db->dbType == SMLDS_DB_TYPE_CALENDAR) {
    int32_t c = smldsDBIsDifferentCalendarCategory(ws, db->dbType, item);
    if (c == 2) {
      // Deleted and added again: the one entry of this local LUID follows.
      smldsUpdateRemapPimDbLuid(db->dbType, index, item->pimDbLuid);
      code = "200";
    } else if (c == 3 || c == 4) {
      code = "510";
    }
  }
  // No code yet means another database, or a calendar result of 0 or 1, so the normal replace
  // runs.
  if (!code) {
    tPimResult r = smldsDBReplaceItem(ws, db->dbType, item);
    bool added = false;
    // The map knew the item but the store has lost it, so the Replace is carried out as an add.
    if (r == SMLDS_PIM_NOT_FOUND) {
      r = smldsDBAddItem(ws, db->dbType, item);
      added = r == SMLDS_PIM_OK || r == 1;
    } else if (r == 1) {
      added = true;
    }
    if (added) {
      // A replace result of 1 comes here too. The entry keeps its local LUID and only the PIM DB
      // LUID changes, so no Map item goes to the server.
      smldsUpdateRemapPimDbLuid(db->dbType, index, item->pimDbLuid);
      smldsUpdateSaveUpdateList(SMLDS_NOTIFY_ADD, db->dbType, item->pimDbLuid, item->additionType);
      code = "201";
    } else if (r == SMLDS_PIM_OK) {
      smldsUpdateSaveMapInfo(db->dbType, 0, 0, 0, index, SMLDS_UPDATE_AGENT_REPLACE);
      smldsUpdateSaveUpdateList(SMLDS_NOTIFY_REPLACE, db->dbType, item->pimDbLuid,
                                item->additionType);
      code = "200";
    } else {
      code = replaceCode(r);
    }
  }
  answer(ws, item, "Replace", code, nullptr, luid);
  // Both 200 and 201 count as replaced; codes starting with 4 or 5 do not.
  if (code[0] == '2') increment(ws, db, &SmldsSyncDbBlock::replacedCount);
}

void smldsHandleApplyDelete(SmldsGlobalWorkSpace *ws, SmldsSyncItemInfo *item) {
  char luid[16];
  tncItoa(item->localLuid, luid, 10);
  // An unmapped LUID is answered 211 here, where a Replace gets 404.
  int32_t index = mappedEntry(ws, item, "Delete", "211", luid);
  if (index < 0) return;
  SmldsSyncDbInfo *db = item->dbInfo;
  tPimResult r = smldsDBDeleteItem(ws, db->dbType, item);
  if (r == SMLDS_PIM_OK || r == SMLDS_PIM_NOT_FOUND) {
    // An item the store no longer has still leaves the map.
    smldsUpdateSaveMapInfo(db->dbType, 0, 0, 0, index, SMLDS_UPDATE_AGENT_DELETE);
  }
  // Only a real deletion is put on the update list and counted; an item already gone is answered
  // 211.
  if (r == SMLDS_PIM_OK) {
    answer(ws, item, "Delete", "200", nullptr, luid);
    smldsUpdateSaveUpdateList(SMLDS_NOTIFY_DELETE, db->dbType, item->pimDbLuid, item->additionType);
    increment(ws, db, &SmldsSyncDbBlock::deletedCount);
  } else {
    answer(ws, item, "Delete", r == SMLDS_PIM_NOT_FOUND ? "211" : "500", nullptr, luid);
  }
}
