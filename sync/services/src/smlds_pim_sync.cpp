// Sync identifiers and change tracking of the phone's stores.
#include <string>

#include "javakvd_call.h"
#include "javakvd_text.h"
#include "smlds_pim_adapter.h"
#include "smlds_pim_internal.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"

// Reads and writes the stores' sync identifiers and initialises or resets their change tracking by
// numbered provider commands. A reset has two steps: its delete command runs first, and only if
// that succeeds is the store's identifier overwritten with empty text.
tPimResult smldsPimAdapterGetSyncID(int32_t store, char **text) {
  JavaCall call(400, std::to_string(store));
  if (!call.ok()) return SMLDS_PIM_FAIL;
  // No identifier is still OK, but *text is not written, so the caller has to set it to null
  // beforehand to notice.
  if (tncStrCmp(call.item(1), "0") == 0) {
    tncLogText("smldsPimAdapterGetSyncID ID is NULL");
    return SMLDS_PIM_OK;
  }
  // On success the caller owns this copy and releases it with tncMemFree.
  char *copy = tncStrDup(call.item(1));
  if (!copy) return SMLDS_PIM_FAIL;
  if (text)
    *text = copy;
  else
    tncMemFree(copy);
  return SMLDS_PIM_OK;
}

tPimResult smldsPimAdapterSetSyncID(int32_t store, const char *text) {
  if (javakvdHasRequestEnd(text)) return SMLDS_PIM_FAIL;
  // Every store but contacts uses command 402. Null is sent as empty text, which resetSyncInfo
  // relies on.
  JavaCall call(store == SMLDS_DB_CONTACTS ? 401 : 402, text ? text : "");
  return call.ok() ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;
}

namespace {

tPimResult statusOnly(uint32_t code) {
  JavaCall call(code, "");
  if (call.failed()) return smldsPimLowByte(call.rc());
  return call.verdict(SMLDS_PIM_FAIL, '5', SMLDS_PIM_NOT_FOUND);
}

tPimResult resetSyncInfo(uint32_t code, int32_t store) {
  tPimResult r = smldsPimOrLowByte(smldsPimAdapterDeletePhonebook(code, 0));
  if (r != SMLDS_PIM_OK) return r;
  return smldsPimAdapterSetSyncID(store, nullptr);
}

}  // namespace

tPimResult smldsPimAdapterPhonebookInitSyncInfo() {
  return statusOnly(404);
}
tPimResult smldsPimAdapterCalendarInitSyncInfo() {
  return statusOnly(414);
}
tPimResult smldsPimAdapterPhonebookResetSyncInfo() {
  return resetSyncInfo(403, SMLDS_DB_CONTACTS);
}
tPimResult smldsPimAdapterCalendarResetSyncInfo() {
  return resetSyncInfo(413, SMLDS_DB_CALENDAR);
}
