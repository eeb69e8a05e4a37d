// The phone's SMS through the phone-data provider: the PC's location numbers
// mapped onto the provider's boxes, counts and identifier lists per box,
// reading, sending, resending and deleting one message.
#pragma once

#include <stdint.h>

#include "smlds_vitem_data.h"

// Identifiers of this value and more stand for a provider index plus it.
constexpr uint32_t BEGIN_SMS_INDEX = 500;
constexpr uint32_t SMS_CAPACITY = 1000;
constexpr int32_t SMS_BOX_NONE = 10;

// One message as read; the texts are new blocks owned by the caller
// (smldsSmsDataFree).
struct tSmsData {
  uint8_t status;     // 1 after every read
  uint32_t location;  // the caller's location number
  uint32_t id;        // the caller's; the adapter leaves it alone
  char *body;
  uint32_t number;  // the reply's second item, passed through
  char *from;       // inbox only
  char *to;         // other boxes
  int64_t time;     // seconds, as the provider gives them
};
void smldsSmsDataFree(tSmsData *sms);

struct tSmsInfo {
  uint8_t bytes[6];
};

extern int g_bsmsDBOpen;

// Location (1 inbox, 2 outbox, 4 drafts, 8 sent, 16 no box) to box (1 inbox,
// 2 sent, 3 drafts, 4 outbox, 10 none); anything else reads as the inbox.
int32_t smldsSmsAdapterGetMsgBox(uint32_t location);
uint32_t smldsSmsAdapterGetLocation(int32_t box);
// The provider's commands of a box; 0 for the box without commands.
struct tSmsBoxCommands {
  uint32_t count, list, read;
};
tSmsBoxCommands smldsSmsAdapterBoxCommands(int32_t box);

tPimResult smldsSmsAdapterSmsDBStart();
tPimResult smldsSmsAdapterSmsDBEnd();
tPimResult smldsSmsAdapterGetSmsInfo(tSmsInfo *info);
tPimResult smldsSmsAdapterGetSmsCount(uint32_t location, uint32_t *count, uint32_t *max);
// At most *count identifiers into `array`; *count becomes the number stored.
tPimResult smldsSmsAdapterGetMsgIdArray(uint32_t location, uint32_t *count, int32_t *array);
tPimResult smldsSmsAdapterRead(uint32_t location, uint32_t id, tSmsData *sms);
tPimResult smldsSmsAdapterGetSent(tSmsData *sms, uint32_t *id);
tPimResult smldsSmsAdapterDirect(uint32_t location, uint32_t id, const char *body, const char *to);
tPimResult smldsSmsAdapterSendAgain(uint32_t location, uint32_t id);
tPimResult smldsSmsAdapterDelete(uint32_t location, uint32_t id);
tPimResult smldsSmsAdapterReplace(uint32_t location, uint32_t *id, const char *body, const char *to,
                                  const char *from);
tPimResult smldsSmsAdapterLocationChange(uint32_t id, uint32_t location);
tPimResult smldsSmsAdapterCreate(uint32_t location, uint32_t *id, const char *body, const char *to,
                                 const char *from);

// Provider commands: 0, or -1 (jreadSms: 0, 1 for a status other than '0',
// or the bridge's failure).
int32_t jreadSms(uint32_t code, uint32_t id, tSmsData *sms);
int32_t jsendSms(uint32_t index, const char *to, const char *body);
int32_t jdeleteSms(uint32_t index);
int32_t jgetLastSentSms(uint32_t *index);
