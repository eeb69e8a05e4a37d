// Received Add, Replace and Delete commands: each Item is queued for
// application, and items sent in chunks are put together again first.
#include "handset/settings.h"
#include "smlds_build.h"
#include "smlds_handle.h"
#include "tnc_char.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"

namespace {

// The command callbacks below receive the session's workspace as an untyped pointer, so user must
// be the SmldsGlobalWorkSpace and nothing else.
SmldsGlobalWorkSpace *wsOf(void *user) {
  return static_cast<SmldsGlobalWorkSpace *>(user);
}

// Null when the Item has no Source. Otherwise the text still belongs to the Item, so anything kept
// longer has to be duplicated.
const char *sourceOf(const TncWbxmlItem *item) {
  return item->Source ? item->Source->LocURI : nullptr;
}
const char *targetOf(const TncWbxmlItem *item) {
  return item->Target ? item->Target->LocURI : nullptr;
}

// Drops the object being put together and returns to the idle state. The largeObjectType field is
// left alone: queueItem runs after a completed object has been reset and may still fall back to
// that type.
void resetReceive(SmldsGlobalWorkSpace *ws) {
  tncBufferDelete(ws->largeObjectBuffer);
  ws->largeObjectBuffer = nullptr;
  tncMemFree(ws->largeObjectSource);
  ws->largeObjectSource = nullptr;
  ws->receivingLargeObject = 0;
  ws->largeObjectSize = 0;
}

// A declared Size: false when it is missing; `valid` false for a text that is
// not a decimal number or is above the largest object taken.
bool declaredSize(const TncWbxmlMeta *meta, uint64_t *size, bool *valid) {
  *size = 0;
  *valid = false;
  // A missing Size must stay distinct from an unusable one: the first ends as status 411, the
  // second as 424.
  if (!meta || !meta->Size) return false;
  const char *p = meta->Size;
  while (*p == ' ') ++p;
  // A Size that is present but has no leading digit returns true with valid still false.
  if (*p < '0' || *p > '9') return true;
  uint64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + static_cast<uint64_t>(*p - '0');
    // Testing after every digit keeps the 64-bit value from overflowing, however long the text is,
    // because the limit never exceeds 0x7FFFFFFF.
    if (value > smldsHandleLargeObjectMax()) return true;
  }
  *size = value;
  *valid = *p == '\0';
  return true;
}

// An Item without Data gives a null pointer and length 0, so a chunk without content adds nothing
// to the total.
void chunkOf(const TncWbxmlItem *item, const uint8_t **bytes, uint32_t *length) {
  *bytes = item->Data && item->Data->content ? item->Data->content : nullptr;
  *length = *bytes ? item->Data->length : 0;
}

// Allocates one byte more than the content, so 5 bytes take a block of 6. The extra byte is not
// counted in the length handed on. Null means that no memory was available.
uint8_t *terminatedCopy(const uint8_t *bytes, uint32_t length) {
  uint8_t *copy = static_cast<uint8_t *>(tncMemAlloc(length + 1));
  if (copy && length) tncMemCpy(copy, bytes, length);
  return copy;
}

// The alert belongs to the list once it is appended. If the append fails it is still owned here
// and has to be deleted.
void queueAlert(SmldsGlobalWorkSpace *ws, uint8_t type) {
  TncWbxmlAlert *alert = smldsBuildMakeAlert(ws, ws->currentDb, type);
  if (alert && tncListAppend(ws->alertList, alert) != TNC_SUCCESS) tncWbxmlDeleteAlert(alert);
}

int32_t numberOf(const char *text) {
  return text ? tncAtoi(text) : 0;
}

// Takes over data, which the caller must not use or free afterwards. If no record can be
// allocated, data is freed here; otherwise the record holds it. The texts of the Item are copied
// because the record is applied later.
bool queueItem(SmldsGlobalWorkSpace *ws, TncList *queue, const TncWbxmlItem *item,
               const char *cmdId, int32_t noResp, const TncWbxmlMeta *meta, uint8_t *data,
               uint32_t length) {
  SmldsSyncItemInfo *info =
      static_cast<SmldsSyncItemInfo *>(tncMemAlloc(sizeof(SmldsSyncItemInfo)));
  if (!info) {
    tncMemFree(data);
    return false;
  }
  info->targetParent = numberOf(item->TargetParent);
  info->sourceParent = item->SourceParent ? tncStrDup(item->SourceParent) : nullptr;
  // The Target's LocURI is read as a decimal local LUID, and a missing Target gives 0.
  info->localLuid = numberOf(targetOf(item));
  info->noResp = static_cast<uint32_t>(noResp);
  // The later chunks of an object may come without a Type, so the type remembered from its first
  // chunk stands in.
  const char *type = meta && meta->Type ? meta->Type : ws->largeObjectType;
  if (type) smldsHandleCopyField(info->metaType, sizeof info->metaType, type, "Meta Type");
  info->data = data;
  info->dataLength = length;
  info->sourceUri = sourceOf(item) ? tncStrDup(sourceOf(item)) : nullptr;
  if (cmdId) smldsHandleCopyField(info->cmdId, sizeof info->cmdId, cmdId, "CmdID");
  info->dbInfo = ws->currentDb;
  if (tncListAppend(queue, info) != TNC_SUCCESS) {
    smldsGlobalDeleteSyncItemInfo(info);
    return false;
  }
  // Set only after the append succeeded, so the flag is not raised for an item that was lost.
  ws->itemsPending = 1;
  return true;
}

