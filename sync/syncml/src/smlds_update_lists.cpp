// The two session lists that keep the phone's change notifications and the
// agent's own writes apart, and the phone notifications themselves.
#include "smlds_update.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

// All four fields must agree; the same item with another kind of change is a different entry.
bool equal(const SmldsUpdateListEntry *e, uint8_t n, uint8_t type, uint32_t pim, uint32_t add) {
  return e->notifyType == n && e->dbType == type && e->pimDbLuid == pim && e->additionType == add;
}

// Removes an equal entry from `other` (the echo of this change), else
// appends a new one to `own`.
void cancelOrAppend(TncList *other, TncList **own, uint8_t n, uint8_t type, uint32_t pim,
                    uint32_t add, const char *saved) {
  // Each list is created with its first entry, so the opposite one may still be null.
  if (other) {
    for (TncListNode *node = other->head; node; node = node->next) {
      SmldsUpdateListEntry *e = static_cast<SmldsUpdateListEntry *>(node->element);
      // One match is used up by one change. If the agent's write (add, type 1, LUID 7, addition 0)
      // is in one list, the phone's equal notification removes it and records nothing; a second
      // equal notification finds no match and is stored as a real change.
      if (equal(e, n, type, pim, add)) {
        tncListRemove(other, e, nullptr);
        return;
      }
    }
  }
  SmldsUpdateListEntry *e =
      static_cast<SmldsUpdateListEntry *>(tncMemAlloc(sizeof(SmldsUpdateListEntry)));
  // Without memory the change is dropped, and the callers are not told.
  if (!e) return;
  *e = {n, type, pim, add};
  // The address of the list pointer is needed because the first entry creates the list.
  TncErrorCode r = *own ? tncListAppend(*own, e) : tncListCreate(own, e);
  // The list did not take the entry, so it is still freed here.
  if (r != TNC_SUCCESS) {
    tncMemFree(e);
    return;
  }
  tncLogText(saved);
}

void logArguments(uint8_t n, uint8_t type, uint32_t pim, uint32_t add) {
  tncLogPrint("nNotifyType=%d nDBType=%d  nPimDBLuid=%d nAdditionType=%u", n, type,
              static_cast<int32_t>(pim), add);
}

// A sync mode other than 0 means that a session is in progress; this decides whether a
// notification is held back or written to the map table at once.
bool running() {
  return smldsGlobalGetSyncMode() != 0;
}

}  // namespace

// Records a write of the agent's own. It works whichever side reports first: a waiting phone
// notification is cancelled, otherwise the write waits for its echo. Without a workspace nothing
// is recorded, yet the result is still 1.
int smldsUpdateSaveUpdateList(uint8_t n, uint8_t type, uint32_t pim, uint32_t add) {
  tncLogText("smldsUpdateSaveUpdateList");
  logArguments(n, type, pim, add);
  SmldsGlobalWorkSpace *ws = g_ptsmldsGlobalWorkSpace;
  if (ws)
    cancelOrAppend(ws->notifyList, &ws->updateReceiveList, n, type, pim, add,
                   "save ptUpdateReceiveList");
  return 1;
}

// The mirror of smldsUpdateSaveUpdateList with the two lists exchanged, so what remains in
// notifyList are changes that the agent did not cause.
int smldsUpdateSaveNotifyList(uint8_t n, uint8_t type, uint32_t pim, uint32_t add) {
  tncLogText("smldsUpdateSaveNotifyList");
  logArguments(n, type, pim, add);
  SmldsGlobalWorkSpace *ws = g_ptsmldsGlobalWorkSpace;
  if (ws)
    cancelOrAppend(ws->updateReceiveList, &ws->notifyList, n, type, pim, add,
                   "save ptUpdateNotifyList");
  return 1;
}

// During a run the notification is only recorded, because it may be the echo of an item the agent
// has just added.
void smldsUpdateNotifyPimAddItem(uint8_t type, uint32_t pim, uint32_t add) {
  tncLogPrint("smldsUpdateNotifyPimAddItem nDBType=%d nPimDBLuid=%x nAdditionType=%x", type, pim,
              add);
  if (running()) {
    smldsUpdateSaveNotifyList(SMLDS_NOTIFY_ADD, type, pim, add);
    return;
  }
  // The entry is found before a LUID is drawn, so a full table does not use one up.
  int32_t index = smldsUpdateFindEmptyMapTableIndex(type);
  if (index < 0) return;
  uint32_t local = smldsUpdateNewLocalLuid(type);
  tncLogPrint("nLocalLuid : %u", local);
  // The addition type is kept in the top four bits of the local LUID: calendar LUID 5 with
  // addition type 2 is stored as 0xF0000005. Other databases get a mask of 0 and keep 5.
  local |= smldsUpdateGetAdditionMask(type, add);
  smldsUpdateSaveMapInfo(type, 0, local, pim, index, SMLDS_UPDATE_PHONE_ADD);
}

