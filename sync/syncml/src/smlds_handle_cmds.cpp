// The decoder's handlers for the session commands: SyncHdr, Alert (and the
// zero packet's Alerts), Status with the error classes, Sync, Get and the
// end of a message; the commands the phone does not handle are dropped.
#include <stdio.h>

#include "smlds_agent_notify.h"
#include "smlds_build.h"
#include "smlds_handle.h"
#include "smlds_update.h"
#include "tnc_base64.h"
#include "tnc_byteorder.h"
#include "tnc_char.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"
#include "tnc_transport.h"

namespace {

// Reacts to each command the decoder reads from a server message, with the workspace passed as
// user pointer. SyncHdr, Alert, Sync and Get queue a Status in answer, while a received Status
// settles the action of the command it refers to and sets the class values that tell how the
// session stands. Alert must accept a database before its Sync data is of use, and the end of the
// message chooses the next state from the classes and queues gathered before it. Zero-packet
// Alerts use a handler table of their own and change only the profile blocks.
SmldsGlobalWorkSpace *wsOf(void *user) {
  return static_cast<SmldsGlobalWorkSpace *>(user);
}

const char *locUri(const TncWbxmlSource *s) {
  return s ? s->LocURI : nullptr;
}
const char *locUri(const TncWbxmlTarget *t) {
  return t ? t->LocURI : nullptr;
}

// The first string creates the list and later ones are appended. The list owns the copy; on
// failure it is freed here.
bool appendString(TncList **list, const char *text) {
  char *copy = tncStrDup(text);
  if (!copy) return false;
  TncErrorCode r = *list ? tncListAppend(*list, copy) : tncListCreate(list, copy);
  if (r != TNC_SUCCESS) tncMemFree(copy);
  return r == TNC_SUCCESS;
}

// The code of a Status; a Status without Data is code 0.
int32_t codeOf(const TncWbxmlStatus *s) {
  return s->Data ? tncAtoi(s->Data) : 0;
}

// The whole URI has to match here, unlike the prefix match in smldsHandleCmdStartSync.
SmldsSyncDbInfo *dbByRemoteUri(SmldsGlobalWorkSpace *ws, const char *uri) {
  if (!uri || !ws->dbList) return nullptr;
  for (TncListNode *n = ws->dbList->head; n; n = n->next) {
    SmldsSyncDbInfo *db = static_cast<SmldsSyncDbInfo *>(n->element);
    if (db->remoteUri && tncStrCmp(db->remoteUri, uri) == 0) return db;
  }
  return nullptr;
}

// Only class 0, from 200 or 212, lets smldsHandleCmdEndSyncml move the session on.
uint8_t headerClass(const SmldsGlobalWorkSpace *ws, int32_t code, bool challenge) {
  uint8_t c;
  switch (code) {
    case 200:
    case 212:
      c = 0;
      break;
    case 401:
      // A 401 with a challenge gives 12 and one without gives 2. Server type 3 over HTTP gets 2 in
      // both cases.
      c = challenge && !(ws->serverType == 3 && ws->httpFlag) ? 12 : 2;
      break;
    case 402:
      c = 4;
      break;
    case 407:
      c = 3;
      break;
    case 417:
      c = 5;
      break;
    case 101:
      c = 6;
      break;
    default:
      c = 1;
      break;
  }
  if (ws->serverType == 3) {
    static const int32_t kOverride[][2] = {{500, 10}, {510, 11}, {513, 9},
                                           {503, 6},  {303, 7},  {403, 8}};
    // Server type 3 replaces the class found above for these codes: 503 first gets 1 from the
    // default and then becomes 6, the same as 101.
    for (const auto &o : kOverride)
      if (code == o[0]) c = static_cast<uint8_t>(o[1]);
  }
  return c;
}

// Class 0 means the change is settled and its map flag can be cleared. That includes 207 and 404,
// and for server type 3 also 208, 213 and 409.
uint8_t itemClass(const SmldsGlobalWorkSpace *ws, int32_t code) {
  uint8_t c;
  switch (code) {
    case 200:
    case 201:
    case 207:
    case 404:
      c = 0;
      break;
    case 418:
      c = 3;
      break;
    case 420:
      c = 2;
      break;
    case 510:
      c = 5;
      break;
    default:
      c = 1;
      break;
  }
  if (ws->serverType == 3) {
    if (code == 208 || code == 213 || code == 409) c = 0;
    if (code == 211) c = 1;
  }
  return c;
}

// Server type 3 sets the class for each code, with 0 for an unlisted one. Type 7 sets it only for
// 404 and 511 and otherwise keeps the earlier value, as do the remaining types.
void alertClass(SmldsGlobalWorkSpace *ws, int32_t code) {
  if (ws->serverType == 3)
    ws->alertClass = code == 500 ? 2 : code == 510 ? 3 : code == 406 ? 1 : 0;
  else if (ws->serverType == 7 && (code == 404 || code == 511))
    ws->alertClass = code == 404 ? 4 : 5;
}

void syncClass(SmldsGlobalWorkSpace *ws, int32_t code) {
  if (ws->serverType != 3) return;
  static const int32_t kClasses[][2] = {{506, 2}, {412, 1}, {500, 5}, {508, 3}, {512, 4}};
  // Cleared first, so that a code outside the table does not keep the class of an earlier Status.
  ws->syncClass = 0;
  for (const auto &c : kClasses)
    if (code == c[0]) ws->syncClass = static_cast<uint8_t>(c[1]);
}

// The server's challenge: the scheme and, for md5, the next nonce.
void takeChallenge(SmldsGlobalWorkSpace *ws, const TncWbxmlMeta *chal) {
  SmldsSyncInfo *info = ws->syncInfo;
  if (!chal || !chal->Type || !info) return;
  if (tncStrCmp(chal->Type, "syncml:auth-md5") == 0) {
    info->authType = 1;
    uint8_t *nonce = nullptr;
    uint32_t length = 0;
    // Clears the length byte and the nonce in one call, which requires nonce to follow nonceLength
    // directly in the struct. The old nonce is gone even when the challenge brings no new one.
    tncMemClear(&info->nonceLength, 1 + sizeof info->nonce);
    if (chal->NextNonce && tncBase64Decode(chal->NextNonce, &nonce, &length)) {
      if (length > sizeof info->nonce) {
        tncLogPrint("WARNING : NextNonce cut to %u bytes (length %u)",
                    static_cast<unsigned>(sizeof info->nonce), length);
        // The excess is dropped from the end: with a 32-byte field, a 40-byte nonce would keep its
        // first 32 bytes.
        length = sizeof info->nonce;
      }
      info->nonceLength = static_cast<uint8_t>(length);
      tncMemCpy(info->nonce, nonce, length);
    }
    tncMemFree(nonce);
  } else if (tncStrCmp(chal->Type, "syncml:auth-basic") == 0) {
    // Basic leaves the stored nonce alone, and an unknown scheme changes nothing.
    info->authType = 0;
  }
}

void statusOfItem(SmldsGlobalWorkSpace *ws, const TncWbxmlStatus *s, int32_t code) {
  uint16_t msgRef = static_cast<uint16_t>(tncAtoi(s->MsgRef));
  uint16_t cmdRef = static_cast<uint16_t>(tncAtoi(s->CmdRef));
  SmldsAction *a = smldsGlobalFindAction(ws, msgRef, cmdRef);
  // The action is removed once answered, so a second Status for the same command ends here and
  // leaves itemClass unchanged.
  if (!a) return;
  ws->itemClass = itemClass(ws, code);
  // Code 420 marks the database as full on the server's side, apart from the item class 2 it also
  // gets.
  if (code == 420 && a->dbInfo) a->dbInfo->deviceFull = 1;
  SmldsSyncDbBlock *block = smldsHandleDbBlock(ws, a->dbInfo);
  // For other classes the map flags stay set, so the change remains marked as unsent although its
  // action is removed below.
  if (ws->itemClass == 0 && a->dbInfo) {
    uint8_t type = a->dbInfo->dbType;
    int32_t index = static_cast<int32_t>(a->mapIndex);
    if (tncStrICmp(a->cmdName, "Add") == 0) {
      smldsUpdateClearAddFlag(type, index);
      if (block) smldsHandleCountUp(block->acceptedAdds);
    } else if (tncStrICmp(a->cmdName, "Replace") == 0) {
      smldsUpdateClearReplaceFlag(type, index);
      if (block) smldsHandleCountUp(block->acceptedReplaces);
    } else {
      // Any name other than Add or Replace is treated as a delete, which clears the map entry
      // itself rather than a flag in it.
      smldsUpdateClearDeleteEntry(type, index);
      if (block) smldsHandleCountUp(block->acceptedDeletes);
    }
  }
  // The action goes whatever the class, since its command has now been answered.
  tncListRemove(ws->actionList, a, smldsGlobalDeleteAction);
}

int ignore(void *) {
  return 0;
}
// No Status is queued for these commands, so the server gets no answer to them.
template <typename T>
int drop(void *, T *) {
  return 0;
}

}  // namespace

