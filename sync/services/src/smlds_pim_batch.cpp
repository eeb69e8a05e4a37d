// Batch creates and deletes of contacts and the restore of groups.
#include <stdio.h>

#include <string>

#include "javakvd_call.h"
#include "javakvd_settings.h"
#include "javakvd_text.h"
#include "smlds_pim_adapter.h"
#include "smlds_pim_internal.h"
#include "tnc_char.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

// The cards with the gaps between them dashed, or NULL (no memory, or a text
// that would end the request early).
char *dashedCards(const tVCardData *card) {
  if (!card || !card->pItemText || javakvdHasRequestEnd(card->pItemText)) return nullptr;
  return javakvdFillCardGaps(card->pItemText);
}

}  // namespace

int32_t smldsConvertVcardToAppBatchPhonebook(tVCardData *cards, int32_t *list, uint32_t capacity,
                                             uint32_t *stored) {
  // Cleared first, so every early return leaves a count of 0.
  if (stored) *stored = 0;
  char *text = dashedCards(cards);
  if (!text) return SMLDS_PIM_FAIL;
  JavaCall call(58, text);
  // The text must live until the call is constructed; freeing it here, before the next return,
  // covers all later paths.
  tncMemFree(text);
  // The call's own code is returned whole, not reduced by smldsPimLowByte as in the batch delete.
  if (call.failed()) return call.rc();
  int32_t r = call.verdict(SMLDS_PIM_FAIL, '7', SMLDS_PIM_FULL, '3', SMLDS_PIM_BATCH_FULL);
  if (r == SMLDS_PIM_OK) {
    tncLogPrint("batchResult:%s", call.item(1));
    // Without a list the room is 0, so no identifier is written through the null pointer.
    uint32_t n = javakvdSplitIdList(call.item(1), list, list ? capacity : 0, capacity);
    if (stored) *stored = n;
  } else if (r == SMLDS_PIM_BATCH_FULL) {
    tncLogPrint("DB FULL park ::: %s", call.item(0));
  }
  tncLogPrint("smldsConvertVcardToAppBatchPhonebook ret=%d", r);
  return r;
}

tPimResult smldsPimAdapterBatchDeletePhonebook(uint32_t count, const int32_t *list) {
  // A null list is accepted with a count of 0; the request then carries no identifiers.
  if (!list && count > 0) return SMLDS_PIM_FAIL;
  std::string ids;
  for (uint32_t i = 0; i < count; ++i) {
    ids += std::to_string(list[i]);
    // The comma follows every identifier, the last one too: 3 and 17 become "3,17,".
    ids += ',';
  }
  JavaCall call(59, ids);
  if (call.failed()) return smldsPimLowByte(call.rc());
  return call.verdict(SMLDS_PIM_FAIL, '5', SMLDS_PIM_NOT_FOUND);
}

int32_t smldsConvertVcardToAppRestoreGroup(tVCardData *card, int32_t *id) {
  // The identifier is needed both ways: it goes out in front of the card and is replaced by the
  // one in the reply on success.
  if (!id) return SMLDS_PIM_FAIL;
  char *text = dashedCards(card);
  if (!text) return SMLDS_PIM_FAIL;
  char group[16];
  // Padded to four digits, so identifier 12 puts 0012 directly before the card text.
  snprintf(group, sizeof group, "%04d", static_cast<int>(*id));
  JavaCall call(178, std::string(group) + text);
  tncMemFree(text);
  if (call.failed()) return call.rc();
  int32_t r = call.verdict(SMLDS_PIM_FAIL, '7', SMLDS_PIM_FULL);
  if (r == SMLDS_PIM_OK) *id = tncAtoi(call.item(1));
  tncLogPrint("smldsConvertVcardToAppRestoreGroup ret=%d", r);
  return r;
}
