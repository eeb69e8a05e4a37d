// The database bridge's item operations: one row of PIM adapter calls per
// database type (contacts in the phone storage).
#include "smlds_db.h"

#include "smlds_pim_adapter.h"
#include "smlds_update.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"

namespace {

// Routes the item operations of a sync to the PIM adapter through a table with one row of function
// pointers per database type. The public functions look up the row, pass on the item's text and
// identifier, log the outcome and mostly return the adapter's result unchanged. Adding reports the
// new database identifier back in the item, and replacing, deleting and reading use that
// identifier. Types outside 1 to 4 have no row and are answered without calling the adapter.
struct DbOps {
  tPimResult (*start)();
  tPimResult (*end)();
  tPimResult (*add)(int32_t *id, const char *text, int32_t serverType);
  tPimResult (*replace)(int32_t id, const char *text, int32_t serverType);
  tPimResult (*remove)(int32_t id);
  tPimResult (*get)(int32_t id, char **text, int32_t serverType);
  tPimResult (*removeAll)();
};

// The row position is the database type minus one: contacts, calendar, tasks, memos. Reordering
// rows would send items to the wrong store. The lambdas fix the storage argument or drop the
// server type where an adapter call has a different signature.
const DbOps kOps[] = {
    {smldsPimAdapterPhonebookDBStart, smldsPimAdapterPhonebookDBEnd,
     [](int32_t *id, const char *t, int32_t st) {
       return smldsPimAdapterAddPhonebook(SMLDS_STORAGE_PHONE, id, t, st);
     },
     [](int32_t id, const char *t, int32_t st) {
       return smldsPimAdapterReplacePhonebook(SMLDS_STORAGE_PHONE, id, t, st);
     },
     [](int32_t id) { return smldsPimAdapterDeleteContact(SMLDS_STORAGE_PHONE, id); },
     [](int32_t id, char **t, int32_t) {
       return smldsPimAdapterGetPhonebook(SMLDS_STORAGE_PHONE, id, t);
     },
     [] { return smldsPimAdapterDeleteAllPhonebook(SMLDS_STORAGE_PHONE); }},
    {smldsPimAdapterCalendarDBStart, smldsPimAdapterCalendarDBEnd, smldsPimAdapterAddCalendar,
     smldsPimAdapterReplaceCalendar, smldsPimAdapterDeleteCalendar,
     [](int32_t id, char **t, int32_t) { return smldsPimAdapterGetCalendar(id, t); },
     [] { return smldsPimAdapterDeleteAllCalendar(SMLDS_CALENDAR_EVENTS); }},
    {smldsPimAdapterTaskDBStart, smldsPimAdapterTaskDBEnd,
     [](int32_t *id, const char *t, int32_t) { return smldsPimAdapterAddTask(id, t); },
     [](int32_t id, const char *t, int32_t) { return smldsPimAdapterReplaceTask(id, t); },
     smldsPimAdapterDeleteTask,
     [](int32_t id, char **t, int32_t) { return smldsPimAdapterGetTask(id, t); },
     smldsPimAdapterDeleteAllTask},
    {smldsPimAdapterMemoDBStart, smldsPimAdapterMemoDBEnd, smldsPimAdapterAddNote,
     smldsPimAdapterReplaceNote, smldsPimAdapterDeleteNote, smldsPimAdapterGetNote,
     smldsPimAdapterDeleteAllNote},
};

// Type 1 gives row 0 and type 4 gives row 3; 0 and anything above 4 give null, which callers must
// check.
const DbOps *ops(uint8_t dbType) {
  return dbType >= 1 && dbType <= 4 ? &kOps[dbType - 1] : nullptr;
}

// Without a workspace the adapter is told server type 0.
int32_t serverTypeOf(const SmldsGlobalWorkSpace *ws) {
  return ws ? static_cast<int32_t>(ws->serverType) : 0;
}

// Missing data becomes an empty text, so the adapter never gets null. No length goes along, so
// item->data must be zero-terminated.
const char *textOf(const SmldsSyncItemInfo *item) {
  return item && item->data ? reinterpret_cast<const char *>(item->data) : "";
}

}  // namespace

