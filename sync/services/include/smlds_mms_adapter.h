// The phone's MMS through the phone-data provider: identifier lists and
// headers per box, a message read in windows and written in parts, sending,
// deleting and the transfer status.
#pragma once

#include <stdint.h>

#include "smlds_vitem_data.h"

constexpr uint32_t MMS_WINDOW = 10240;
// A window may carry up to this many more bytes: the tail of a message that
// the PC would not ask for once the first window's 8-byte head is counted.
constexpr uint32_t MMS_WINDOW_TAIL = 8;

// The reply of command 38; the texts are owned by the caller
// (smldsMmsHeaderFree).
struct tMmsHeader {
  uint32_t id;
  uint32_t location;
  char *texts[6];
  uint32_t numbers[3];
  uint8_t bytes[6];
  uint16_t word;
  uint8_t byte;
  uint32_t last;
};
void smldsMmsHeaderFree(tMmsHeader *header);

struct tMmsInfo {
  char *texts[2];  // left as the caller set them
  uint32_t number;
  uint16_t words[2];
  uint8_t bytes[2];
};

extern int g_nMmsSendID;

// Location (1 inbox, 2 outbox, 4 drafts, 8 sent) to box (1 inbox, 2 sent,
// 3 drafts, 4 outbox); anything else reads as the inbox. The box's name.
int32_t smldsMmsAdapterCheckLocation(uint32_t location);
const char *smldsMmsAdapterBoxName(int32_t box);

tPimResult smldsMmsAdapterMmsDBStart();
tPimResult smldsMmsAdapterMmsDBEnd();
tPimResult smldsMmsAdapterGetInfo(tMmsInfo *info);
// *array: a new block (tncMemFree) of *count identifiers.
tPimResult smldsMmsAdapterGetMsgIdArray(uint32_t location, uint32_t *count, int32_t **array);
tPimResult smldsMmsAdapterGetHeader(uint32_t location, uint32_t id, tMmsHeader *header);
// One window from `offset` into `out` (room for window + MMS_WINDOW_TAIL):
// 0, 2 (the message could not be read) or 5 (no message held, or empty).
tPimResult smldsMmsAdapterRead(uint32_t location, uint32_t id, uint32_t offset, uint32_t window,
                               uint32_t *length, uint8_t *out, uint32_t *total);
tPimResult smldsMmsAdapterWrite(uint32_t location, uint32_t *id, bool final, uint32_t length,
                                const uint8_t *data);
tPimResult smldsMmsAdapterSend(uint32_t location, uint32_t id);
tPimResult smldsMmsAdapterTransCtrl(uint32_t location, uint32_t id, uint32_t *status);
tPimResult smldsMmsAdapterChangeInfo();
tPimResult smldsMmsAdapterDelete(uint32_t location, uint32_t id);
tPimResult smldsMmsAdapterTempFileDelete();
// The held message and the write buffer dropped (Abort, Disconnect).
void smldsMmsAdapterReset();
