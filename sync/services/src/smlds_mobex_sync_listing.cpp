// The change listings of contacts, groups and calendar: a control byte
// starts (0), ends (255) or continues (anything else) a list of identifiers
// changed since the sync identifier was set.
#include "smlds_mobex_sync_listing.h"

#include "tnc_log.h"
#include "tnc_mem.h"

// Drives a change listing by the control byte, with identifiers and position kept in the shared
// listing between requests. A start counts the changes, fills the identifiers through the source
// and goes straight on to answer the first page; a continue only pages and needs a listing that
// was started before. Pages hold bare identifiers when the source has no fetch function, and
// fetched items otherwise.
tMobexStatus smldsMObexSyncListing(tMobexListing listing, uint8_t control,
                                   const tMobexSyncSource &source, TncDataBuffer *replyBody) {
  if (control == 255) {
    smldsMObexListingDrop(listing);
    return MOBEX_OK;
  }
  if (control == 0) {
    int32_t count = 0;
    if (source.count(&count, source.context) != SMLDS_PIM_OK) {
      smldsMObexListingDrop(listing);
      return MOBEX_READ_FAIL;
    }
    if (!smldsMObexListingStart(listing, count > 0 ? static_cast<uint32_t>(count) : 0, source.fill,
                                source.context))
      return MOBEX_BAD_REQUEST;
    // No changes is a success with an empty body, not a failed start.
    if (listing.size == 0) {
      smldsMObexListingDrop(listing);
      return MOBEX_OK;
    }
  } else if (!listing.array || listing.size == 0) {
    smldsMObexListingDrop(listing);
    return MOBEX_BAD_REQUEST;
  }
  if (!source.fetch) return smldsMObexIdPage(listing, source.rule.itemMax, replyBody);
  return smldsMObexPage(listing, source.rule, source.fetch, source.context, replyBody);
}

tMobexStatus smldsMObexStoreSyncId(int32_t store, const char *text, tPimResult (*initSyncInfo)()) {
  if (smldsPimAdapterSetSyncID(store, text) != SMLDS_PIM_OK) {
    tncLogText("ERROR : SET SYNC ID FAIL");
    return MOBEX_BAD_REQUEST;
  }
  // Runs only once the identifier is stored; a failure of either step gives the same status.
  return initSyncInfo() == SMLDS_PIM_OK ? MOBEX_OK : MOBEX_BAD_REQUEST;
}

// Takes ownership of text and frees it. A null or empty text is answered as a single zero byte
// after the valid byte.
void smldsMObexAnswerSyncId(uint8_t valid, char *text, TncDataBuffer *replyBody,
                            TncDataBuffer *replyAppParams) {
  smldsMObexPutU8(replyBody, valid);
  if (text && text[0])
    tncBufferAppendString(replyBody, text);
  else
    smldsMObexPutU8(replyBody, 0);
  tncMemFree(text);
  smldsMObexPutStatus(replyAppParams, MOBEX_OK);
}
