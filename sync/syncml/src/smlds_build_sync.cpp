// The phone's changes in a message: one Sync per database with its Deletes,
// Adds and Replaces taken from the map table, one item per command, within
// the message budget, and items larger than the room left sent in chunks.
#include "smlds_agent_notify.h"
#include "smlds_build.h"
#include "smlds_db.h"
#include "smlds_update.h"
#include "tnc_byteorder.h"
#include "tnc_char.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"

namespace {

// Turns entries of the map table into Sync, Add, Replace and Delete commands while the encoder
// asks for them. The Sync callback picks the current database and announces its number of changes;
// the item callbacks then walk the table with one cursor and one count per kind. Each call yields
// at most one command and reports 1 once the message has no room. An object too large for the
// message is parked in the workspace and sent in chunks over several messages, while its table
// entry stays current until the last chunk.
SmldsGlobalWorkSpace *wsOf(void *user) {
  return static_cast<SmldsGlobalWorkSpace *>(user);
}

// The usable part of the message after the reserved margin. A limit at or below the margin gives 0
// rather than an unsigned wrap.
uint32_t budget(const SmldsGlobalWorkSpace *ws) {
  return ws->maxMsgSize > SMLDS_MESSAGE_MARGIN ? ws->maxMsgSize - SMLDS_MESSAGE_MARGIN : 0;
}

// Tells whether the message must be closed before another command. A started chunk blocks further
// item commands but not a Sync, hence the itemCommand switch.
bool full(const SmldsGlobalWorkSpace *ws, uint32_t size, bool itemCommand) {
  if (size > budget(ws) || ws->suspendFlag || ws->itemCmdCount >= SMLDS_MAX_ITEM_COMMANDS)
    return true;
  return itemCommand && ws->largeObjectInMessage;
}

// Leaves out the Adds when the device is full: 4 Adds, 2 Replaces and 1 Delete then count as 3
// instead of 7.
int32_t pending(const SmldsSyncDbInfo *db) {
  return (db->deviceFull ? 0 : db->addCount) + db->replaceCount + db->deleteCount;
}

// Looks at the raw counts, including Adds; a count below zero is treated as used up.
void markDoneWhenEmpty(SmldsSyncDbInfo *db) {
  if (db->addCount <= 0 && db->replaceCount <= 0 && db->deleteCount <= 0) db->done = 1;
}

// Wraps the bytes without copying them. On success the record owns them; on null they remain the
// caller's to free.
TncWbxmlPcdata *stringData(uint8_t *bytes, uint32_t length) {
  TncWbxmlPcdata *p = static_cast<TncWbxmlPcdata *>(tncMemAlloc(sizeof(TncWbxmlPcdata)));
  if (!p) return nullptr;
  p->content = bytes;
  p->length = length;
  p->kind = TNC_PCDATA_STRING;
  return p;
}

// A new terminated copy of n bytes as the Item's Data.
bool setDataCopy(TncWbxmlItem *item, const uint8_t *bytes, uint32_t n) {
  uint8_t *copy = static_cast<uint8_t *>(tncMemAlloc(n + 1));
  if (!copy) return false;
  tncMemCpy(copy, bytes, n);
  // The old Data is released only after the copy exists, so a failed allocation leaves the item as
  // it was, and bytes may even lie inside the old Data.
  tncWbxmlDeletePcdata(item->Data);
  item->Data = stringData(copy, n);
  if (!item->Data) tncMemFree(copy);
  return item->Data != nullptr;
}

// Notes which database and table entry a command came from. The command is sent even if no action
// record could be created.
void recordAction(SmldsGlobalWorkSpace *ws, const char *name, SmldsSyncDbInfo *db, int32_t index) {
  SmldsAction *a = smldsGlobalCreateAction(ws, name);
  if (!a) return;
  a->dbInfo = db;
  a->mapIndex = static_cast<uint32_t>(index);
}

bool itemMetaCopy(const SmldsGlobalWorkSpace *ws) {
  return ws->version == TNC_SYNCML_12 && ws->serverType == 8;
}

// Puts a copy of the command's Meta on the item, replacing what the item had. Add and Replace
// share this helper, and each must have set its command Meta before the call.
void copyMetaToItem(TncWbxmlAdd *cmd, TncWbxmlItem *item) {
  if (!cmd->Meta) return;
  TncWbxmlMeta *meta = static_cast<TncWbxmlMeta *>(tncMemAlloc(sizeof(TncWbxmlMeta)));
  if (!meta) return;
  tncWbxmlDuplicateMeta(meta, cmd->Meta);
  tncWbxmlDeleteMeta(item->Meta);
  item->Meta = meta;
}

// Add (replace = false) or Replace: the next entry of this profile's flag.
int makeChangeItem(SmldsGlobalWorkSpace *ws, SmldsSyncDbInfo *db, TncWbxmlAdd **out, uint32_t size,
                   bool replace) {
  *out = nullptr;
  const uint8_t flag = replace ? 2 : 1;
  int32_t &cursor = replace ? db->replaceCursor : db->addCursor;
  int32_t &count = replace ? db->replaceCount : db->addCount;
  // An index out of range falls back to profile 0, so the flag array is never read beyond its end.
  uint8_t profile = ws->profileIndex < SMLDS_PROFILE_COUNT ? ws->profileIndex : 0;
  // The table is used up although the count still promises entries. Each such call takes one off,
  // so the count reaches 0 and the database can be marked done.
  if (cursor >= db->mapTableSize) {
    ++cursor;
    --count;
    return 2;
  }
  for (int32_t i = cursor; i < db->mapTableSize; ++i) {
    SmldsMapEntry e;
    if (smldsUpdateGetMapEntry(db->dbType, &e, i) != TNC_SUCCESS) continue;
    if (e.updateFlag[profile] != flag || e.localLuid == 0) continue;
    char *text = nullptr;
    uint32_t length = 0;
    // While a large object is under way its text is already held in ws->sendObject, so the
    // database is not read again.
    if (!ws->sendingLargeObject && smldsDBGetItem(ws, db->dbType, i, e.pimDbLuid, e.localLuid,
                                                  &text, &length) != SMLDS_PIM_OK) {
      tncLogPrint("ERROR : Get Item Error. LUID = %d", static_cast<int32_t>(e.localLuid));
      --count;
      if (replace) {
        // An unreadable Replace entry is overwritten with an empty one, whereas an unreadable Add
        // entry stays in the table.
        SmldsMapEntry empty = {};
        smldsUpdatePutMapEntry(db->dbType, &empty, i);
      }
      continue;
    }
    TncWbxmlAdd *cmd = static_cast<TncWbxmlAdd *>(tncMemAlloc(sizeof(TncWbxmlAdd)));
    char *source = smldsBuildDecimal(e.localLuid);
    TncWbxmlItem *item = source ? smldsBuildNewItem(nullptr, source) : nullptr;
    tncMemFree(source);
    if (item && text) {
      item->Data = stringData(reinterpret_cast<uint8_t *>(text), length);
      // The item owns the text now; clearing the pointer prevents a second free in the failure
      // branch below.
      if (item->Data) text = nullptr;
    }
    // A continuing chunk has no Data yet, because smldsBuildCheckLargeObject fills it in; other
    // items must have theirs by now.
    bool ok = cmd && item && (ws->sendingLargeObject || item->Data) &&
              tncListCreate(&cmd->ItemList, item) == TNC_SUCCESS;
    if (!ok) {
      tncMemFree(text);
      tncWbxmlDeleteItem(item);
      tncWbxmlDeleteAdd(cmd);
      continue;  // out of memory: this entry is abandoned for now
    }
    cmd->CmdID = smldsBuildMakeCmdId(ws);
    cmd->Meta = smldsBuildNewMetaType(db->mimeType);
    // A Replace copies its Meta before the size check and an Add after it, so the total Size of a
    // chunked object reaches the item's Meta only for an Add.
    if (replace && itemMetaCopy(ws)) copyMetaToItem(cmd, item);
    uint8_t lo = smldsBuildCheckLargeObject(ws, item, size);
    if (!replace) tncLogPrint("smldsBuildMakeAddItem nLargeObjectState = %d", lo);
    if (lo == 1 && cmd->Meta) cmd->Meta->Size = smldsBuildDecimal(ws->sendObjectSize);
    if (!replace && itemMetaCopy(ws)) copyMetaToItem(cmd, item);
    switch (lo) {
      case 0:
      // The entry went out whole or with its last chunk, so it is recorded once and the cursor
      // moves past it.
      case 4:
        recordAction(ws, replace ? "Replace" : "Add", db, i);
        cursor = i + 1;
        --count;
        *out = cmd;
        return 2;
      case 1:
      // More chunks follow. Cursor and count stay put, so the next message finds the same entry
      // and goes on with it.
      case 2:
        *out = cmd;
        return 0;
      // Too little room to start a chunk: the command is dropped and the entry is tried again in
      // the next message.
      default:
        tncWbxmlDeleteAdd(cmd);
        return 1;
    }
  }
  tncLogText(replace ? "ERROR : Not Found Replace Update Item"
                     : "ERROR : Not Found Add Update Item");
  cursor = db->mapTableSize;  // the next call brings the count down
  return 2;
}

// Add, Replace and Delete builders share one shape.
template <typename T>
uint8_t buildItem(void *user, T **out, uint32_t size, int32_t SmldsSyncDbInfo::*count,
                  int (*maker)(SmldsGlobalWorkSpace *, SmldsSyncDbInfo *, T **, uint32_t)) {
  *out = nullptr;
  SmldsGlobalWorkSpace *ws = wsOf(user);
  if (full(ws, size, true)) return 1;
  SmldsSyncDbInfo *db = ws->currentDb;
  if (ws->state != 1 || !db) return 0;
  if (db->*count <= 0) {
    markDoneWhenEmpty(db);
    return 0;
  }
  int r = maker(ws, db, out, size);
  if (r == 1) return 1;
  if (*out) {
    ++ws->itemCmdCount;
    // A chunk with more to follow has to be the last item of its message, so this flag makes
    // full() refuse the next one.
    if (r == 0) ws->largeObjectInMessage = 1;
  }
  return 0;
}

int deleteMaker(SmldsGlobalWorkSpace *ws, SmldsSyncDbInfo *db, TncWbxmlDelete **out, uint32_t) {
  return smldsBuildMakeDeleteItem(ws, db, out);
}

}  // namespace

