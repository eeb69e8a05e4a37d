// m-obex restore: the steps of a restore handed to the provider, which keeps
// the restore as one transaction on its connection. Restore start records
// the provider connection it went over; once that connection is gone the
// provider has dropped the restore, so every later step sends nothing and
// answers its failure until the next restore start.
#include <string.h>

#include "android_javakvd.h"
#include "smlds_mobex_backup.h"
#include "smlds_mobex_internal.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

bool g_bRestoreStarted = false;
uint32_t g_nRestoreConnection = 0;

// Whether the restore's connection is still the one in use.
bool restoreHeld() {
  if (!g_bRestoreStarted) return true;  // the PC's order is not checked
  bool held =
      g_sock >= 0 && g_bReconnect == 0 && android_javakvd_connection() == g_nRestoreConnection;
  if (!held) tncLogText("ERROR : the restore's provider connection is gone");
  return held;
}

// A step's provider requests go over the restore's connection only.
class Pinned {
 public:
  Pinned() { android_javakvd_pin(g_bRestoreStarted ? g_nRestoreConnection : 0); }
  ~Pinned() { android_javakvd_pin(0); }
  Pinned(const Pinned &) = delete;
  Pinned &operator=(const Pinned &) = delete;
};

}  // namespace

void smldsMObexRestoreEnd() {
  g_bRestoreStarted = false;
  g_nRestoreConnection = 0;
}

MOBEX_HANDLER(smldsMObexHandlerRestoreStart) {
  tPimResult r = smldsPimAdapterRestoreStart();
  g_bRestoreStarted = true;
  g_nRestoreConnection = android_javakvd_connection();
  tncLogPrint("smldsMObexHandlerRestoreStart result=%d", r);
  smldsMObexPutStatus(replyAppParams, smldsMObexStatusOf(g_mobexBackupPlain, r));
}

MOBEX_HANDLER(smldsMObexHandlerRestoreReady) {
  tMobexEntryTable table;
  tPimResult r = SMLDS_PIM_FAIL;
  if (restoreHeld() && smldsMObexTakeEntries(body, table)) {
    Pinned pin;
    r = smldsConvertVcardToAppRestore(&table.header, table.entries, SMLDS_BACKUP_ENTRY_MAX);
  }
  if (r == SMLDS_PIM_OK) smldsMObexPutEntries(replyBody, table);
  smldsMObexPutStatus(replyAppParams, smldsMObexStatusOf(g_mobexRestore, r));
}

MOBEX_HANDLER(smldsMObexHandlerRestoreContactsReady) {
  uint32_t flags = smldsMObexReadU32(body);
  tPimResult r = SMLDS_PIM_FAIL;
  if (restoreHeld()) {
    Pinned pin;
    r = smldsPimAdapterRestoreContactsReady(flags);
  }
  smldsMObexPutStatus(replyAppParams, smldsMObexStatusOf(g_mobexBackupPlain, r));
}

// u32 count n, then n times {u32 group identifier, u32 length L, L bytes}.
// The first failing group ends the restore of groups; so does a group the
// body does not hold whole.
MOBEX_HANDLER(smldsMObexHandlerRestoreGroupSave) {
  if (!restoreHeld())
    return smldsMObexPutStatus(replyAppParams,
                               smldsMObexStatusOf(g_mobexGroupSave, SMLDS_PIM_FAIL));
  Pinned pin;
  uint32_t n = smldsMObexReadU32(body);
  tPimResult r = SMLDS_PIM_OK;
  for (uint32_t i = 0; i < n && r == SMLDS_PIM_OK; ++i) {
    if (tncBufferGetLength(body) < 8) break;
    int32_t id = static_cast<int32_t>(smldsMObexReadU32(body));
    uint32_t length = smldsMObexReadU32(body);
    if (length > tncBufferGetLength(body)) break;
    char *text = static_cast<char *>(tncMemAlloc(static_cast<size_t>(length) + 1));
    if (!text) {
      r = SMLDS_PIM_FAIL;
      break;
    }
    if (length) memcpy(text, tncBufferGetData(body, 0), length);
    tncBufferRemove(body, 0, length);
    r = smldsPimAdapterAddGroup(&id, text);
    tncLogPrint("smldsPimAdapterAddGroup After nDBIndex=%d", id);
    tncMemFree(text);
  }
  smldsMObexPutStatus(replyAppParams, smldsMObexStatusOf(g_mobexGroupSave, r));
}

MOBEX_HANDLER(smldsMObexHandlerRestoreContactsSave) {
  if (!restoreHeld())
    return smldsMObexPutStatus(replyAppParams,
                               smldsMObexStatusOf(g_mobexContactCreate, SMLDS_PIM_FAIL));
  Pinned pin;
  smldsMObexBatchCreate(body, appParams, replyBody, replyAppParams, true);
}

MOBEX_HANDLER(smldsMObexHandlerRestoreContactsFinish) {
  smldsMObexPutStatus(replyAppParams, restoreHeld() ? MOBEX_OK : MOBEX_BAD_REQUEST);
}

MOBEX_HANDLER(smldsMObexHandlerRestoreFinish) {
  tMobexEntryTable table;
  tPimResult r = SMLDS_PIM_FAIL;
  if (restoreHeld() && table.entries) {
    Pinned pin;
    r = smldsPimAdapterRestoreFinish(&table.header, table.entries, SMLDS_BACKUP_ENTRY_MAX);
  }
  tncLogPrint("smldsMObexHandlerRestoreFinish result=%d", r);
  smldsMObexPutEntries(replyBody, table);
  smldsMObexPutStatus(replyAppParams, smldsMObexStatusOf(g_mobexBackupFinish, r));
}

// Closing the provider connection ends the restore the provider holds open.
MOBEX_HANDLER(smldsMObexHandlerRestoreCancel) {
  android_javakvd_close();
  smldsMObexPutStatus(replyAppParams, MOBEX_OK);
}

MOBEX_HANDLER(smldsMObexHandlerRestoreCheck) {}
