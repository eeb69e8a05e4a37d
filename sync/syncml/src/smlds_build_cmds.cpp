// The encoder's callback table: the SyncHdr with its credential, the queued
// Statuses, Alerts and Maps, the pending DevInf Put and Results, the kinds the
// phone never sends, and the Final decision.
#include "smlds_build.h"
#include "tnc_auth.h"
#include "tnc_char.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"
#include "tnc_transport.h"

namespace {

// Feeds a SyncML message to the WBXML encoder piece by piece through a table of callbacks that
// share one workspace, passed as the user pointer. The header callback builds its record on the
// spot, while the Status, Alert and Map callbacks take the oldest queued record, and the Put and
// Results callbacks hand over a single pending one. A null record with return 0 means there is
// nothing of that kind to send. At the end of the body, the workspace state and the per-database
// done marks decide whether the message is the final one of its package.
SmldsGlobalWorkSpace *wsOf(void *user) {
  return static_cast<SmldsGlobalWorkSpace *>(user);
}

// Unlinks the front element and passes it to the caller. A null list and an empty one both give
// nullptr, which the callbacks forward as "nothing to send". T must be the type that was queued,
// since the cast is unchecked.
template <typename T>
T *takeFirst(TncList *list) {
  void *e = nullptr;
  if (!list || tncListPopFront(list, &e) != TNC_SUCCESS) return nullptr;
  return static_cast<T *>(e);
}

template <typename T>
uint8_t none(void *, T **out, uint32_t) {
  *out = nullptr;
  return 0;
}

// The credential of the SyncHdr while the server has not accepted one.
TncWbxmlCred *makeCred(const SmldsGlobalWorkSpace *ws) {
  const SmldsSyncInfo *info = ws->syncInfo;
  if (!info) return nullptr;
  const char *type = info->authType == 0   ? "syncml:auth-basic"
                     : info->authType == 1 ? "syncml:auth-md5"
                     : info->authType == 2 ? "syncml:auth-MAC"
                                           : nullptr;
  // An authType other than 0, 1 or 2 yields no credential, so the header goes out without Cred.
  if (!type) return nullptr;
  TncWbxmlCred *cred = static_cast<TncWbxmlCred *>(tncMemAlloc(sizeof(TncWbxmlCred)));
  if (!cred) return nullptr;
  cred->Meta = smldsBuildNewMetaType(type);
  if (cred->Meta) cred->Meta->Format = tncStrDup("b64");
  // The MAC type gets its Meta here but no Data; the other two types carry a digest made from user
  // name, password and nonce.
  if (info->authType != 2) {
    uint32_t nonceLength = info->nonceLength;
    // The stored length is capped at the array size so that the digest never reads past
    // info->nonce.
    if (nonceLength > sizeof info->nonce) nonceLength = sizeof info->nonce;
    cred->Data = tncAuthMakeDigestMD5(info->authType, ws->userName, ws->password, info->nonce,
                                      nonceLength, nullptr, 0);
  }
  return cred;
}

}  // namespace

int smldsBuildCmdStartSyncml(void *) {
  return 0;
}
int smldsBuildCmdEndSyncml(void *) {
  return 0;
}
int smldsBuildCmdStartBody(void *) {
  return 0;
}
int smldsBuildCmdStartSync(void *, int32_t) {
  return 0;
}
int smldsBuildCmdStartAtomic(void *, int32_t) {
  return 0;
}
int smldsBuildCmdStartSequence(void *, int32_t) {
  return 0;
}

// Builds the whole header from the workspace and gives it to the encoder. Without a workspace,
// transport info or memory for the header itself, *out stays null. A failed allocation of a
// sub-record just leaves that element out.
int smldsBuildCmdSyncHeader(void *user, TncWbxmlSyncHdr **out) {
  *out = nullptr;
  SmldsGlobalWorkSpace *ws = wsOf(user);
  if (!ws || !tncTransportGetTransportInfo(1)) return 0;
  TncWbxmlSyncHdr *h = static_cast<TncWbxmlSyncHdr *>(tncMemAlloc(sizeof(TncWbxmlSyncHdr)));
  if (!h) return 0;
  bool v12 = ws->version == TNC_SYNCML_12;
  h->VerDTD = tncStrDup(v12 ? "1.2" : "1.1");
  h->VerProto = tncStrDup(v12 ? "SyncML/1.2" : "SyncML/1.1");
  h->SessionID = tncStrDup(ws->sessionId);
  h->MsgID = smldsBuildDecimal(ws->msgId);
  h->Target = static_cast<TncWbxmlTarget *>(tncMemAlloc(sizeof(TncWbxmlTarget)));
  if (h->Target) h->Target->LocURI = tncStrDup(ws->targetUri);
  h->Source = static_cast<TncWbxmlSource *>(tncMemAlloc(sizeof(TncWbxmlSource)));
  if (h->Source) {
    h->Source->LocURI = tncStrDup(ws->sourceUri);
    if (ws->userName[0]) h->Source->LocName = tncStrDup(ws->userName);
  }
  h->Meta = static_cast<TncWbxmlMeta *>(tncMemAlloc(sizeof(TncWbxmlMeta)));
  if (h->Meta) h->Meta->MaxMsgSize = smldsBuildDecimal(ws->maxMsgSize);
  // A headerClass of 0 suppresses the credential; with another value makeCred may still return
  // null.
  if (ws->headerClass != 0) h->Cred = makeCred(ws);
  *out = h;
  return 0;
}