// Fits the item's Data into the remaining room and returns 0 if it fits whole, 1 for a first
// chunk, 2 for a middle one, 3 if there is too little room to start, and 4 for the last. With 5000
// bytes and a room of 2000 each time, provided that is at least SMLDS_MIN_CHUNK, three messages
// carry 2000, 2000 and 1000 bytes and return 1, 2 and 4.
uint8_t smldsBuildCheckLargeObject(SmldsGlobalWorkSpace *ws, TncWbxmlItem *item, uint32_t size) {
  uint32_t room = size < budget(ws) ? budget(ws) - size : 0;
  if (ws->sendingLargeObject) {
    uint32_t remaining = ws->sendObjectSize - ws->sentSoFar;
    if (remaining > room) {
      setDataCopy(item, ws->sendObject + ws->sentSoFar, room);
      item->MoreData = 1;
      ws->sentSoFar += room;
      return 2;
    }
    setDataCopy(item, ws->sendObject + ws->sentSoFar, remaining);
    ws->sendingLargeObject = 0;
    // The last part has been copied into the item by now, so the parked object can go and the
    // state is reset for the next one.
    tncMemFree(ws->sendObject);
    ws->sendObject = nullptr;
    ws->sendObjectSize = 0;
    ws->sentSoFar = 0;
    return 4;
  }
  uint32_t length = item->Data ? item->Data->length : 0;
  if (length <= room) return 0;
  if (room < SMLDS_MIN_CHUNK) return 3;
  tncMemFree(ws->sendObject);
  ws->sendObject = item->Data->content;
  ws->sendObjectSize = length;
  // The workspace takes over the full buffer. The item must let go of it first, because
  // setDataCopy deletes the old Data.
  item->Data->content = nullptr;
  item->Data->length = 0;
  ws->sendingLargeObject = 1;
  setDataCopy(item, ws->sendObject, room);
  ws->sentSoFar = room;
  item->MoreData = 1;
  return 1;
}

