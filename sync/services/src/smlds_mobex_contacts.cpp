// m-obex contacts of the phone store and the SIM: single items, batches,
// store information, counts and the paged load.
#include "smlds_mobex_internal.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

// Limits for one page of the contact load, passed together in its page rule.
constexpr uint32_t kContactPageItems = 100;
constexpr uint32_t kContactPageBytes = 61440;

bool storageOk(uint8_t storage) {
  if (storage == SMLDS_STORAGE_PHONE || storage == SMLDS_STORAGE_SIM) return true;
  tncLogPrint("ERROR : nStorage=%d", storage);
  return false;
}

// The context must point to an int32_t, not to the one-byte storage as it was read from the
// request. The caller frees the text.
tPimResult fetchContact(int32_t id, char **text, void *context) {
  return smldsPimAdapterGetPhonebook(*static_cast<int32_t *>(context), id, text);
}

// Building the index list needs the backup value as well as the storage, while fetching a single
// contact needs only the storage; the two callbacks therefore take different contexts.
struct ListContext {
  int32_t storage;
  int32_t backup;
};

tPimResult fillContacts(int32_t *array, uint32_t capacity, uint32_t *count, void *context) {
  const ListContext *c = static_cast<const ListContext *>(context);
  return smldsPimAdapterGetPhonebookIndexArray(c->storage, array, capacity, count, c->backup);
}

// The number of contacts a new listing starts from; false on failure.
bool contactCount(int32_t storage, int32_t backup, uint32_t *count) {
  // The SIM call fills five pairs, yet only the second number of the first pair is used, for
  // either store. A negative number is taken as 0, because converting it would ask for a huge
  // listing.
  tPimCountPair pairs[5] = {};
  tPimResult r = storage == SMLDS_STORAGE_PHONE
                     ? smldsPimAdapterGetPhonebookCountInfo(&pairs[0], backup)
                     : smldsPimAdapterGetPhonebookCountSimInfo(&pairs[0], &pairs[1], &pairs[2],
                                                               &pairs[3], &pairs[4]);
  if (r != SMLDS_PIM_OK) return false;
  *count = pairs[0].nSecond > 0 ? static_cast<uint32_t>(pairs[0].nSecond) : 0;
  return true;
}

}  // namespace

// The body is the card text. The new index goes into the reply only on success; on failure the
// body stays empty and the status comes from the create table.
MOBEX_HANDLER(smldsMObexHandlerContactsCreate) {
  uint8_t storage = smldsMObexReadU8(appParams);
  smldsMObexReadU32(appParams);  // nDBIndex: read when present, not used
  if (!storageOk(storage)) return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  char *text = smldsMObexTakeText(body);
  int32_t id = 0;
  tPimResult r = text ? smldsPimAdapterAddPhonebook(storage, &id, text, SMLDS_SERVER_TYPE_MOBEX)
                      : SMLDS_PIM_FAIL;
  tncMemFree(text);
  tncLogPrint("smldsMObexHandlerContactsCreate nStorage=%d result=%d id=%d", storage, r, id);
  if (r == SMLDS_PIM_OK) smldsMObexPutU32(replyBody, static_cast<uint32_t>(id));
  smldsMObexPutStatus(replyAppParams, smldsMObexStatusOf(g_mobexContactCreate, r));
}

// Storage comes before index in the parameters, and the reads must keep that order. A text that
// could not be allocated is reported as a provider failure without the provider being called.
MOBEX_HANDLER(smldsMObexHandlerContactsWrite) {
  uint8_t storage = smldsMObexReadU8(appParams);
  int32_t id = static_cast<int32_t>(smldsMObexReadU32(appParams));
  if (!storageOk(storage)) return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  char *text = smldsMObexTakeText(body);
  tPimResult r = text ? smldsPimAdapterReplacePhonebook(storage, id, text, SMLDS_SERVER_TYPE_MOBEX)
                      : SMLDS_PIM_FAIL;
  tncMemFree(text);
  tncLogPrint("smldsMObexHandlerContactsWrite nStorage=%d nDBIndex=%d result=%d", storage, id, r);
  smldsMObexPutStatus(replyAppParams, smldsMObexStatusOf(g_mobexReplace, r));
}

