// One change listing: where its count, identifiers and item texts come from.
#pragma once

#include "smlds_mobex_internal.h"

struct tMobexSyncSource {
  tPimResult (*count)(int32_t *count, void *context);
  tMobexListFill fill;
  tMobexFetch fetch;  // NULL: identifiers only
  tMobexPageRule rule;
  void *context;
};

tMobexStatus smldsMObexSyncListing(tMobexListing listing, uint8_t control,
                                   const tMobexSyncSource &source, TncDataBuffer *replyBody);

// Passes the sync identifier (NULL clears it) to the store and starts its
// change tracking afresh: status 0, or 1 when either fails.
tMobexStatus smldsMObexStoreSyncId(int32_t store, const char *text, tPimResult (*initSyncInfo)());
// The reply of a sync identifier request: the validity byte, then the
// identifier, or one zero byte when there is none; status 0. Frees `text`.
void smldsMObexAnswerSyncId(uint8_t valid, char *text, TncDataBuffer *replyBody,
                            TncDataBuffer *replyAppParams);