tPimResult smldsDBStart(uint8_t dbType) {
  const DbOps *o = ops(dbType);
  tPimResult r = o ? o->start() : 0;
  tncLogPrint("smldsDBStart nDBType=%d nRet=%d", dbType, r);
  return r;
}

tPimResult smldsDBEnd(uint8_t dbType) {
  const DbOps *o = ops(dbType);
  // An unknown type yields 3 here but 0 from smldsDBStart, so the two results cannot be read
  // alike.
  tPimResult r = o ? o->end() : 3;
  tncLogPrint("smldsDBEnd nDBType=%d nRet=%d", dbType, r);
  return r;
}

tPimResult smldsDBAddItem(SmldsGlobalWorkSpace *ws, uint8_t dbType, SmldsSyncItemInfo *item) {
  tncLogText("smldsDBAddItem");
  const DbOps *o = ops(dbType);
  if (!o || !item) return 0;
  int32_t id = 0;
  tPimResult r = o->add(&id, textOf(item), serverTypeOf(ws));
  // The new identifier is stored only on success; after a failure the item keeps its earlier
  // pimDbLuid.
  if (r == SMLDS_PIM_OK) item->pimDbLuid = static_cast<uint32_t>(id);
  tncLogPrint("Add Item Return = %d  nPimDBLuid = %d", r, static_cast<int32_t>(item->pimDbLuid));
  return r;
}

// Addresses the record by pimDbLuid; localLuid appears only in the log. The item itself is not
// changed.
tPimResult smldsDBReplaceItem(SmldsGlobalWorkSpace *ws, uint8_t dbType, SmldsSyncItemInfo *item) {
  tncLogText("smldsDBReplaceItem");
  const DbOps *o = ops(dbType);
  if (!o || !item) return 0;
  tPimResult r = o->replace(static_cast<int32_t>(item->pimDbLuid), textOf(item), serverTypeOf(ws));
  tncLogPrint("Replace Item Return = %d  nLocalLuid = %d", r, item->localLuid);
  return r;
}

tPimResult smldsDBDeleteItem(SmldsGlobalWorkSpace *, uint8_t dbType, SmldsSyncItemInfo *item) {
  tncLogText("smldsDBDeleteItem");
  const DbOps *o = ops(dbType);
  if (!o || !item) return 0;
  tPimResult r = o->remove(static_cast<int32_t>(item->pimDbLuid));
  tncLogPrint("Delete Item Return = %d  nLocalLuid = %d", r, item->localLuid);
  return r;
}

// Reads one record as text, which the caller owns and must free on success. On any other result
// *data is null and *length 0, because both are cleared first. mapIndex is only logged.
tPimResult smldsDBGetItem(SmldsGlobalWorkSpace *ws, uint8_t dbType, int32_t mapIndex,
                          uint32_t pimDbLuid, uint32_t localLuid, char **data, uint32_t *length) {
  tncLogPrint("smldsDBGetItem nDBType=%d nIndex=%d", dbType, mapIndex);
  *data = nullptr;
  *length = 0;
  (void)localLuid;  // the adapter keeps one calendar store for every addition type
  const DbOps *o = ops(dbType);
  if (!o) return 0;
  char *text = nullptr;
  tPimResult r = o->get(static_cast<int32_t>(pimDbLuid), &text, serverTypeOf(ws));
  if (r != SMLDS_PIM_OK) {
    tncMemFree(text);
    return r;
  }
  // A successful read without text is turned into a failure, so callers that test for SMLDS_PIM_OK
  // can use the text without a further check.
  if (!text) return SMLDS_PIM_FAIL;  // a read without a text
  *data = text;
  *length = tncStrLen(text);
  return r;
}

// Empties the store first and then reports the deletion to the update list, which also happens for
// a type without a row. The return value is a constant 0 and says nothing about the adapter's
// result.
tPimResult smldsDBDeleteAllItem(uint8_t dbType, uint32_t additionType) {
  tncLogText("smldsDBDeleteAllItem");
  if (const DbOps *o = ops(dbType)) o->removeAll();
  smldsUpdateSaveUpdateList(SMLDS_NOTIFY_DELETE_ALL, dbType, 0, additionType);
  return 0;
}