// The index is only meaningful together with its storage, so both go to the provider.
MOBEX_HANDLER(smldsMObexHandlerContactsDelete) {
  uint8_t storage = smldsMObexReadU8(appParams);
  int32_t id = static_cast<int32_t>(smldsMObexReadU32(appParams));
  if (!storageOk(storage)) return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  tPimResult r = smldsPimAdapterDeleteContact(storage, id);
  tncLogPrint("smldsMObexHandlerContactsDelete nStorage=%d nDBIndex=%d result=%d", storage, id, r);
  smldsMObexPutStatus(replyAppParams, smldsMObexStatusOf(g_mobexContactDelete, r));
}

// Clears one storage per request; the check keeps an unknown storage byte from reaching the
// provider.
MOBEX_HANDLER(smldsMObexHandlerContactsDeleteAll) {
  uint8_t storage = smldsMObexReadU8(appParams);
  if (!storageOk(storage)) return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  tPimResult r = smldsPimAdapterDeleteAllPhonebook(storage);
  smldsMObexPutStatus(replyAppParams, smldsMObexStatusOf(g_mobexDeleteAll, r));
}

// The body holds a u32 count, that many u32 identifiers chosen by the PC, and then the text of all
// cards. The reply pairs each of those identifiers with the index of the stored contact. With
// noneWithoutCommand set, a count of 0 is answered at once with 0 and success; otherwise an empty
// batch still goes to the provider.
void smldsMObexBatchCreate(TncDataBuffer *body, TncDataBuffer *appParams, TncDataBuffer *replyBody,
                           TncDataBuffer *replyAppParams, bool noneWithoutCommand) {
  uint8_t storage = smldsMObexReadU8(appParams);
  if (!storageOk(storage)) return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  uint32_t n = smldsMObexReadU32(body);
  if (n == 0 && noneWithoutCommand) {
    smldsMObexPutU32(replyBody, 0);
    return smldsMObexPutStatus(replyAppParams, MOBEX_OK);
  }
  // No more identifiers than the body holds.
  uint32_t held = tncBufferGetLength(body) / 4;
  // A count of 1000 with 40 bytes left becomes 10. Comparing by division avoids multiplying a
  // count from the request, and it bounds the allocations below.
  if (n > held) n = held;
  // One element more than needed, so that a count of 0 does not ask for an empty block and a null
  // result always means failure.
  int32_t *luids = static_cast<int32_t *>(tncMemAlloc((n + 1) * sizeof(int32_t)));
  int32_t *ids = static_cast<int32_t *>(tncMemAlloc((n + 1) * sizeof(int32_t)));
  tPimResult r = SMLDS_PIM_FAIL;
  if (luids && ids) {
    // The identifiers must be taken before the text, because smldsMObexTakeText empties the rest
    // of the body.
    for (uint32_t i = 0; i < n; ++i) {
      luids[i] = static_cast<int32_t>(smldsMObexReadU32(body));
      tncLogPrint("g_pnContactBatchLuidArray=%d", luids[i]);
    }
    char *cards = smldsMObexTakeText(body);
    uint32_t stored = 0;
    if (cards) r = smldsPimAdapterBatchCreatePhonebook(storage, ids, n, &stored, cards);
    tncMemFree(cards);
  }
  if (r == SMLDS_PIM_OK) {
    // Pairs follow the order of the request, so a batch of two answers with 4 + 2 * 8 = 20 bytes.
    // On failure not even the count is written.
    smldsMObexPutU32(replyBody, n);
    for (uint32_t i = 0; i < n; ++i) {
      smldsMObexPutU32(replyBody, static_cast<uint32_t>(luids[i]));
      smldsMObexPutU32(replyBody, static_cast<uint32_t>(ids[i]));
    }
  }
  smldsMObexPutStatus(replyAppParams, smldsMObexStatusOf(g_mobexContactCreate, r));
  tncMemFree(luids);
  tncMemFree(ids);
}