// Add and Replace share one shape.
void handleChange(SmldsGlobalWorkSpace *ws, TncWbxmlAdd *cmd, TncList *queue, const char *name) {
  // With no current database there is nothing to apply the items to, so the command is passed over
  // without a status.
  if (!ws->currentDb || !cmd->ItemList) return;
  const TncWbxmlMeta *previous = nullptr;
  for (TncListNode *n = cmd->ItemList->head; n; n = n->next) {
    const TncWbxmlItem *item = static_cast<const TncWbxmlItem *>(n->element);
    // The Item's own Meta wins, then the command's, then the one used for the Item before. With no
    // command Meta, an Item lacking its own after one of type text/x-vcard is taken as
    // text/x-vcard too.
    const TncWbxmlMeta *meta = item->Meta ? item->Meta : cmd->Meta ? cmd->Meta : previous;
    previous = meta;
    // The second pass runs only when an open object was not continued. The first pass has then
    // reset the receive state, so the same Item is read again as an ordinary one, and the second
    // pass cannot end the same way.
    for (int pass = 0; pass < 2; ++pass) {
      uint8_t *data = nullptr;
      uint32_t length = 0;
      uint8_t r = smldsHandleLargeObject(ws, item, &data, &length, meta);
      const char *code = nullptr;
      switch (r) {
        case SMLDS_LO_NORMAL:
        case SMLDS_LO_COMPLETE:
          queueItem(ws, queue, item, cmd->CmdID, cmd->NoResp, meta, data, length);
          break;
        // The object is still incomplete: the alert asks for the next message, and 213 tells the
        // sender that the chunk was accepted and buffered.
        case SMLDS_LO_FIRST:
        case SMLDS_LO_NEXT:
          queueAlert(ws, SMLDS_SYNC_NEXT_MESSAGE);
          code = "213";
          break;
        case SMLDS_LO_TOO_LONG:
          code = "424";
          break;
        case SMLDS_LO_NO_SIZE:
          code = "411";
          break;
        default:  // the object was not continued: this Item starts afresh
          queueAlert(ws, SMLDS_SYNC_NO_END_OF_DATA);
          continue;
      }
      // Queued items leave code null and get no status at this point; only chunks and refused
      // items are answered here.
      if (code)
        smldsHandleQueueStatus(ws, cmd->CmdID, name, code, sourceOf(item), targetOf(item),
                               cmd->NoResp);
      break;
    }
  }
}

}  // namespace

// The default is 4 MiB. A setting of zero or less gives 0, which refuses every declared size above
// 0. The upper bound also keeps size + 1 within 32 bits where the buffers are allocated.
uint64_t smldsHandleLargeObjectMax() {
  long max = handset_setting_long("SYNC_LARGE_OBJECT_MAX", 4L * 1024 * 1024);
  if (max <= 0) return 0;
  // An object is held in one block whose size is 32 bits.
  return static_cast<uint64_t>(max) < 0x7FFFFFFFu ? static_cast<uint64_t>(max) : 0x7FFFFFFFu;
}