// Null means no profile, no record or a type outside 1 to SMLDS_SYNC_DB_COUNT; callers test for it
// before touching a counter.
SmldsSyncDbBlock *smldsHandleDbBlock(SmldsGlobalWorkSpace *ws, const SmldsSyncDbInfo *db) {
  if (!ws->syncInfo || !db || db->dbType < 1 || db->dbType > SMLDS_SYNC_DB_COUNT) return nullptr;
  return &ws->syncInfo->db[db->dbType - 1];
}

void smldsHandleCountUp(uint8_t counter[4]) {
  // The counter is kept as little-endian bytes: FF 00 00 00 becomes 00 01 00 00.
  tncPutLe32(counter, tncGetLe32(counter) + 1);
}

void smldsHandleCopyField(char *field, uint32_t size, const char *text, const char *name) {
  if (!field || size == 0) return;
  uint32_t length = tncStrLen(text);
  // One byte is kept for the terminator: a text of 10 characters in a field of 8 is stored as its
  // first 7.
  if (length >= size) {
    tncLogPrint("WARNING : %s cut to %u characters (length %u)", name, size - 1, length);
    length = size - 1;
  }
  if (length) tncMemCpy(field, text, length);
  field[length] = '\0';
}

TncWbxmlStatus *smldsHandleQueueStatus(SmldsGlobalWorkSpace *ws, const char *cmdRef,
                                       const char *cmd, const char *code, const char *sourceRef,
                                       const char *targetRef, int32_t noResp) {
  // Null can mean that no answer was wanted or that making it failed, so callers must test the
  // result before adding to it.
  if (noResp || !ws) return nullptr;
  TncWbxmlStatus *s = smldsBuildMakeStatus(ws, cmdRef, cmd, code);
  if (!s) return nullptr;
  if (targetRef && *targetRef) appendString(&s->TargetRefList, targetRef);
  if (sourceRef && *sourceRef) appendString(&s->SourceRefList, sourceRef);
  // From here the list owns the Status, and the returned pointer serves only to add to it before
  // it is sent.
  if (tncListAppend(ws->statusList, s) != TNC_SUCCESS) {
    tncWbxmlDeleteStatus(s);
    return nullptr;
  }
  return s;
}

