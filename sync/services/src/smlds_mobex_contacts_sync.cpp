// m-obex change tracking of the phone's contacts and groups.
#include <string.h>

#include "smlds_mobex_sync_listing.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

// Compared with ">" in the get-ID handler, so 299 waiting changes still leave the sync ID valid
// and 300 do not.
constexpr int32_t kChangeLimit = 299;

// Context of the count and fill callbacks below. It is a local of the load handler, so a pointer
// to it is good only until that handler returns.
struct Change {
  int32_t action;
};

// This and the next three callbacks cast c back to Change without a check, so a source that
// installs them must have its context point at a Change.
tPimResult contactCount(int32_t *count, void *c) {
  return smldsPimAdapterGetPhonebookSyncCount(static_cast<Change *>(c)->action, count);
}
tPimResult groupCount(int32_t *count, void *c) {
  return smldsPimAdapterGetGroupSyncCount(static_cast<Change *>(c)->action, count);
}
tPimResult contactFill(int32_t *array, uint32_t capacity, uint32_t *count, void *c) {
  return smldsPimAdapterGetPhonebookSyncIndexArray(static_cast<Change *>(c)->action, array,
                                                   capacity, count);
}
tPimResult groupFill(int32_t *array, uint32_t capacity, uint32_t *count, void *c) {
  return smldsPimAdapterGetGroupSyncIndexArray(static_cast<Change *>(c)->action, array, capacity,
                                               count);
}
// Needs no action from the context: the load handler installs it for action 0 and leaves fetch
// NULL for action 2.
tPimResult contactFetch(int32_t id, char **text, void *) {
  return smldsPimAdapterGetPhonebook(SMLDS_STORAGE_PHONE, id, text);
}
tPimResult groupFetch(int32_t id, char **text, void *) {
  return smldsPimAdapterGetGroup(id, text);
}

// Storage, category and action of a change-tracking request; false (after a
// log line naming the field) when one is not served.
bool selectors(uint8_t storage, uint8_t category, uint8_t action) {
  if (storage != 1) {
    tncLogPrint("ERROR : nStorage=%d", storage);
    return false;
  }
  // Category 0 selects groups and 1 contacts; the handlers rely on this check when they treat
  // whatever is not 0 as contacts.
  if (category > 1) {
    tncLogPrint("ERROR : nCategory=%d", category);
    return false;
  }
  // Actions 0 and 2 pass, while 1 is refused like 3 and above.
  if (action != 0 && action != 2) {
    tncLogPrint(category == 0 ? "ERROR : Group nAction=%d" : "ERROR : Contact nAction=%d", action);
    return false;
  }
  return true;
}

}  // namespace

MOBEX_HANDLER(smldsMObexHandlerContactsSyncSetID) {
  uint8_t storage = smldsMObexReadU8(appParams);
  if (storage != 1) {
    tncLogPrint("ERROR : nStorage=%d", storage);
    return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  }
  char *text = smldsMObexTakeText(body);
  if (!text) return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  tncLogPrint("smldsMObexHandlerContactsSyncSetID DataBuffer=%s", text);
  // The text "0" becomes a NULL ID for the store call. Otherwise syncId points into text, so text
  // must stay allocated until smldsMObexStoreSyncId has returned.
  const char *syncId = strcmp(text, "0") == 0 ? nullptr : text;
  tncLogPrint("smldsMObexHandlerContactsSyncSetID syncID=%s", syncId ? syncId : "(null)");
  tMobexStatus status =
      smldsMObexStoreSyncId(SMLDS_DB_CONTACTS, syncId, smldsPimAdapterPhonebookInitSyncInfo);
  tncMemFree(text);
  smldsMObexPutStatus(replyAppParams, status);
}

