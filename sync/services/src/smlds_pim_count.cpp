// Store sizes and item counts of the PIM adapter.
#include "javakvd_call.h"
#include "javakvd_settings.h"
#include "javakvd_text.h"
#include "smlds_pim_adapter.h"
#include "smlds_pim_internal.h"
#include "tnc_char.h"
#include "tnc_log.h"

namespace {

// Answers how many items each store may hold and how many it holds now. The limits are constants,
// except that the calendar's depends on a provider check; apart from tasks, fixed at 0, current
// sizes come from smldsPimAdapterGetCount with a code for each store. The count-info functions
// join such numbers into a pair, and those for phonebook, groups and calendar refuse to do so
// until the store is marked open.
constexpr int32_t kUnlimited = 0xFFFF;

}  // namespace

int32_t smldsPimAdapterGetMaxPhonebookSize() {
  return kUnlimited;
}
int32_t smldsPimAdapterGetMaxGroupSize() {
  return kUnlimited;
}
int32_t smldsPimAdapterGetMaxScheduleSize() {
  return 100;
}
int32_t smldsPimAdapterGetMaxTaskSize() {
  return 100;
}
int32_t smldsPimAdapterGetMaxNoteSize() {
  return kUnlimited;
}

// Size and status share one integer here: a calendar check that is not ok gives SMLDS_PIM_FULL,
// which a caller must test for before using the result as a size.
int32_t smldsPimAdapterGetMaxCalendarSize() {
  JavaCall call(93, "");
  if (call.ok()) return kUnlimited;
  tncLogText("smldsConvertVcardToAppAddCalendar calendar isn't exist");
  return SMLDS_PIM_FULL;
}

tPimResult smldsPimAdapterCheckCalendarDB() {
  JavaCall call(93, "");
  // Keeps a failed call, which passes on its own code, apart from a bad status, which gives
  // SMLDS_PIM_FULL.
  if (call.failed()) return smldsPimLowByte(call.rc());
  return call.ok() ? SMLDS_PIM_OK : SMLDS_PIM_FULL;
}

int32_t smldsPimAdapterGetCount(uint32_t code) {
  JavaCall call(code, "");
  // A failed call counts as 0 and so looks the same as an empty store.
  if (!call.ok()) return 0;
  return static_cast<int32_t>(javakvdReadCount(call.item(1), javakvdCountMax()));
}

int32_t smldsPimAdapterGetCurrentPhonebookSize(int32_t backup) {
  // Only a backup value of exactly 1 selects code 73; any other value selects 71.
  return smldsPimAdapterGetCount(backup == 1 ? 73 : 71);
}
int32_t smldsPimAdapterGetCurrentGroupSize(int32_t backup) {
  return smldsPimAdapterGetCount(backup == 1 ? 153 : 151);
}
int32_t smldsPimAdapterGetCurrentScheduleSize() {
  return smldsPimAdapterGetCount(91);
}
int32_t smldsPimAdapterGetCurrentCalendarSize() {
  return smldsPimAdapterGetCount(91);
}
int32_t smldsPimAdapterGetCurrentNoteSize() {
  return smldsPimAdapterGetCount(102);
}
// The provider counts the accounts less the phone's own; the count is clamped,
// so one more cannot wrap.
int32_t smldsPimAdapterGetCurrentAccountSize() {
  // A failed count reads as 0, so the result is then 1.
  return smldsPimAdapterGetCount(141) + 1;
}
int32_t smldsPimAdapterGetCurrentTaskSize() {
  return 0;
}

tPimResult smldsPimAdapterGetPhonebookCountInfo(tPimCountPair *pair, int32_t backup) {
  if (!pair || !g_bPhonebookDBOpen) return SMLDS_PIM_FAIL;
  pair->nFirst = kUnlimited;
  pair->nSecond = smldsPimAdapterGetCurrentPhonebookSize(backup);
  return SMLDS_PIM_OK;
}

tPimResult smldsPimAdapterGetGroupCountInfo(tPimCountPair *pair) {
  if (!pair || !g_bPhonebookDBOpen) return SMLDS_PIM_FAIL;
  pair->nFirst = kUnlimited;
  pair->nSecond = smldsPimAdapterGetCurrentGroupSize(0);
  return SMLDS_PIM_OK;
}

tPimResult smldsPimAdapterGetAccountCountInfo(tPimCountPair *pair) {
  // A null pair is a success here, while the other count-info functions refuse it.
  if (!pair) return SMLDS_PIM_OK;
  // The first value is the current number, not a limit as in the other pairs, and the second is
  // fixed at -1.
  pair->nFirst = smldsPimAdapterGetCurrentAccountSize();
  pair->nSecond = -1;
  return SMLDS_PIM_OK;
}

tPimResult smldsPimAdapterGetCalendarCountInfo(int32_t type, tPimCountPair *pair) {
  if (!pair || !g_bCalendarDBOpen) return SMLDS_PIM_FAIL;
  if (type == SMLDS_CALENDAR_EVENTS) {
    pair->nFirst = smldsPimAdapterGetMaxCalendarSize();
    pair->nSecond = smldsPimAdapterGetCurrentCalendarSize();
  } else if (type == SMLDS_CALENDAR_MEMOS) {
    pair->nFirst = kUnlimited;
    pair->nSecond = smldsPimAdapterGetCurrentNoteSize();
  } else {
    return SMLDS_PIM_FAIL;
  }
  // The pair is filled before the verdict, so with SMLDS_PIM_FULL nFirst holds that status and not
  // a size.
  return pair->nFirst == SMLDS_PIM_FULL ? SMLDS_PIM_FULL : SMLDS_PIM_OK;
}