int smldsHandleCmdStartSyncml(void *) {
  return 0;
}

int smldsHandleCmdEndSyncml(void *user, int32_t final) {
  SmldsGlobalWorkSpace *ws = wsOf(user);
  ws->serverFinal = final ? 1 : 0;
  // Only the final message of a reply with an accepted header moves state 2 on.
  if (ws->state == 2 && final && ws->headerClass == 0) {
    bool pendingMap = false;
    for (TncListNode *n = ws->dbList ? ws->dbList->head : nullptr; n; n = n->next)
      if (static_cast<SmldsSyncDbInfo *>(n->element)->pendingMap) pendingMap = true;
    // One queued Status is the answer to SyncHdr alone, so with no map pending there is nothing
    // more to report and the state becomes 4. With three queued, or with one and a pending map, it
    // becomes 3.
    ws->state = tncListGetCount(ws->statusList) == 1 && !pendingMap ? 4 : 3;
  }
  return 0;
}

int smldsHandleCmdSyncHeader(void *user, TncWbxmlSyncHdr *h) {
  tncLogText("smldsHandleCmdSyncHeader");
  SmldsGlobalWorkSpace *ws = wsOf(user);
  smldsHandleCopyField(ws->msgRef, sizeof ws->msgRef, h->MsgID, "MsgRef");
  // The server may name a new address for the messages that follow; over HTTP the transport then
  // checks whether it has to reconnect.
  if (h->RespURI) {
    smldsHandleCopyField(ws->targetUri, sizeof ws->targetUri, h->RespURI, "RespURI");
    if (ws->httpFlag) tncTransportReConnectCheck(1, ws->targetUri);
  }
  // The header has no command ID of its own, so it is referred to as 0. The last argument makes
  // this Status unconditional.
  smldsHandleQueueStatus(ws, "0", "SyncHdr", "200", locUri(h->Source), ws->sourceUri, 0);
  return 0;
}

