// m-obex groups and accounts of the phone's address book.
#include "smlds_mobex_internal.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

// A page ends after 30 items or before an item that would bring it past
// 10239 bytes; an item longer than that alone still opens its page.
constexpr tMobexPageRule kGroupPage = {30, 0, 10239};

// The page loop in smldsMObexPage calls this for each group identifier. The text left in *text
// belongs to that loop, which frees it on success and on failure.
tPimResult fetchGroup(int32_t id, char **text, void *) {
  return smldsPimAdapterGetGroup(id, text);
}
tPimResult fetchAccount(int32_t id, char **text, void *) {
  return smldsPimAdapterGetAccount(id, text);
}
// The context is the address of the backup parameter in smldsMObexHandlerGroupLoad. Pointing at a
// local works because smldsMObexListingStart runs the fill before it returns and does not keep the
// pointer.
tPimResult fillGroups(int32_t *array, uint32_t capacity, uint32_t *count, void *backup) {
  return smldsPimAdapterGetGroupIndexArray(*static_cast<int32_t *>(backup), array, capacity, count);
}
tPimResult fillAccounts(int32_t *array, uint32_t capacity, uint32_t *count, void *) {
  tPimResult r = smldsPimAdapterGetAccountIndexArray(array, capacity, count);
  // The result is part of the loop condition, so nothing is logged from the array after a failed
  // fill.
  for (uint32_t i = 0; r == SMLDS_PIM_OK && i < *count; ++i)
    tncLogPrint("smldsMObexListing(MOBEX_LISTING_ACCOUNTS).array[%u] : %d", i, array[i]);
  return r;
}

// The shared loop of the group and account loads: every non-zero count is
// the next page.
void load(tMobexListing listing, uint16_t loadCount, int32_t count, tMobexListFill fill,
          void *fillContext, tMobexFetch fetch, TncDataBuffer *replyBody,
          TncDataBuffer *replyAppParams) {
  // Load count 0 builds a new listing, and a zero or negative size gives an empty one. Any other
  // count only continues from the listing's cursor, so 1 and 5 both mean the next page. With no
  // listing held, smldsMObexPage answers MOBEX_BAD_REQUEST.
  if (loadCount == 0 &&
      !smldsMObexListingStart(listing, count > 0 ? static_cast<uint32_t>(count) : 0, fill,
                              fillContext))
    return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  smldsMObexPutStatus(replyAppParams,
                      smldsMObexPage(listing, kGroupPage, fetch, nullptr, replyBody));
}

}  // namespace

MOBEX_HANDLER(smldsMObexHandlerGroupCreate) {
  int32_t id = static_cast<int32_t>(smldsMObexReadU32(appParams));
  char *text = smldsMObexTakeText(body);
  // The identifier goes in by address, and after a successful create the reply carries whatever it
  // then holds. Having no text counts as SMLDS_PIM_FAIL, so the status table still decides the
  // answer.
  tPimResult r =
      text ? smldsPimAdapterCreateGroup(&id, text, SMLDS_SERVER_TYPE_MOBEX) : SMLDS_PIM_FAIL;
  tncMemFree(text);
  if (r == SMLDS_PIM_OK) smldsMObexPutU32(replyBody, static_cast<uint32_t>(id));
  smldsMObexPutStatus(replyAppParams, smldsMObexStatusOf(g_mobexGroupCreate, r));
}

MOBEX_HANDLER(smldsMObexHandlerGroupWrite) {
  int32_t id = static_cast<int32_t>(smldsMObexReadU32(appParams));
  char *text = smldsMObexTakeText(body);
  tPimResult r =
      text ? smldsPimAdapterReplaceGroup(id, text, SMLDS_SERVER_TYPE_MOBEX) : SMLDS_PIM_FAIL;
  tncMemFree(text);
  smldsMObexPutStatus(replyAppParams, smldsMObexStatusOf(g_mobexReplace, r));
}