int smldsBuildMakeAddItem(SmldsGlobalWorkSpace *ws, SmldsSyncDbInfo *db, TncWbxmlAdd **out,
                          uint32_t size) {
  tncLogText("smldsBuildMakeAddItem");
  return makeChangeItem(ws, db, out, size, false);
}

// Passing out straight on works because TncWbxmlReplace and TncWbxmlAdd are the same type.
int smldsBuildMakeReplaceItem(SmldsGlobalWorkSpace *ws, SmldsSyncDbInfo *db, TncWbxmlReplace **out,
                              uint32_t size) {
  return makeChangeItem(ws, db, out, size, true);
}

// Finds the next entry with a deleted identifier for this profile and builds a Delete that names
// it. No room check is needed beyond full(), as the item carries no Data. If memory runs out,
// cursor and count are unchanged and the same entry is tried again.
int smldsBuildMakeDeleteItem(SmldsGlobalWorkSpace *ws, SmldsSyncDbInfo *db, TncWbxmlDelete **out) {
  *out = nullptr;
  uint8_t profile = ws->profileIndex < SMLDS_PROFILE_COUNT ? ws->profileIndex : 0;
  if (db->deleteCursor >= db->mapTableSize) {
    ++db->deleteCursor;
    --db->deleteCount;
    return 2;
  }
  for (int32_t i = db->deleteCursor; i < db->mapTableSize; ++i) {
    SmldsMapEntry e;
    if (smldsUpdateGetMapEntry(db->dbType, &e, i) != TNC_SUCCESS || !e.deletedLuid[profile])
      continue;
    TncWbxmlDelete *cmd = static_cast<TncWbxmlDelete *>(tncMemAlloc(sizeof(TncWbxmlDelete)));
    char *source = smldsBuildDecimal(e.deletedLuid[profile]);
    TncWbxmlItem *item = source ? smldsBuildNewItem(nullptr, source) : nullptr;
    tncMemFree(source);
    if (!cmd || !item || tncListCreate(&cmd->ItemList, item) != TNC_SUCCESS) {
      tncWbxmlDeleteItem(item);
      tncMemFree(cmd);
      return 2;
    }
    cmd->CmdID = smldsBuildMakeCmdId(ws);
    recordAction(ws, "Delete", db, i);
    db->deleteCursor = i + 1;
    --db->deleteCount;
    *out = cmd;
    return 2;
  }
  tncLogText("ERROR : Not Found Delete Update Item");
  db->deleteCursor = db->mapTableSize;  // the next call brings the count down
  return 2;
}