int smldsHandleCmdAlert(void *user, TncWbxmlAlert *alert) {
  SmldsGlobalWorkSpace *ws = wsOf(user);
  uint8_t type = smldsGlobalGetAlertType(alert->Data);
  tncLogPrint("smldsHandleCmdAlert nAlertTypeTemp=%d", type);
  // Tested first because a request for the next message needs no item or database.
  if (type == SMLDS_SYNC_NEXT_MESSAGE) {
    smldsHandleQueueStatus(ws, alert->CmdID, "Alert", "200", nullptr, nullptr, alert->NoResp);
    return 0;
  }
  if (!alert->ItemList) {
    smldsHandleQueueStatus(ws, alert->CmdID, "Alert", "404", nullptr, nullptr, alert->NoResp);
    return 0;
  }
  // An empty list is only logged, while a missing one above is answered 404.
  if (!alert->ItemList->head) {
    tncLogText("ERROR : not found Alert Item");
    return 0;
  }
  const TncWbxmlItem *item = static_cast<const TncWbxmlItem *>(alert->ItemList->head->element);
  const char *source = locUri(item->Source);
  if (!source) return 0;
  const char *target = locUri(item->Target);
  // The server's source is the phone's remote URI, so the record is looked up by it.
  SmldsSyncDbInfo *db = dbByRemoteUri(ws, source);
  if (!db) {
    smldsHandleQueueStatus(ws, alert->CmdID, "Alert", "404", nullptr, nullptr, alert->NoResp);
    return 0;
  }
  // The server can force a slow sync, which drops the last anchor too. This has to come before
  // smldsUpdateSyncInit, which is given the record. Other alert types leave the record's own type
  // in place.
  if (type == SMLDS_SYNC_SLOW) {
    db->syncType = SMLDS_SYNC_SLOW;
    smldsHandleCopyField(db->lastAnchor, sizeof db->lastAnchor, SMLDS_EMPTY_ANCHOR, "Last");
  }
  // While a large object is still arriving, the Alert is only acknowledged: the update tables are
  // not set up again and accepted keeps its value.
  if (ws->receivingLargeObject) {
    smldsHandleQueueStatus(ws, alert->CmdID, "Alert", "200", source, target, alert->NoResp);
  } else if (db->syncType != 0) {
    TncWbxmlStatus *s =
        smldsHandleQueueStatus(ws, alert->CmdID, "Alert", "200", source, target, alert->NoResp);
    const TncWbxmlAnchor *anchor = item->Meta ? item->Meta->Anchor : nullptr;
    // The server's Next anchor is sent back inside the Status, as an item whose data is an
    // extension holding the anchor.
    if (s && anchor && anchor->Next) {
      TncWbxmlItem *answer = static_cast<TncWbxmlItem *>(tncMemAlloc(sizeof(TncWbxmlItem)));
      TncWbxmlPcdata *data = static_cast<TncWbxmlPcdata *>(tncMemAlloc(sizeof(TncWbxmlPcdata)));
      TncWbxmlAnchor *next = static_cast<TncWbxmlAnchor *>(tncMemAlloc(sizeof(TncWbxmlAnchor)));
      // The tests run from left to right and the item is handed to the Status last, so after any
      // failure all three parts are still owned here and are freed below.
      if (answer && data && next && (next->Next = tncStrDup(anchor->Next)) &&
          tncListCreate(&s->ItemList, answer) == TNC_SUCCESS) {
        data->kind = TNC_PCDATA_EXTENSION;
        data->extension = next;
        answer->Data = data;
      } else {
        tncWbxmlDeleteMetaAnchor(next);
        tncMemFree(data);
        tncMemFree(answer);
      }
    }
    smldsUpdateSyncInit(db, ws->profileIndex);
    db->accepted = 1;
  } else {
    // A record without a sync type cannot take part, so the database is refused.
    smldsHandleQueueStatus(ws, alert->CmdID, "Alert", "500", source, target, alert->NoResp);
    db->accepted = 0;
  }
  // The profile's flag follows the outcome, so a refused database is also disabled there.
  if (SmldsSyncDbBlock *block = smldsHandleDbBlock(ws, db))
    tncPutLe32(block->enabled, static_cast<uint32_t>(db->accepted));
  return 0;
}