// Passes false, so an empty batch goes through the provider and gets its result as the status.
MOBEX_HANDLER(smldsMObexHandlerContactsBatchCreate) {
  smldsMObexBatchCreate(body, appParams, replyBody, replyAppParams, false);
}

MOBEX_HANDLER(smldsMObexHandlerContactsBatchDelete) {
  uint8_t storage = smldsMObexReadU8(appParams);
  if (!storageOk(storage)) return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  uint32_t n = smldsMObexReadU32(body);
  // The same bound as in the batch create: identifiers that the body does not hold are not
  // counted.
  uint32_t held = tncBufferGetLength(body) / 4;
  if (n > held) n = held;
  // The spare element again keeps an empty batch from looking like a failed allocation.
  int32_t *ids = static_cast<int32_t *>(tncMemAlloc((n + 1) * sizeof(int32_t)));
  tPimResult r = SMLDS_PIM_FAIL;
  if (ids) {
    for (uint32_t i = 0; i < n; ++i) ids[i] = static_cast<int32_t>(smldsMObexReadU32(body));
    r = smldsPimAdapterBatchDeletePhonebook(n, ids);
  }
  smldsMObexPutStatus(replyAppParams, smldsMObexStatusOf(g_mobexContactDelete, r));
  tncMemFree(ids);
}

// Answers success without reading the request or changing anything here.
MOBEX_HANDLER(smldsMObexHandlerContactsSession) {
  smldsMObexPutStatus(replyAppParams, MOBEX_OK);
}

// The branches take the place of storageOk: an unknown storage leaves the result at failure and
// ends as a bad request. Each failure gives the same status, without a result table.
MOBEX_HANDLER(smldsMObexHandlerContactsInfo) {
  uint8_t storage = smldsMObexReadU8(appParams);
  tPimResult r = SMLDS_PIM_FAIL;
  if (storage == SMLDS_STORAGE_PHONE) {
    tPhonebookInfo info = {};
    r = smldsPimAdapterGetPhonebookInfo(&info);
    if (r == SMLDS_PIM_OK) {
      // The last two values swap places on the wire: 0 to 26 go out in order, then 28, then 27.
      // That makes 29 u16, or 58 bytes.
      for (int i = 0; i <= 26; ++i) smldsMObexPutU16(replyBody, info.values[i]);
      smldsMObexPutU16(replyBody, info.values[28]);
      smldsMObexPutU16(replyBody, info.values[27]);
    }
  } else if (storage == SMLDS_STORAGE_SIM) {
    tSimInfo info = {};
    r = smldsPimAdapterGetSimInfo(&info);
    if (r == SMLDS_PIM_OK) {
      smldsMObexPutU8(replyBody, info.nFirst);
      for (uint16_t v : info.nValues) smldsMObexPutU16(replyBody, v);
      smldsMObexPutU8(replyBody, info.nLast);
    }
  } else {
    tncLogPrint("ERROR : nStorage=%d", storage);
  }
  smldsMObexPutStatus(replyAppParams, r == SMLDS_PIM_OK ? MOBEX_OK : MOBEX_BAD_REQUEST);
}