uint8_t smldsBuildCmdSync(void *user, TncWbxmlSync **out, uint32_t size) {
  *out = nullptr;
  SmldsGlobalWorkSpace *ws = wsOf(user);
  if (full(ws, size, false)) return 1;
  if (ws->state != 1) return 0;
  SmldsSyncDbInfo *db = nullptr;
  // Takes the first database in list order that has changes or is not done. A database that did
  // not fit into one message is thus chosen again in the next, with a fresh Sync.
  for (TncListNode *n = ws->dbList ? ws->dbList->head : nullptr; n && !db; n = n->next) {
    SmldsSyncDbInfo *d = static_cast<SmldsSyncDbInfo *>(n->element);
    if (pending(d) != 0 || !d->done) db = d;
  }
  if (!db) {
    smldsAgentPostProgress(14);
    return 0;
  }
  TncWbxmlSync *sync = static_cast<TncWbxmlSync *>(tncMemAlloc(sizeof(TncWbxmlSync)));
  if (!sync) return 0;
  int32_t count = pending(db);
  if (count < 0) count = 0;
  sync->CmdID = smldsBuildMakeCmdId(ws);
  sync->Target = static_cast<TncWbxmlTarget *>(tncMemAlloc(sizeof(TncWbxmlTarget)));
  if (sync->Target) sync->Target->LocURI = tncStrDup(db->remoteUri);
  sync->Source = static_cast<TncWbxmlSource *>(tncMemAlloc(sizeof(TncWbxmlSource)));
  if (sync->Source) sync->Source->LocURI = tncStrDup(db->localUri);
  sync->NumberOfChanges = smldsBuildDecimal(static_cast<uint32_t>(count));
  // Database types start at 1, so type 1 uses slot 0; other values have no slot and are skipped.
  if (ws->syncInfo && db->dbType >= 1 && db->dbType <= SMLDS_SYNC_DB_COUNT)
    tncPutLe32(ws->syncInfo->db[db->dbType - 1].sentChanges, static_cast<uint32_t>(count));
  smldsAgentPostProgress(3u + db->dbType);
  // A database without changes still gets its Sync, with NumberOfChanges 0, and is finished at
  // once.
  if (count == 0) db->done = 1;
  ws->currentDb = db;
  *out = sync;
  return 0;
}

uint8_t smldsBuildCmdAdd(void *user, TncWbxmlAdd **out, uint32_t size) {
  SmldsGlobalWorkSpace *ws = wsOf(user);
  SmldsSyncDbInfo *db = ws->currentDb;
  // On a full device the remaining Adds are cancelled rather than sent. Once the Replace and
  // Delete counts are used up too, their builders mark the database done.
  if (!full(ws, size, true) && ws->state == 1 && db && db->deviceFull) {
    *out = nullptr;
    db->addCount = 0;
    return 0;
  }
  return buildItem<TncWbxmlAdd>(user, out, size, &SmldsSyncDbInfo::addCount, smldsBuildMakeAddItem);
}

uint8_t smldsBuildCmdReplace(void *user, TncWbxmlReplace **out, uint32_t size) {
  return buildItem<TncWbxmlReplace>(user, out, size, &SmldsSyncDbInfo::replaceCount,
                                    smldsBuildMakeReplaceItem);
}

uint8_t smldsBuildCmdDelete(void *user, TncWbxmlDelete **out, uint32_t size) {
  return buildItem<TncWbxmlDelete>(user, out, size, &SmldsSyncDbInfo::deleteCount, deleteMaker);
}
