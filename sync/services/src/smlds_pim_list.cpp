// Identifier lists of the phone's stores, for listings and syncs.
#include "javakvd_call.h"
#include "javakvd_settings.h"
#include "javakvd_text.h"
#include "smlds_pim_adapter.h"
#include "smlds_pim_internal.h"
#include "tnc_log.h"

// Fetches identifier lists and change counts from the provider. The list functions pick a code by
// store, storage, backup flag or action and end in this one, which makes the call and splits the
// reply; the sync counts go through smldsPimAdapterGetCount in the same way. Accounts are the
// exception, numbered from 1 without a call. The count is cleared before the call, so a failure
// leaves 0. The sync functions know actions 0 and 2, and differ in how they treat others.
tPimResult smldsPimAdapterGetXXXIndexArray(uint32_t code, int32_t *array, uint32_t capacity,
                                           uint32_t *count) {
  if (count) *count = 0;
  JavaCall call(code, "");
  if (call.failed()) return smldsPimLowByte(call.rc());
  if (call.status() != '0') return SMLDS_PIM_FAIL;
  // The reply's count bounds the list; the caller's array bounds both.
  uint32_t said = javakvdReadCount(call.item(1), javakvdCountMax());
  // A null array has room for nothing, whatever capacity says.
  uint32_t n = javakvdSplitIdList(call.item(2), array, array ? capacity : 0, said);
  if (count) *count = n;
  return SMLDS_PIM_OK;
}

tPimResult smldsPimAdapterGetPhonebookIndexArray(int32_t storage, int32_t *array, uint32_t capacity,
                                                 uint32_t *count, int32_t backup) {
  // The SIM is tested first, so SIM storage gives 82 even when backup is 1.
  uint32_t code = storage == SMLDS_STORAGE_SIM ? 82 : backup == 1 ? 74 : 72;
  return smldsPimAdapterGetXXXIndexArray(code, array, capacity, count);
}

tPimResult smldsPimAdapterGetGroupIndexArray(int32_t backup, int32_t *array, uint32_t capacity,
                                             uint32_t *count) {
  return smldsPimAdapterGetXXXIndexArray(backup == 1 ? 154 : 152, array, capacity, count);
}

tPimResult smldsPimAdapterGetCalendarIndexArray(int32_t type, int32_t *array, uint32_t capacity,
                                                uint32_t *count) {
  if (count) *count = 0;
  // Refused here, although the general function accepts a null array. The count is cleared first,
  // so each refusal leaves it at 0.
  if (!array) return SMLDS_PIM_FAIL;
  if (type == SMLDS_CALENDAR_EVENTS)
    return smldsPimAdapterGetXXXIndexArray(92, array, capacity, count);
  if (type == SMLDS_CALENDAR_MEMOS)
    return smldsPimAdapterGetXXXIndexArray(101, array, capacity, count);
  return SMLDS_PIM_FAIL;
}

tPimResult smldsPimAdapterGetAccountIndexArray(int32_t *array, uint32_t capacity, uint32_t *count) {
  if (!count) return SMLDS_PIM_FAIL;
  // The count is also an input, the number of identifiers wanted. With 5 wanted and a capacity of
  // 3 the array gets 1, 2, 3 and the count becomes 3; without an array it becomes 0.
  uint32_t wanted = *count;
  uint32_t n = 0;
  for (; array && n < wanted && n < capacity; ++n) array[n] = static_cast<int32_t>(n + 1);
  *count = n;
  return SMLDS_PIM_OK;
}

tPimResult smldsPimAdapterGetPhonebookSyncIndexArray(int32_t action, int32_t *array,
                                                     uint32_t capacity, uint32_t *count) {
  if (action == 0) return smldsPimAdapterGetXXXIndexArray(411, array, capacity, count);
  if (action == 2) return smldsPimAdapterGetXXXIndexArray(412, array, capacity, count);
  // Any other action succeeds without touching array or count, so the caller must have set the
  // count beforehand.
  return SMLDS_PIM_OK;
}

tPimResult smldsPimAdapterGetGroupSyncIndexArray(int32_t action, int32_t *array, uint32_t capacity,
                                                 uint32_t *count) {
  if (action == 0) return smldsPimAdapterGetXXXIndexArray(409, array, capacity, count);
  if (action == 2) return smldsPimAdapterGetXXXIndexArray(410, array, capacity, count);
  return SMLDS_PIM_OK;
}

tPimResult smldsPimAdapterGetCalendarSyncIndexArray(int32_t action, int32_t type, int32_t *array,
                                                    uint32_t capacity, uint32_t *count) {
  // Types other than events succeed before the action is looked at, and leave the count unchanged.
  if (type != SMLDS_CALENDAR_EVENTS) return SMLDS_PIM_OK;
  if (action == 0) return smldsPimAdapterGetXXXIndexArray(417, array, capacity, count);
  if (action == 2) return smldsPimAdapterGetXXXIndexArray(418, array, capacity, count);
  // For events an unknown action is a failure, whereas the phonebook and group lists let it pass.
  tncLogText("smldsPimAdapterGetCalendarSyncIndexArray ERROR ACTION");
  return SMLDS_PIM_FAIL;
}

tPimResult smldsPimAdapterGetPhonebookSyncCount(int32_t action, int32_t *count) {
  // Other actions return success and leave *count as it was, so it needs a value before the call.
  if (count && (action == 0 || action == 2))
    *count = smldsPimAdapterGetCount(action == 0 ? 405 : 406);
  return SMLDS_PIM_OK;
}

tPimResult smldsPimAdapterGetGroupSyncCount(int32_t action, int32_t *count) {
  if (count && (action == 0 || action == 2))
    *count = smldsPimAdapterGetCount(action == 0 ? 407 : 408);
  return SMLDS_PIM_OK;
}

int32_t smldsPimAdapterGetScheduleSyncCount(int32_t action) {
  if (action == 0) return smldsPimAdapterGetCount(415);
  if (action == 2) return smldsPimAdapterGetCount(416);
  // An unknown action gives 0, the same as no changes or a failed count.
  return 0;
}

tPimResult smldsPimAdapterGetCalendarSyncCount(int32_t action, int32_t type, int32_t *count) {
  if (!g_bCalendarDBOpen) return SMLDS_PIM_FAIL;
  // Only SMLDS_PIM_FULL stops here. After any other failure of the check the count is still asked
  // for, and a failed call there reads as 0.
  if (smldsPimAdapterCheckCalendarDB() == SMLDS_PIM_FULL) return SMLDS_PIM_FULL;
  if (type == SMLDS_CALENDAR_EVENTS) {
    if (count) *count = smldsPimAdapterGetScheduleSyncCount(action);
    return SMLDS_PIM_OK;
  }
  if (type == SMLDS_CALENDAR_MEMOS) {
    // Memos report no changes, whatever the action, without a count call.
    if (count) *count = 0;
    return SMLDS_PIM_OK;
  }
  return SMLDS_PIM_FAIL;
}
