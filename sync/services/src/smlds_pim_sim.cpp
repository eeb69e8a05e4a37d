// SIM contacts: their information, counts, identifiers and reads.
#include <string>

#include "javakvd_call.h"
#include "javakvd_settings.h"
#include "javakvd_text.h"
#include "smlds_pim_adapter.h"
#include "smlds_pim_internal.h"
#include "tnc_char.h"
#include "tnc_mem.h"

// Runs the provider's SIM queries, one command per function, and turns the lines of the reply into
// numbers. Item 0 of a reply is its status line, so the data starts at item 1. The j functions
// pass on the call's own code when it failed, and the two smldsPimAdapter functions at the end
// reduce their answers to OK or FAIL. A null output pointer skips the storing, not the command.
int32_t jgetSimInfo(tSimInfo *info) {
  JavaCall call(11, "");
  if (call.failed()) return call.rc();
  if (!call.ok() || call.count() < 9) return -1;
  if (info) {
    info->nFirst = static_cast<uint8_t>(tncAtoi(call.item(1)));
    for (int i = 0; i < 6; ++i) info->nValues[i] = static_cast<uint16_t>(tncAtoi(call.item(2 + i)));
    info->nLast = static_cast<uint8_t>(tncAtoi(call.item(8)));
  }
  return 0;
}

int32_t jgetSimCountInfo(tPimCountPair pairs[5]) {
  JavaCall call(12, "");
  if (call.failed()) return call.rc();
  // Eleven items are the status line and five pairs: pair i sits at items 1 + 2i and 2 + 2i, so
  // the last pair is at 9 and 10.
  if (!call.ok() || call.count() < 11) return -1;
  for (int i = 0; pairs && i < 5; ++i) {
    pairs[i].nFirst = tncAtoi(call.item(1 + 2 * i));
    pairs[i].nSecond = tncAtoi(call.item(2 + 2 * i));
  }
  return 0;
}

int32_t jgetSimContactIdList(int32_t *array, uint32_t capacity, uint32_t *count) {
  // Cleared before the call, so every failure leaves a count of 0.
  if (count) *count = 0;
  JavaCall call(13, "");
  if (call.failed()) return call.rc();
  bool ok = false;
  int64_t said = javakvdReadNumber(call.item(0), &ok);
  if (said < 0) return -1;
  uint32_t n = javakvdReadCount(call.item(0), javakvdCountMax());
  // One identifier per line after the status line, as many as it says and
  // the reply holds.
  uint32_t stored = 0;
  // With n = 5, a capacity of 3 and a reply of 4 items, items 1 to 3 are stored and the count
  // becomes 3.
  for (int32_t i = 1; array && stored < n && stored < capacity && i < call.count(); ++i)
    array[stored++] = tncAtoi(call.item(i));
  if (count) *count = stored;
  return 0;
}

int32_t jreadSimContact(int32_t id) {
  JavaCall call(14, std::to_string(id));
  if (call.failed()) return call.rc();
  // Items 1 to 3 are texts the agent has no use for.
  for (int32_t i = 1; i <= 3; ++i) tncMemFree(smldsSmsAdapterUnescapeText(call.item(i)));
  return 0;
}

tPimResult smldsPimAdapterGetPhonebookCountSimInfo(tPimCountPair *p1, tPimCountPair *p2,
                                                   tPimCountPair *p3, tPimCountPair *p4,
                                                   tPimCountPair *p5) {
  // Read into a local array first, so the caller's pairs stay unchanged when the command fails.
  tPimCountPair pairs[5] = {};
  if (jgetSimCountInfo(pairs) != 0) return SMLDS_PIM_FAIL;
  tPimCountPair *out[5] = {p1, p2, p3, p4, p5};
  for (int i = 0; i < 5; ++i)
    if (out[i]) *out[i] = pairs[i];
  return SMLDS_PIM_OK;
}

tPimResult smldsPimAdapterGetSimInfo(tSimInfo *info) {
  return jgetSimInfo(info) == 0 ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;
}