// Runs one Item through the receive state kept in the workspace. Idle without MoreData gives
// NORMAL, idle with MoreData opens an object (FIRST), and while one is open each Item adds a chunk
// (NEXT) or ends it (COMPLETE). Every error return resets the state first. Only NORMAL and
// COMPLETE hand out data, which the caller then owns.
uint8_t smldsHandleLargeObject(SmldsGlobalWorkSpace *ws, const TncWbxmlItem *item, uint8_t **data,
                               uint32_t *length, const TncWbxmlMeta *meta) {
  *data = nullptr;
  *length = 0;
  const uint8_t *chunk = nullptr;
  uint32_t chunkLength = 0;
  chunkOf(item, &chunk, &chunkLength);
  if (item->MoreData && !ws->receivingLargeObject) {
    resetReceive(ws);
    ws->receivingLargeObject = 1;
    // Remembered so that the last chunk can be matched to this object.
    if (sourceOf(item)) ws->largeObjectSource = tncStrDup(sourceOf(item));
    if (meta && meta->Type) {
      tncMemFree(ws->largeObjectType);
      ws->largeObjectType = tncStrDup(meta->Type);
    }
    uint64_t size = 0;
    bool valid = false;
    if (!declaredSize(meta, &size, &valid)) {
      resetReceive(ws);
      return SMLDS_LO_NO_SIZE;
    }
    // A first chunk longer than the declared size is refused before anything is allocated. The
    // buffer has room for the declared size and one byte more.
    if (!valid || chunkLength > size ||
        tncBufferCreate(&ws->largeObjectBuffer, static_cast<uint32_t>(size) + 1) != TNC_SUCCESS) {
      resetReceive(ws);
      return SMLDS_LO_TOO_LONG;
    }
    ws->largeObjectSize = static_cast<uint32_t>(size);
    if (tncBufferAppend(ws->largeObjectBuffer, chunk, chunkLength) != TNC_SUCCESS) {
      resetReceive(ws);
      return SMLDS_LO_TOO_LONG;
    }
    return SMLDS_LO_FIRST;
  }
  if (!ws->receivingLargeObject) {
    *data = terminatedCopy(chunk, chunkLength);
    *length = *data ? chunkLength : 0;
    return SMLDS_LO_NORMAL;
  }
  // Summed in 64 bits so that a huge chunk length cannot wrap round and pass the size test below.
  uint64_t total = static_cast<uint64_t>(tncBufferGetLength(ws->largeObjectBuffer)) + chunkLength;
  // The Item that ends the object must carry the same Source as its first chunk. If it does not,
  // the partial object is dropped and the Item is left for the caller to present again.
  if (!item->MoreData) {
    const char *source = sourceOf(item);
    if (!ws->largeObjectSource || !source || tncStrCmp(ws->largeObjectSource, source) != 0) {
      resetReceive(ws);
      return SMLDS_LO_NOT_CONTINUED;
    }
  }
  // With 100 bytes declared and 60 held, a chunk of 50 makes 110 and the whole object is dropped,
  // not just the chunk.
  if (total > ws->largeObjectSize ||
      tncBufferAppend(ws->largeObjectBuffer, chunk, chunkLength) != TNC_SUCCESS) {
    resetReceive(ws);
    return SMLDS_LO_TOO_LONG;
  }
  if (item->MoreData) return SMLDS_LO_NEXT;
  // Complete: the declared size, bytes never received read as zero.
  uint8_t *whole = static_cast<uint8_t *>(tncMemAlloc(ws->largeObjectSize + 1));
  if (!whole) {
    resetReceive(ws);
    return SMLDS_LO_TOO_LONG;
  }
  // Only the received bytes are copied, while the length reported is the declared size: 90 bytes
  // received of 100 declared give a length of 100.
  tncMemCpy(whole, tncBufferGetData(ws->largeObjectBuffer, 0),
            tncBufferGetLength(ws->largeObjectBuffer));
  *data = whole;
  *length = ws->largeObjectSize;
  // Must follow the copy, since it deletes the buffer and clears the size read just above.
  resetReceive(ws);
  return SMLDS_LO_COMPLETE;
}

// Returns 0 whatever happened to the items; their outcome travels in the queued statuses and
// alerts.
int smldsHandleCmdAdd(void *user, TncWbxmlAdd *add) {
  SmldsGlobalWorkSpace *ws = wsOf(user);
  handleChange(ws, add, ws->addList, "Add");
  return 0;
}

// Takes the same path as Add, chunks included, and differs only in the queue and in the command
// name put into the statuses.
int smldsHandleCmdReplace(void *user, TncWbxmlReplace *replace) {
  SmldsGlobalWorkSpace *ws = wsOf(user);
  handleChange(ws, replace, ws->replaceList, "Replace");
  return 0;
}

// A Delete carries no content, so its items go straight to the queue and an object being received
// in chunks is left untouched.
int smldsHandleCmdDelete(void *user, TncWbxmlDelete *del) {
  SmldsGlobalWorkSpace *ws = wsOf(user);
  if (!ws->currentDb || !del->ItemList) return 0;
  for (TncListNode *n = del->ItemList->head; n; n = n->next)
    queueItem(ws, ws->deleteList, static_cast<const TncWbxmlItem *>(n->element), del->CmdID,
              del->NoResp, nullptr, nullptr, 0);
  return 0;
}
