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