MOBEX_HANDLER(smldsMObexHandlerGroupDelete) {
  int32_t id = static_cast<int32_t>(smldsMObexReadU32(appParams));
  // The status comes from g_mobexContactDelete, so an edit to that table also changes the answer
  // for groups.
  smldsMObexPutStatus(replyAppParams,
                      smldsMObexStatusOf(g_mobexContactDelete, smldsPimAdapterDeleteGroup(id)));
}

MOBEX_HANDLER(smldsMObexHandlerGroupInfo) {
  tGroupInfo info = {};
  // Leaving before the puts keeps the reply body free of values when the information could not be
  // had.
  if (smldsPimAdapterGetGroupInfo(&info) != SMLDS_PIM_OK)
    return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  smldsMObexPutU16(replyBody, info.values[0]);
  smldsMObexPutU16(replyBody, info.values[1]);
  smldsMObexPutStatus(replyAppParams, MOBEX_OK);
}

MOBEX_HANDLER(smldsMObexHandlerGroupCount) {
  tPimCountPair pair = {};
  if (smldsPimAdapterGetGroupCountInfo(&pair) != SMLDS_PIM_OK)
    return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  smldsMObexPutU32(replyBody, static_cast<uint32_t>(pair.nFirst));
  smldsMObexPutU32(replyBody, static_cast<uint32_t>(pair.nSecond));
  smldsMObexPutStatus(replyAppParams, MOBEX_OK);
}

MOBEX_HANDLER(smldsMObexHandlerGroupRead) {
  int32_t id = static_cast<int32_t>(smldsMObexReadU32(appParams));
  char *text = nullptr;
  tPimResult r = smldsPimAdapterGetGroup(id, &text);
  // A successful read without a text answers its normal status with nothing added to the body.
  if (r == SMLDS_PIM_OK && text) tncBufferAppendString(replyBody, text);
  tncMemFree(text);
  smldsMObexPutStatus(replyAppParams, smldsMObexStatusOf(g_mobexRead, r));
}

void smldsMObexHandlerGroupLoad(TncDataBuffer *, TncDataBuffer *appParams, TncDataBuffer *replyBody,
                                TncDataBuffer *replyAppParams, int32_t backup) {
  uint16_t loadCount = smldsMObexReadU16(appParams);
  // Only the first load needs the size, as the capacity of the identifier array; later pages take
  // their length from the stored listing.
  int32_t count = loadCount == 0 ? smldsPimAdapterGetCurrentGroupSize(backup) : 0;
  load(smldsMObexListing(MOBEX_LISTING_GROUPS), loadCount, count, fillGroups, &backup, fetchGroup,
       replyBody, replyAppParams);
}

// With 3 accounts the pair {3, -1} is sent as 0xFFFFFFFF and then 3. The group count handler sends
// its first value first, so the two orders must stay separate.
MOBEX_HANDLER(smldsMObexHandlerAccountCount) {
  tPimCountPair pair = {};
  smldsPimAdapterGetAccountCountInfo(&pair);
  // The pair comes as {number of accounts, -1} and goes out the other way round.
  smldsMObexPutU32(replyBody, static_cast<uint32_t>(pair.nSecond));
  smldsMObexPutU32(replyBody, static_cast<uint32_t>(pair.nFirst));
  smldsMObexPutStatus(replyAppParams, MOBEX_OK);
}

MOBEX_HANDLER(smldsMObexHandlerAccountLoad) {
  uint16_t loadCount = smldsMObexReadU16(appParams);
  tPimCountPair pair = {};
  // On later loads the pair stays zero, which does no harm because load() looks at the count only
  // when the load count is 0.
  if (loadCount == 0) smldsPimAdapterGetAccountCountInfo(&pair);
  load(smldsMObexListing(MOBEX_LISTING_ACCOUNTS), loadCount, pair.nFirst, fillAccounts, nullptr,
       fetchAccount, replyBody, replyAppParams);
}
