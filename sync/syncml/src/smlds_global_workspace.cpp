// The session workspace: its creation from a profile, its release with
// everything hanging from it, the element destructors of its lists and the
// sent-command actions waiting for their Status.
#include "smlds_global.h"
#include "tnc_byteorder.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"

// Owns the single session workspace through this global pointer. Creation takes over the profile,
// makes the lists and the WBXML decoder and encoder, and fills in the starting values; release
// frees the lists with their elements, the pending objects, the profile and the workspace. Actions
// record each sent command by message and command number, so that a later Status can be matched to
// it.
SmldsGlobalWorkSpace *g_ptsmldsGlobalWorkSpace = nullptr;

namespace {

// A list that was not created is skipped, so a half-built workspace can go through the same
// release.
void destroyList(TncList **list, TncListDestructor destructor) {
  if (*list) tncListDestroy(*list, destructor);
  *list = nullptr;
}

void deleteAlert(void *p) {
  tncWbxmlDeleteAlert(static_cast<TncWbxmlAlert *>(p));
}
void deleteStatus(void *p) {
  tncWbxmlDeleteStatus(static_cast<TncWbxmlStatus *>(p));
}
void deleteMap(void *p) {
  tncWbxmlDeleteMap(static_cast<TncWbxmlMap *>(p));
}

}  // namespace

// The pair (a, b) gives 0 for (1, 1), 1 for (1, 0), 3 for 1 with another b, and 2 for (0, 1). All
// other pairs give 1.
int32_t smldsGlobalDerivedMode(uint32_t a, uint32_t b) {
  if (a == 1) return b == 1 ? 0 : b == 0 ? 1 : 3;
  if (a == 0) return b == 1 ? 2 : 1;
  return 1;
}

SmldsGlobalWorkSpace *smldsGlobalCreateWorkSpace(SmldsSyncInfo *syncInfo) {
  tncLogText("smldsGlobalCreateWorkSpace");
  // The old workspace frees its own profile here, so syncInfo must not be the block that it still
  // holds.
  if (g_ptsmldsGlobalWorkSpace) smldsGlobalDeleteWorkSpace();
  SmldsGlobalWorkSpace *ws =
      static_cast<SmldsGlobalWorkSpace *>(tncMemAlloc(sizeof(SmldsGlobalWorkSpace)));
  if (!ws) {
    // Ownership of syncInfo passes with the call, even when it fails; the caller must not free it
    // after a null return.
    tncMemFree(syncInfo);
    return nullptr;
  }
  // Set before the lists exist, because smldsGlobalDeleteWorkSpace works on the global pointer and
  // has to clean up after a failure below.
  g_ptsmldsGlobalWorkSpace = ws;
  ws->syncInfo = syncInfo;
  // The chain stops at the first failure, and the pointers not reached stay null from the
  // allocation.
  bool ok = tncListCreate(&ws->dbList, nullptr) == TNC_SUCCESS &&
            tncListCreate(&ws->actionList, nullptr) == TNC_SUCCESS &&
            tncListCreate(&ws->addList, nullptr) == TNC_SUCCESS &&
            tncListCreate(&ws->replaceList, nullptr) == TNC_SUCCESS &&
            tncListCreate(&ws->deleteList, nullptr) == TNC_SUCCESS &&
            tncListCreate(&ws->alertList, nullptr) == TNC_SUCCESS &&
            tncListCreate(&ws->statusList, nullptr) == TNC_SUCCESS &&
            tncListCreate(&ws->mapList, nullptr) == TNC_SUCCESS;
  // A null profile gets this far with version 0 and is refused by the check below.
  uint8_t version = syncInfo ? syncInfo->version : 0;
  ok = ok && tncWbxmlDecoderStructCreate(&ws->decoder, ws, version) == TNC_SUCCESS &&
       tncWbxmlEncoderStructCreate(&ws->encoder, ws, version) == TNC_SUCCESS;
  if (!ok || !syncInfo) {
    smldsGlobalDeleteWorkSpace();
    return nullptr;
  }
  ws->version = version;
  // Class 1 is what headerClass gives an unlisted code, so the header counts as not accepted until
  // a Status for SyncHdr brings class 0.
  ws->headerClass = 1;
  ws->itemsPending = 0;
  for (uint32_t i = 0; i < SMLDS_SYNC_DB_COUNT; ++i)
    ws->dbEnable[i] = tncGetLe32(syncInfo->db[i].enabled);
  ws->state = 0;
  ws->msgId = 1;
  ws->cmdId = 1;
  ws->itemCmdCount = 0;
  ws->serverType = tncGetLe32(syncInfo->serverType);
  ws->derivedMode =
      smldsGlobalDerivedMode(tncGetLe32(syncInfo->modeWordA), tncGetLe32(syncInfo->modeWordB));
  return ws;
}