MOBEX_HANDLER(smldsMObexHandlerContactsSyncGetID) {
  uint8_t storage = smldsMObexReadU8(appParams);
  if (storage != 1) {
    tncLogPrint("ERROR : nStorage=%d", storage);
    return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  }
  char *text = nullptr;
  if (smldsPimAdapterGetSyncID(SMLDS_DB_CONTACTS, &text) != SMLDS_PIM_OK) {
    tncMemFree(text);
    tncLogText("ERROR : GET SYNC ID FAIL");
    return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  }
  // Adds the action 2 counts of groups and contacts; a count that fails or is not positive adds
  // nothing. With 200 groups and 100 contacts the sum is 300, above the limit, so valid becomes 0
  // and the tracking data is reset. With 199 and 100 it is 299 and nothing is reset.
  int32_t changes = 0, n = 0;
  if (smldsPimAdapterGetGroupSyncCount(2, &n) == SMLDS_PIM_OK && n > 0) changes += n;
  n = 0;
  if (smldsPimAdapterGetPhonebookSyncCount(2, &n) == SMLDS_PIM_OK && n > 0) changes += n;
  uint8_t valid = 1;
  if (changes > kChangeLimit) {
    valid = 0;
    // The ID in text was read before this reset, so the reply carries that earlier ID together
    // with valid 0.
    smldsPimAdapterPhonebookResetSyncInfo();
  }
  smldsMObexAnswerSyncId(valid, text, replyBody, replyAppParams);
}

MOBEX_HANDLER(smldsMObexHandlerContactsSyncCount) {
  // The reads consume appParams in sequence, so storage, category and action must be read in this
  // order.
  uint8_t storage = smldsMObexReadU8(appParams);
  uint8_t category = smldsMObexReadU8(appParams);
  uint8_t action = smldsMObexReadU8(appParams);
  if (!selectors(storage, category, action))
    return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  int32_t count = 0;
  tPimResult r = category == 0 ? smldsPimAdapterGetGroupSyncCount(action, &count)
                               : smldsPimAdapterGetPhonebookSyncCount(action, &count);
  if (r != SMLDS_PIM_OK) return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  smldsMObexPutU32(replyBody, static_cast<uint32_t>(count));
  smldsMObexPutStatus(replyAppParams, MOBEX_OK);
}

MOBEX_HANDLER(smldsMObexHandlerContactsSyncLoad) {
  uint8_t storage = smldsMObexReadU8(appParams);
  uint8_t category = smldsMObexReadU8(appParams);
  uint8_t action = smldsMObexReadU8(appParams);
  // The control field takes two bytes in the request, but its low byte alone is used: 0x0102 gives
  // 2.
  uint8_t control = static_cast<uint8_t>(smldsMObexReadU16(appParams) & 0xFF);
  if (!selectors(storage, category, action)) return;  // no reply content at all
  Change change = {action};
  tMobexSyncSource source = {};
  // The callbacks get the action through this pointer, so it has to be set before the listing call
  // runs them.
  source.context = &change;
  if (category == 0) {
    source.count = groupCount;
    source.fill = groupFill;
    // Action 2 lists bare indexes with no entry text, so it has no fetch callback and gets a page
    // rule of its own.
    source.fetch = action == 0 ? groupFetch : nullptr;
    source.rule = action == 0 ? tMobexPageRule{30, 0, 10239} : tMobexPageRule{50, 0, 0};
    smldsMObexPutStatus(replyAppParams,
                        smldsMObexSyncListing(smldsMObexListing(MOBEX_LISTING_GROUPS_SYNC), control,
                                              source, replyBody));
  } else {
    // Contacts use a listing object separate from the one for groups, so paging through one does
    // not go through the state of the other.
    source.count = contactCount;
    source.fill = contactFill;
    source.fetch = action == 0 ? contactFetch : nullptr;
    source.rule = action == 0 ? tMobexPageRule{100, 61440, 0} : tMobexPageRule{50, 0, 0};
    smldsMObexPutStatus(replyAppParams,
                        smldsMObexSyncListing(smldsMObexListing(MOBEX_LISTING_CONTACTS_SYNC),
                                              control, source, replyBody));
  }
}