int smldsHandleCmdZeroAlert(void *user, TncWbxmlAlert *alert) {
  tncLogText("smldsHandleCmdZeroAlert");
  SmldsGlobalWorkSpace *ws = wsOf(user);
  if (!alert->ItemList || !ws->syncInfo) return 0;
  SmldsSyncInfo *info = ws->syncInfo;
  // All databases are switched off first, so that only those named by the Alert's items stay
  // enabled.
  for (SmldsSyncDbBlock &block : info->db) tncPutLe32(block.enabled, 0);
  static const char *kLogs[] = {"tPhoneBookInfo sync", "tCalendarInfo sync", "tTaskInfo sync",
                                "tNoteInfo sync"};
  for (TncListNode *n = alert->ItemList->head; n; n = n->next) {
    const TncWbxmlItem *item = static_cast<const TncWbxmlItem *>(n->element);
    tncLogPrint("ptAlert->szData = %s", alert->Data ? alert->Data : "");
    uint8_t type = smldsGlobalGetAlertType(alert->Data);
    tncLogPrint("nAlertTypeTemp = %d", type);
    const char *source = locUri(item->Source);
    const char *target = locUri(item->Target);
    if (!source || !target) continue;
    bool matched = false;
    for (uint32_t i = 0; i < SMLDS_SYNC_DB_COUNT && !matched; ++i) {
      SmldsSyncDbBlock &block = info->db[i];
      // The extra zero byte lets a URI that fills its whole field be compared as a terminated
      // string.
      char remote[sizeof block.remoteUri + 1] = {};
      tncMemCpy(remote, block.remoteUri, sizeof block.remoteUri);
      if (tncStrCmp(remote, source) != 0) continue;
      matched = true;
      tncPutLe32(block.enabled, 1);
      // Stored as received, even 0 for an unknown code; smldsDBSetSyncType later ignores a value
      // outside its range.
      block.syncType = type;
      tncLogText(kLogs[i]);
    }
    // Each item with both URIs gets its own Status, so one Alert can bring a mix of 200 and 404.
    smldsHandleQueueStatus(ws, alert->CmdID, "Alert", matched ? "200" : "404", source, target,
                           alert->NoResp);
  }
  return 0;
}

int smldsHandleCmdStatus(void *user, TncWbxmlStatus *s) {
  SmldsGlobalWorkSpace *ws = wsOf(user);
  int32_t code = codeOf(s);
  // Without a command name no branch matches and the Status is ignored.
  const char *cmd = s->Cmd ? s->Cmd : "";
  if (tncStrICmp(cmd, "SyncHdr") == 0) {
    ws->headerClass = headerClass(ws, code, s->Chal != nullptr);
    // Taken whatever the code, so a new nonce that comes with a 200 is kept as well.
    takeChallenge(ws, s->Chal);
  } else if (tncStrICmp(cmd, "Add") == 0 || tncStrICmp(cmd, "Replace") == 0 ||
             tncStrICmp(cmd, "Delete") == 0) {
    statusOfItem(ws, s, code);
  } else if (tncStrICmp(cmd, "Sync") == 0) {
    syncClass(ws, code);
  } else if (tncStrICmp(cmd, "Alert") == 0) {
    alertClass(ws, code);
  }
  return 0;
}