namespace {

// A phone replace or delete: to the notify list during a run, else to the
// item's map entry.
void notifyChange(const char *name, uint8_t notifyType, uint8_t updateType, uint8_t type,
                  uint32_t pim, uint32_t add) {
  tncLogPrint("%s nDBType=%d nPimDBLuid=%d nAdditionType=%u", name, type, static_cast<int32_t>(pim),
              add);
  if (running()) {
    smldsUpdateSaveNotifyList(notifyType, type, pim, add);
    return;
  }
  // An item without a map entry gives -1 and the change is ignored.
  int32_t index = smldsUpdateFindMapIndexByPimDBLuid(type, pim, add);
  // The LUID arguments are zero because replace and delete work on the identifiers already in the
  // entry.
  if (index >= 0) smldsUpdateSaveMapInfo(type, 0, 0, 0, index, updateType);
}

}  // namespace

void smldsUpdateNotifyPimReplaceItem(uint8_t type, uint32_t pim, uint32_t add) {
  notifyChange("smldsUpdateNotifyPimReplaceItem", SMLDS_NOTIFY_REPLACE, SMLDS_UPDATE_PHONE_REPLACE,
               type, pim, add);
}

void smldsUpdateNotifyPimDeleteItem(uint8_t type, uint32_t pim, uint32_t add) {
  notifyChange("smldsUpdateNotifyPimDeleteItem", SMLDS_NOTIFY_DELETE, SMLDS_UPDATE_PHONE_DELETE,
               type, pim, add);
}

// No single item is meant, so the recorded notification carries LUID 0.
void smldsUpdateNotifyPimDeleteAllItem(uint8_t type, uint32_t add) {
  tncLogText("smldsUpdateNotifyPimDeleteAllItem");
  if (running()) {
    smldsUpdateSaveNotifyList(SMLDS_NOTIFY_DELETE_ALL, type, 0, add);
    return;
  }
  // For the calendar, only addition type 1 clears the table; a notification for another addition
  // type changes nothing.
  if (type == SMLDS_DB_TYPE_CALENDAR && add != 1) return;
  SmldsMapTableRange range;
  smldsUpdateGetMapTableRange(&range, type);
  // The range is inclusive, so an empty table still makes one turn with index 0, which
  // smldsUpdateSaveMapInfo gives up on because the entry cannot be read. Free entries are skipped
  // there too.
  for (int32_t i = range.first; i <= range.last; ++i)
    smldsUpdateSaveMapInfo(type, 0, 0, 0, i, SMLDS_UPDATE_PHONE_DELETE);
}

// Applies the phone changes held back during a run to the map tables. The sync mode must be back
// to 0 before this is called: otherwise each call below would record its change in the lists
// again, while notifyList is being walked.
void smldsUpdateSaveNotifyMapTable() {
  tncLogText("smldsUpdateSaveNotifyMapTable");
  SmldsGlobalWorkSpace *ws = g_ptsmldsGlobalWorkSpace;
  if (!ws || !ws->notifyList) return;
  // Entries are replayed in the order they arrived, so an item added and then replaced has its map
  // entry by the time the replace looks for it.
  for (TncListNode *n = ws->notifyList->head; n; n = n->next) {
    const SmldsUpdateListEntry *e = static_cast<const SmldsUpdateListEntry *>(n->element);
    switch (e->notifyType) {
      case SMLDS_NOTIFY_ADD:
        smldsUpdateNotifyPimAddItem(e->dbType, e->pimDbLuid, e->additionType);
        break;
      case SMLDS_NOTIFY_REPLACE:
        smldsUpdateNotifyPimReplaceItem(e->dbType, e->pimDbLuid, e->additionType);
        break;
      case SMLDS_NOTIFY_DELETE:
        smldsUpdateNotifyPimDeleteItem(e->dbType, e->pimDbLuid, e->additionType);
        break;
      case SMLDS_NOTIFY_DELETE_ALL:
        smldsUpdateNotifyPimDeleteAllItem(e->dbType, e->additionType);
        break;
      default:
        break;
    }
  }
  // Emptied so that a second call does not apply the same changes twice.
  tncListClear(ws->notifyList, nullptr);
}