// Final defaults to 1 and is narrowed only in states 1 and 2. The default is stored before the
// workspace check, so *final is set on every path.
int smldsBuildCmdEndBody(void *user, int32_t *final) {
  SmldsGlobalWorkSpace *ws = wsOf(user);
  *final = 1;
  if (!ws) return 0;
  if (ws->state == 1) {
    // With two databases, one done and one not, Final is 0 and the sync goes on in another
    // message. An empty or null dbList counts as all done. A suspend forces Final even with
    // changes left.
    bool allDone = true;
    for (TncListNode *n = ws->dbList ? ws->dbList->head : nullptr; n; n = n->next)
      if (!static_cast<SmldsSyncDbInfo *>(n->element)->done) allDone = false;
    *final = allDone || ws->suspendFlag;
  } else if (ws->state == 2) {
    *final = ws->serverFinal ? 1 : 0;
  }
  return 0;
}

// Hands out one Status per call, in queue order, until the list is empty. Needs a valid workspace,
// as do the callbacks below that read the user pointer.
uint8_t smldsBuildCmdStatus(void *user, TncWbxmlStatus **out, uint32_t) {
  *out = takeFirst<TncWbxmlStatus>(wsOf(user)->statusList);
  return 0;
}

uint8_t smldsBuildCmdAlert(void *user, TncWbxmlAlert **out, uint32_t) {
  SmldsGlobalWorkSpace *ws = wsOf(user);
  TncWbxmlAlert *alert = takeFirst<TncWbxmlAlert>(ws->alertList);
  // Sending the suspend Alert is what sets the flag. From then on the item builders report the
  // message as full, and smldsBuildCmdEndBody ends the package in state 1.
  if (alert && alert->Data && tncStrCmp(alert->Data, "224") == 0) ws->suspendFlag = 1;
  *out = alert;
  return 0;
}

uint8_t smldsBuildCmdPut(void *user, TncWbxmlPut **out, uint32_t) {
  SmldsGlobalWorkSpace *ws = wsOf(user);
  *out = ws->pendingPut;
  // Clearing the pointer passes ownership on and keeps the same Put from being handed out twice;
  // the Results callback does the same.
  ws->pendingPut = nullptr;
  return 0;
}

uint8_t smldsBuildCmdResults(void *user, TncWbxmlResults **out, uint32_t) {
  SmldsGlobalWorkSpace *ws = wsOf(user);
  *out = ws->pendingResults;
  ws->pendingResults = nullptr;
  return 0;
}

uint8_t smldsBuildCmdMap(void *user, TncWbxmlMap **out, uint32_t) {
  tncLogText("smldsBuildCmdMap");
  SmldsGlobalWorkSpace *ws = wsOf(user);
  TncWbxmlMap *map = takeFirst<TncWbxmlMap>(ws->mapList);
  // The encoder releases the Map: no database may still point at it.
  for (TncListNode *n = ws->dbList && map ? ws->dbList->head : nullptr; n; n = n->next) {
    SmldsSyncDbInfo *db = static_cast<SmldsSyncDbInfo *>(n->element);
    // After this, the next smldsBuildMakeMapItem for that database starts a new Map instead of
    // adding to one that has left the queue.
    if (db->pendingMap == map) db->pendingMap = nullptr;
  }
  *out = map;
  return 0;
}

uint8_t smldsBuildCmdAtomic(void *ws, TncWbxmlAtomic **out, uint32_t size) {
  return none(ws, out, size);
}
uint8_t smldsBuildCmdSequence(void *ws, TncWbxmlSequence **out, uint32_t size) {
  return none(ws, out, size);
}
uint8_t smldsBuildCmdGet(void *ws, TncWbxmlGet **out, uint32_t size) {
  return none(ws, out, size);
}
uint8_t smldsBuildCmdCopy(void *ws, TncWbxmlCopy **out, uint32_t size) {
  return none(ws, out, size);
}
uint8_t smldsBuildCmdExec(void *ws, TncWbxmlExec **out, uint32_t size) {
  return none(ws, out, size);
}
uint8_t smldsBuildCmdMove(void *ws, TncWbxmlMove **out, uint32_t size) {
  return none(ws, out, size);
}
uint8_t smldsBuildCmdSearch(void *ws, TncWbxmlSearch **out, uint32_t size) {
  return none(ws, out, size);
}

// Fills the table the encoder calls through. Sync, Add, Replace and Delete come from the change
// builders, which depend on the Sync callback having chosen the current database first.
void smldsBuildSetCallbacks(TncWbxmlEncoderCallbacks *cb) {
  cb->StartSyncml = smldsBuildCmdStartSyncml;
  cb->EndSyncml = smldsBuildCmdEndSyncml;
  cb->SyncHeader = smldsBuildCmdSyncHeader;
  cb->StartBody = smldsBuildCmdStartBody;
  cb->EndBody = smldsBuildCmdEndBody;
  cb->StartSync = smldsBuildCmdStartSync;
  cb->Sync = smldsBuildCmdSync;
  cb->StartAtomic = smldsBuildCmdStartAtomic;
  cb->Atomic = smldsBuildCmdAtomic;
  cb->StartSequence = smldsBuildCmdStartSequence;
  cb->Sequence = smldsBuildCmdSequence;
  cb->Alert = smldsBuildCmdAlert;
  cb->Status = smldsBuildCmdStatus;
  cb->Add = smldsBuildCmdAdd;
  cb->Delete = smldsBuildCmdDelete;
  cb->Replace = smldsBuildCmdReplace;
  cb->Put = smldsBuildCmdPut;
  cb->Get = smldsBuildCmdGet;
  cb->Map = smldsBuildCmdMap;
  cb->Results = smldsBuildCmdResults;
  cb->Copy = smldsBuildCmdCopy;
  cb->Exec = smldsBuildCmdExec;
  cb->Move = smldsBuildCmdMove;
  cb->Search = smldsBuildCmdSearch;
}