int smldsHandleCmdStartSync(void *user, TncWbxmlSync *sync) {
  SmldsGlobalWorkSpace *ws = wsOf(user);
  int32_t changes = sync->NumberOfChanges ? tncAtoi(sync->NumberOfChanges) : 0;
  const char *source = locUri(sync->Source);
  // Cleared first, so that after an unknown source the previous Sync's database does not stay
  // current.
  ws->currentDb = nullptr;
  for (TncListNode *n = ws->dbList && source ? ws->dbList->head : nullptr; n; n = n->next) {
    SmldsSyncDbInfo *db = static_cast<SmldsSyncDbInfo *>(n->element);
    uint32_t length = tncStrLen(db->remoteUri);
    // Only the length of the stored URI is compared: "./card" also accepts "./card/1". The first
    // match in list order wins.
    if (db->remoteUri && tncStrNCmp(db->remoteUri, source, length) == 0) {
      ws->currentDb = db;
      break;
    }
  }
  if (SmldsSyncDbInfo *db = ws->currentDb) {
    SmldsSyncDbBlock *block = smldsHandleDbBlock(ws, db);
    // A missing or zero count leaves the earlier number standing.
    if (block && changes != 0) tncPutLe32(block->serverChanges, static_cast<uint32_t>(changes));
    smldsAgentPostProgress(14u + db->dbType);
  }
  // An unknown database is answered 500 here, and currentDb stays null for the commands inside
  // this Sync.
  smldsHandleQueueStatus(ws, sync->CmdID, "Sync", ws->currentDb ? "200" : "500", source,
                         locUri(sync->Target), sync->NoResp);
  return 0;
}

int smldsHandleCmdEndSync(void *) {
  return 0;
}

int smldsHandleCmdGet(void *user, TncWbxmlGet *get) {
  SmldsGlobalWorkSpace *ws = wsOf(user);
  if (!get->ItemList || !get->ItemList->head) {
    tncLogText("ERROR : Not found GetItem");
    return 0;
  }
  const TncWbxmlItem *item = static_cast<const TncWbxmlItem *>(get->ItemList->head->element);
  const char *target = locUri(item->Target);
  // The path depends on the protocol version of the session, so a request for the other version's
  // document is answered 404.
  const char *wanted = ws->version == TNC_SYNCML_12 ? "./devinf12" : "./devinf11";
  bool devinf = target && tncStrCmp(target, wanted) == 0;
  if (devinf) {
    uint32_t length = 0;
    uint8_t *document = smldsBuildMakeDevInfDocument(ws, &length);
    // Only one result is held at a time, so an earlier one not yet sent is released before it is
    // replaced.
    tncWbxmlDeleteResults(ws->pendingResults);
    ws->pendingResults = smldsBuildMakeResults(ws, get->CmdID, document, length);
    tncMemFree(document);
  }
  smldsHandleQueueStatus(ws, get->CmdID, "Get", devinf ? "200" : "404", nullptr, target,
                         get->NoResp);
  return 0;
}

// The table is emptied first and then filled. Unsupported commands get a handler that returns 0,
// so their entries are not null.
void smldsHandleSetHandlers(TncWbxmlDecoderHandlers *h) {
  *h = TncWbxmlDecoderHandlers{};
  h->StartSyncml = smldsHandleCmdStartSyncml;
  h->EndSyncml = smldsHandleCmdEndSyncml;
  h->StartAtomic = drop<TncWbxmlAtomic>;
  h->EndAtomic = ignore;
  h->StartSync = smldsHandleCmdStartSync;
  h->EndSync = smldsHandleCmdEndSync;
  h->StartSequence = drop<TncWbxmlSequence>;
  h->EndSequence = ignore;
  h->SyncHeader = smldsHandleCmdSyncHeader;
  h->Alert = smldsHandleCmdAlert;
  h->Status = smldsHandleCmdStatus;
  h->Add = smldsHandleCmdAdd;
  h->Delete = smldsHandleCmdDelete;
  h->Replace = smldsHandleCmdReplace;
  h->Get = smldsHandleCmdGet;
  h->Put = drop<TncWbxmlPut>;
  h->Map = drop<TncWbxmlMap>;
  h->Results = drop<TncWbxmlResults>;
  h->Copy = drop<TncWbxmlCopy>;
  h->Exec = drop<TncWbxmlExec>;
  h->Move = drop<TncWbxmlMove>;
  h->Search = drop<TncWbxmlSearch>;
}

// Entries other than Alert stay null in this table, so it suits only a zero packet.
void smldsHandleSetZeroHandlers(TncWbxmlDecoderHandlers *h) {
  *h = TncWbxmlDecoderHandlers{};
  h->Alert = smldsHandleCmdZeroAlert;
}
