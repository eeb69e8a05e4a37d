// m-obex change tracking of the calendar (sync identifier of store 2).
#include <string.h>

#include "smlds_mobex_sync_listing.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

// The highest number of changes that still leaves the identifier valid: 299 passes, 300 does not.
constexpr int32_t kChangeLimit = 299;

// What the counting and filling callbacks need to know, passed to them as their untyped context.
struct Change {
  int32_t action;
  int32_t type;
};

tPimResult changeCount(int32_t *count, void *c) {
  const Change *x = static_cast<Change *>(c);
  return smldsPimAdapterGetCalendarSyncCount(x->action, x->type, count);
}
tPimResult changeFill(int32_t *array, uint32_t capacity, uint32_t *count, void *c) {
  const Change *x = static_cast<Change *>(c);
  return smldsPimAdapterGetCalendarSyncIndexArray(x->action, x->type, array, capacity, count);
}
// Reads events only and ignores the context, which is why the load handler refuses other types
// when it is going to fetch texts.
tPimResult eventFetch(int32_t id, char **text, void *) {
  return smldsPimAdapterGetCalendar(id, text);
}

bool storageOk(uint8_t storage) {
  if (storage == 1) return true;
  tncLogPrint("ERROR : nStorage=%d", storage);
  return false;
}

// Takes one byte from the parameters, so it must be called between the reads of storage and
// action. The bytes 1, 255, 2 give storage 1, events, action 2.
uint8_t category(TncDataBuffer *appParams) {
  uint8_t c = smldsMObexReadU8(appParams);
  return c == 255 ? SMLDS_CALENDAR_EVENTS : c;
}

}  // namespace

MOBEX_HANDLER(smldsMObexHandlerCalendarSyncSetID) {
  if (!storageOk(smldsMObexReadU8(appParams)))
    return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  // A null text stands for a request without an identifier. That is why a failed allocation for a
  // non-empty body is refused here instead of being passed on as null.
  char *text = nullptr;
  if (tncBufferGetLength(body) > 0) {
    text = smldsMObexTakeText(body);
    if (!text) return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  }
  tMobexStatus status =
      smldsMObexStoreSyncId(SMLDS_DB_CALENDAR, text, smldsPimAdapterCalendarInitSyncInfo);
  tncMemFree(text);
  smldsMObexPutStatus(replyAppParams, status);
}

MOBEX_HANDLER(smldsMObexHandlerCalendarSyncGetID) {
  if (!storageOk(smldsMObexReadU8(appParams)))
    return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  char *text = nullptr;
  if (smldsPimAdapterGetSyncID(SMLDS_DB_CALENDAR, &text) != SMLDS_PIM_OK) {
    tncMemFree(text);
    tncLogText("ERROR : GET SYNC ID FAIL");
    return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  }
  uint8_t valid = 1;
  int32_t changes = 0;
  // Only event changes are counted, not memos. Above the limit the identifier is still sent, but
  // marked with valid 0, and the change tracking is reset. If the count itself fails, the
  // identifier stays valid.
  if (smldsPimAdapterGetCalendarSyncCount(2, SMLDS_CALENDAR_EVENTS, &changes) == SMLDS_PIM_OK &&
      changes > kChangeLimit) {
    valid = 0;
    smldsPimAdapterCalendarResetSyncInfo();
  }
  smldsMObexAnswerSyncId(valid, text, replyBody, replyAppParams);
}

// All three parameters are read before any check, which keeps the reads in request order. Only
// actions 0 and 2 are accepted.
MOBEX_HANDLER(smldsMObexHandlerCalendarSyncCount) {
  uint8_t storage = smldsMObexReadU8(appParams);
  uint8_t type = category(appParams);
  uint8_t action = smldsMObexReadU8(appParams);
  if (!storageOk(storage) || (action != 0 && action != 2))
    return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  int32_t count = 0;
  tPimResult r = smldsPimAdapterGetCalendarSyncCount(action, type, &count);
  if (r != SMLDS_PIM_OK) {
    tncBufferReset(replyBody);
    return smldsMObexPutStatus(replyAppParams,
                               r == SMLDS_PIM_FULL ? MOBEX_FULL : MOBEX_BAD_REQUEST);
  }
  smldsMObexPutU32(replyBody, static_cast<uint32_t>(count));
  smldsMObexPutStatus(replyAppParams, MOBEX_OK);
}

MOBEX_HANDLER(smldsMObexHandlerCalendarSyncLoad) {
  uint8_t storage = smldsMObexReadU8(appParams);
  uint8_t type = category(appParams);
  uint8_t action = smldsMObexReadU8(appParams);
  // Only the low byte of the u16 counts: 0xFFFF becomes 255 and 0x0100 becomes 0.
  uint8_t control = static_cast<uint8_t>(smldsMObexReadU16(appParams) & 0xFF);
  if (!storageOk(storage)) return;  // no reply content at all
  if (action != 0 && action != 2) {
    tncLogPrint("ERROR : Group nAction=%d", action);
    return;
  }
  Change change = {action, type};
  // Set up for action 2: no fetch callback and a first page limit of 50. Action 0 below adds the
  // event texts and lowers that limit to 10. The source points to the local change, which is gone
  // once the handler returns.
  tMobexSyncSource source = {changeCount, changeFill, nullptr, {50, 0, 0}, &change};
  if (action == 0) {
    // Control 255 is let through with any type; every other control could lead to eventFetch,
    // which knows events only.
    if (type != SMLDS_CALENDAR_EVENTS && control != 255) {
      tncLogPrint("ERROR : nCalendarType=%d", type);
      return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
    }
    source.fetch = eventFetch;
    source.rule = {10, 0, 0};
  }
  smldsMObexPutStatus(replyAppParams,
                      smldsMObexSyncListing(smldsMObexListing(MOBEX_LISTING_CALENDAR_SYNC), control,
                                            source, replyBody));
}
