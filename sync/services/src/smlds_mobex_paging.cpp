// Paging state of the m-obex listings and the page loops that read it.
#include <string.h>

#include "smlds_mobex_internal.h"
#include "tnc_mem.h"

tMobexListingRecord g_atMObexListing[MOBEX_LISTING_COUNT] = {};
int g_bMObexUploadInProgress = 0;

void smldsMObexListingDrop(tMobexListing listing) {
  tncMemFree(listing.array);
  listing.array = nullptr;
  listing.size = 0;
  listing.cur = 0;
}

bool smldsMObexListingStart(tMobexListing listing, uint32_t count, tMobexListFill fill,
                            void *context) {
  smldsMObexListingDrop(listing);
  // The limit keeps the byte size within 32 bits: 0x3FFFFFFE items need 0x3FFFFFFF * 4 =
  // 0xFFFFFFFC bytes, and one more would wrap to 0. The spare element gives an empty listing an
  // array too, which is how smldsMObexPage tells it from no listing.
  if (count > 0x3FFFFFFEu) return false;
  listing.array = static_cast<int32_t *>(tncMemAlloc((count + 1) * sizeof(int32_t)));
  if (!listing.array) return false;
  uint32_t stored = count;
  if (fill(listing.array, count, &stored, context) != SMLDS_PIM_OK) {
    smldsMObexListingDrop(listing);
    return false;
  }
  // The fill may report fewer items than asked for; a larger report is cut to the capacity.
  listing.size = stored < count ? stored : count;
  listing.cur = 0;
  return true;
}

tMobexStatus smldsMObexPage(tMobexListing listing, const tMobexPageRule &rule, tMobexFetch fetch,
                            void *context, TncDataBuffer *replyBody) {
  if (!listing.array) return MOBEX_BAD_REQUEST;
  uint32_t items = 0;
  while (listing.cur < listing.size && items < rule.itemMax) {
    int32_t id = listing.array[listing.cur++];
    char *text = nullptr;
    if (fetch(id, &text, context) != SMLDS_PIM_OK) {
      tncMemFree(text);
      // One failed item discards the whole page, and without a listing the following page request
      // fails too.
      tncBufferReset(replyBody);
      smldsMObexListingDrop(listing);
      return MOBEX_BAD_REQUEST;
    }
    uint32_t length = text ? static_cast<uint32_t>(strlen(text)) : 0;
    uint32_t held = tncBufferGetLength(replyBody);
    // With textMax 10239 and 10000 bytes held, a text of 239 fits and one of 240 waits. Testing
    // held first keeps the unsigned subtraction from wrapping. A limit of 0 is off.
    bool full =
        (rule.bodyMax && held >= rule.bodyMax) ||
        (rule.textMax && items > 0 && (held > rule.textMax || length > rule.textMax - held));
    if (full) {
      tncMemFree(text);
      --listing.cur;  // this item opens the next page
      break;
    }
    smldsMObexPutItem(replyBody, id, text, length);
    tncMemFree(text);
    ++items;
  }
  if (listing.cur >= listing.size) {
    smldsMObexListingDrop(listing);
    return MOBEX_OK;
  }
  return MOBEX_MORE;
}

tMobexStatus smldsMObexIdPage(tMobexListing listing, uint32_t idMax, TncDataBuffer *replyBody) {
  // An empty listing is refused here, whereas smldsMObexPage answers MOBEX_OK for one.
  if (!listing.array || listing.size == 0) {
    smldsMObexListingDrop(listing);
    return MOBEX_BAD_REQUEST;
  }
  for (uint32_t n = 0; n < idMax && listing.cur < listing.size; ++n) {
    smldsMObexPutU32(replyBody, static_cast<uint32_t>(listing.array[listing.cur++]));
  }
  if (listing.cur >= listing.size) {
    smldsMObexListingDrop(listing);
    return MOBEX_OK;
  }
  return MOBEX_MORE;
}