// The phone answers one pair of u32, 8 bytes, and the SIM five pairs, 40 bytes; the PC must know
// from its own request which to expect.
MOBEX_HANDLER(smldsMObexHandlerContactsCount) {
  uint8_t storage = smldsMObexReadU8(appParams);
  tPimCountPair pairs[5] = {};
  tPimResult r = SMLDS_PIM_FAIL;
  int n = 0;
  if (storage == SMLDS_STORAGE_PHONE) {
    r = smldsPimAdapterGetPhonebookCountInfo(&pairs[0], 0);
    n = 1;
  } else if (storage == SMLDS_STORAGE_SIM) {
    r = smldsPimAdapterGetPhonebookCountSimInfo(&pairs[0], &pairs[1], &pairs[2], &pairs[3],
                                                &pairs[4]);
    n = 5;
  } else {
    tncLogPrint("ERROR : nStorage=%d", storage);
  }
  // Pairs are written only after the single provider call has succeeded, so no partial body has to
  // be cleared.
  if (r == SMLDS_PIM_OK) {
    for (int i = 0; i < n; ++i) {
      smldsMObexPutU32(replyBody, static_cast<uint32_t>(pairs[i].nFirst));
      smldsMObexPutU32(replyBody, static_cast<uint32_t>(pairs[i].nSecond));
    }
  }
  smldsMObexPutStatus(replyAppParams, r == SMLDS_PIM_OK ? MOBEX_OK : MOBEX_BAD_REQUEST);
}

// Works like the calendar load, with one listing kept between requests: 0 starts, 0xFFFF ends,
// anything else continues. The backup value is not part of the request but comes from the caller,
// and it affects only the start of a listing, through its count and its index list.
void smldsMObexHandlerContactsLoad(TncDataBuffer *, TncDataBuffer *appParams,
                                   TncDataBuffer *replyBody, TncDataBuffer *replyAppParams,
                                   int32_t backup) {
  tMobexListing listing = smldsMObexListing(MOBEX_LISTING_CONTACTS);
  uint8_t storage = smldsMObexReadU8(appParams);
  uint16_t loadCount = smldsMObexReadU16(appParams);
  tncLogPrint("smldsMObexHandlerContactsLoad nStorage=%d nLoadCount=%d", storage, loadCount);
  // Checked before the load count, so an unknown storage ends the listing in progress, and even a
  // closing request with such a storage is answered as a bad request.
  if (!storageOk(storage)) {
    smldsMObexListingDrop(listing);
    return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  }
  if (loadCount == 0xFFFF) {
    smldsMObexListingDrop(listing);
    return smldsMObexPutStatus(replyAppParams, MOBEX_OK);
  }
  // Widened copy for fetchContact, which reads an int32_t through its context; pointing it at the
  // one-byte storage would read past that byte.
  int32_t store = storage;
  if (loadCount == 0) {
    uint32_t count = 0;
    // The count and the index list must be asked for with the same storage and backup values,
    // because the count sizes the listing that fillContacts then fills. A failed count is reported
    // as a read failure, a failed start as a bad request.
    if (!contactCount(store, backup, &count)) {
      smldsMObexListingDrop(listing);
      return smldsMObexPutStatus(replyAppParams, MOBEX_READ_FAIL);
    }
    ListContext context = {store, backup};
    if (!smldsMObexListingStart(listing, count, fillContacts, &context))
      return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  }
  // The storage comes from the current request, not from the one that started the listing, so the
  // PC must repeat the same storage on each page for the indexes to match.
  tMobexPageRule rule = {kContactPageItems, kContactPageBytes, 0};
  smldsMObexPutStatus(replyAppParams,
                      smldsMObexPage(listing, rule, fetchContact, &store, replyBody));
}

MOBEX_HANDLER(smldsMObexHandlerContactsRead) {
  uint8_t storage = smldsMObexReadU8(appParams);
  int32_t id = static_cast<int32_t>(smldsMObexReadU32(appParams));
  if (!storageOk(storage)) return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  char *text = nullptr;
  tPimResult r = smldsPimAdapterGetPhonebook(storage, id, &text);
  // A success without a text still reports success, with an empty body. The text is freed on
  // either outcome.
  if (r == SMLDS_PIM_OK && text) tncBufferAppendString(replyBody, text);
  tncMemFree(text);
  smldsMObexPutStatus(replyAppParams, smldsMObexStatusOf(g_mobexRead, r));
}