void smldsGlobalDeleteWorkSpace() {
  tncLogText("smldsGlobalDeleteWorkSpace");
  SmldsGlobalWorkSpace *ws = g_ptsmldsGlobalWorkSpace;
  if (!ws) return;
  // Actions and items point into these records, but their destructors do not follow dbInfo, so the
  // records can go first.
  destroyList(&ws->dbList, smldsGlobalDeleteSyncDbInfo);
  destroyList(&ws->actionList, smldsGlobalDeleteAction);
  destroyList(&ws->addList, smldsGlobalDeleteSyncItemInfo);
  destroyList(&ws->replaceList, smldsGlobalDeleteSyncItemInfo);
  destroyList(&ws->deleteList, smldsGlobalDeleteSyncItemInfo);
  destroyList(&ws->alertList, deleteAlert);
  destroyList(&ws->statusList, deleteStatus);
  destroyList(&ws->mapList, deleteMap);
  destroyList(&ws->notifyList, nullptr);
  destroyList(&ws->updateReceiveList, nullptr);
  tncMemFree(ws->syncInfo);
  tncWbxmlDeleteResults(ws->pendingResults);
  tncWbxmlDeletePut(ws->pendingPut);
  tncWbxmlDecoderStructDelete(ws->decoder);
  tncWbxmlEncoderStructDelete(ws->encoder);
  tncMemFree(ws->largeObjectSource);
  tncBufferDelete(ws->largeObjectBuffer);
  tncMemFree(ws->largeObjectType);
  tncMemFree(ws->sendObject);
  tncMemFree(ws);
  g_ptsmldsGlobalWorkSpace = nullptr;
}

SmldsGlobalWorkSpace *smldsGlobalGetWorkSpace() {
  if (!g_ptsmldsGlobalWorkSpace) tncLogText("WARNING : Workspace is NULL");
  return g_ptsmldsGlobalWorkSpace;
}

void smldsGlobalDeleteSyncDbInfo(void *p) {
  tncLogText("smldsGlobalDeleteSyncDbInfo");
  SmldsSyncDbInfo *db = static_cast<SmldsSyncDbInfo *>(p);
  if (!db) return;
  tncMemFree(db->localUri);
  tncMemFree(db->remoteUri);
  tncMemFree(db->mimeType);
  tncMemFree(db->mimeType2);
  tncMemFree(db);
}

// dbInfo is left alone, since the record belongs to the workspace's dbList.
void smldsGlobalDeleteSyncItemInfo(void *p) {
  tncLogText("smldsGlobalDeleteSyncItemInfo");
  SmldsSyncItemInfo *item = static_cast<SmldsSyncItemInfo *>(p);
  if (!item) return;
  tncMemFree(item->sourceParent);
  tncMemFree(item->data);
  tncMemFree(item->sourceUri);
  tncMemFree(item);
}

void smldsGlobalDeleteAction(void *p) {
  tncLogText("smldsGlobalDeleteAction");
  tncMemFree(p);
}

SmldsAction *smldsGlobalCreateAction(SmldsGlobalWorkSpace *ws, const char *cmdName) {
  if (!ws || !ws->actionList) return nullptr;
  SmldsAction *a = static_cast<SmldsAction *>(tncMemAlloc(sizeof(SmldsAction)));
  if (!a) return nullptr;
  a->msgId = ws->msgId;
  // The counter has already moved past the command being recorded: with cmdId at 5, the action is
  // stored under 4.
  a->cmdId = static_cast<uint16_t>(ws->cmdId - 1);
  // The last byte is left out of the copy so that a long name still ends inside the field.
  tncStrNCpy(a->cmdName, cmdName ? cmdName : "", sizeof a->cmdName - 1);
  if (tncListAppend(ws->actionList, a) != TNC_SUCCESS) {
    tncMemFree(a);
    return nullptr;
  }
  return a;
}

// Both numbers must match. Null is a normal result that the caller has to handle, for instance
// when the action was already settled and removed.
SmldsAction *smldsGlobalFindAction(SmldsGlobalWorkSpace *ws, uint16_t msgRef, uint16_t cmdRef) {
  if (ws && ws->actionList) {
    for (TncListNode *n = ws->actionList->head; n; n = n->next) {
      SmldsAction *a = static_cast<SmldsAction *>(n->element);
      if (a->msgId == msgRef && a->cmdId == cmdRef) return a;
    }
  }
  tncLogText("ERROR : Not Found Action");
  return nullptr;
}
