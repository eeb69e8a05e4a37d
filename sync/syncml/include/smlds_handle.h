// The command handlers: the decoder's handler table for the server's
// messages, the error classes of the server's Statuses, the reassembly of
// items received in chunks, and the application of received items one per
// agent event.
#pragma once

#include <stdint.h>

#include "smlds_global.h"
#include "tnc_wbxml_decoder.h"

// Largest declared Size of an item received in chunks (setting
// SYNC_LARGE_OBJECT_MAX, default 4 MiB).
uint64_t smldsHandleLargeObjectMax();

void smldsHandleSetHandlers(TncWbxmlDecoderHandlers *handlers);
// The handler table of the zero packet: only its Alerts are read.
void smldsHandleSetZeroHandlers(TncWbxmlDecoderHandlers *handlers);

int smldsHandleCmdStartSyncml(void *ws);
int smldsHandleCmdEndSyncml(void *ws, int32_t final);
int smldsHandleCmdSyncHeader(void *ws, TncWbxmlSyncHdr *header);
int smldsHandleCmdAlert(void *ws, TncWbxmlAlert *alert);
int smldsHandleCmdZeroAlert(void *ws, TncWbxmlAlert *alert);
int smldsHandleCmdStatus(void *ws, TncWbxmlStatus *status);
int smldsHandleCmdStartSync(void *ws, TncWbxmlSync *sync);
int smldsHandleCmdEndSync(void *ws);
int smldsHandleCmdAdd(void *ws, TncWbxmlAdd *add);
int smldsHandleCmdReplace(void *ws, TncWbxmlReplace *replace);
int smldsHandleCmdDelete(void *ws, TncWbxmlDelete *del);
int smldsHandleCmdGet(void *ws, TncWbxmlGet *get);

// Results of smldsHandleLargeObject.
enum : uint8_t {
  SMLDS_LO_NORMAL = 0,
  SMLDS_LO_FIRST = 1,
  SMLDS_LO_NEXT = 2,
  SMLDS_LO_COMPLETE = 3,
  SMLDS_LO_TOO_LONG = 4,
  SMLDS_LO_NO_SIZE = 5,
  SMLDS_LO_NOT_CONTINUED = 6,
};
// *data receives a new terminated block (tncMemFree) for results 0 and 3.
uint8_t smldsHandleLargeObject(SmldsGlobalWorkSpace *ws, const TncWbxmlItem *item, uint8_t **data,
                               uint32_t *length, const TncWbxmlMeta *meta);

int smldsHandleApplyNextItem();
void smldsHandleApplyAdd(SmldsGlobalWorkSpace *ws, SmldsSyncItemInfo *item);
void smldsHandleApplyReplace(SmldsGlobalWorkSpace *ws, SmldsSyncItemInfo *item);
void smldsHandleApplyDelete(SmldsGlobalWorkSpace *ws, SmldsSyncItemInfo *item);

// Helpers shared by the handler files.
// The profile block of a session database, NULL for another type.
SmldsSyncDbBlock *smldsHandleDbBlock(SmldsGlobalWorkSpace *ws, const SmldsSyncDbInfo *db);
// Adds 1 to a little-endian counter of a profile block.
void smldsHandleCountUp(uint8_t counter[4]);
// Copies a received text into a fixed field, cut to fit and terminated; a
// cut is logged by the field's name and the text's length.
void smldsHandleCopyField(char *field, uint32_t size, const char *text, const char *name);
// Queues a Status (nothing with noResp); references are optional.
TncWbxmlStatus *smldsHandleQueueStatus(SmldsGlobalWorkSpace *ws, const char *cmdRef,
                                       const char *cmd, const char *code, const char *sourceRef,
                                       const char *targetRef, int32_t noResp);
