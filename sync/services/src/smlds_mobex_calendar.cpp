// m-obex calendar events (type 1) and memos (type 8).
#include <string.h>

#include "smlds_mobex_internal.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

// Admits events and memos only and logs any other type. Handlers call it before touching the
// store, because the branches after it treat whatever is not an event as a memo. A type byte
// missing from the request reads as 0.
bool typeOk(uint8_t type) {
  if (type == SMLDS_CALENDAR_EVENTS || type == SMLDS_CALENDAR_MEMOS) return true;
  tncLogPrint("ERROR : nCalendarType=%d", type);
  return false;
}

// Page callback, also called directly by the read handler. The context must point to a uint8_t
// type that has already been checked, since any value other than events is looked up as a memo.
// The caller frees the text.
tPimResult fetch(int32_t id, char **text, void *type) {
  if (*static_cast<uint8_t *>(type) == SMLDS_CALENDAR_EVENTS)
    return smldsPimAdapterGetCalendar(id, text);
  return smldsPimAdapterGetNote(id, text, SMLDS_SERVER_TYPE_MOBEX);
}

// Listing callback that fills the array with record indexes. It hands the type to the provider
// unchecked, so an unknown type is left for the provider to judge.
tPimResult fill(int32_t *array, uint32_t capacity, uint32_t *count, void *type) {
  return smldsPimAdapterGetCalendarIndexArray(*static_cast<uint8_t *>(type), array, capacity,
                                              count);
}

// Appends a fixed-size block as it is, with no length in front; the reader finds the fields by
// position alone.
void putBytes(TncDataBuffer *out, const void *bytes, uint32_t n) {
  tncBufferAppend(out, bytes, n);
}

// n must not exceed 32, the size of the zero block; a larger gap needs several calls or a larger
// block.
void putZeros(TncDataBuffer *out, uint32_t n) {
  static const uint8_t zeros[32] = {};
  tncBufferAppend(out, zeros, n);
}

}  // namespace

// The body is the record text, and the new index is returned as a u32 only on success. Events and
// memos both translate their result through the contact create table, so a change to that table
// also changes the answers given here.
MOBEX_HANDLER(smldsMObexHandlerCalendarCreate) {
  uint8_t type = smldsMObexReadU8(appParams);
  tncLogPrint("smldsMObexHandlerCalendarCreate nCalendarType=%d", type);
  if (!typeOk(type)) return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  char *text = smldsMObexTakeText(body);
  int32_t id = 0;
  // Starts as a failure so that a text that could not be allocated is answered through the table
  // like a refused record. An empty body still gives a non-null text and does reach the provider.
  tPimResult r = SMLDS_PIM_FAIL;
  if (text)
    r = type == SMLDS_CALENDAR_EVENTS
            ? smldsPimAdapterAddCalendar(&id, text, SMLDS_SERVER_TYPE_MOBEX)
            : smldsPimAdapterAddNote(&id, text, SMLDS_SERVER_TYPE_MOBEX);
  tncMemFree(text);
  if (r == SMLDS_PIM_OK) smldsMObexPutU32(replyBody, static_cast<uint32_t>(id));
  smldsMObexPutStatus(replyAppParams, smldsMObexStatusOf(g_mobexContactCreate, r));
}

// The type must be read before the index, because each read takes the next bytes of the
// parameters. The reply carries a status only, since the index stays the one the PC sent.
MOBEX_HANDLER(smldsMObexHandlerCalendarWrite) {
  uint8_t type = smldsMObexReadU8(appParams);
  int32_t id = static_cast<int32_t>(smldsMObexReadU32(appParams));
  tncLogPrint("smldsMObexHandlerCalendarWrite nCalendarType=%d nDBIndex=%d", type, id);
  if (!typeOk(type)) return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  char *text = smldsMObexTakeText(body);
  tPimResult r = SMLDS_PIM_FAIL;
  if (text)
    r = type == SMLDS_CALENDAR_EVENTS
            ? smldsPimAdapterReplaceCalendar(id, text, SMLDS_SERVER_TYPE_MOBEX)
            : smldsPimAdapterReplaceNote(id, text, SMLDS_SERVER_TYPE_MOBEX);
  tncMemFree(text);
  smldsMObexPutStatus(replyAppParams, smldsMObexStatusOf(g_mobexReplace, r));
}

// Needs no body: type and index both come from the parameters, and the type decides which of the
// two stores the index belongs to.
MOBEX_HANDLER(smldsMObexHandlerCalendarDelete) {
  uint8_t type = smldsMObexReadU8(appParams);
  int32_t id = static_cast<int32_t>(smldsMObexReadU32(appParams));
  tncLogPrint("smldsMObexHandlerCalendarDelete nCalendarType=%d nDBIndex=%d", type, id);
  if (!typeOk(type)) return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  tPimResult r = type == SMLDS_CALENDAR_EVENTS ? smldsPimAdapterDeleteCalendar(id)
                                               : smldsPimAdapterDeleteNote(id);
  smldsMObexPutStatus(replyAppParams, smldsMObexStatusOf(g_mobexCalendarDelete, r));
}

// Empties one store per request. The type check matters most here, since without it an unknown
// type would fall through to deleting all memos.
MOBEX_HANDLER(smldsMObexHandlerCalendarDeleteAll) {
  uint8_t type = smldsMObexReadU8(appParams);
  tncLogPrint("smldsMObexHandlerCalendarDeleteAll nCalendarType=%d", type);
  if (!typeOk(type)) return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  tPimResult r = type == SMLDS_CALENDAR_EVENTS ? smldsPimAdapterDeleteAllCalendar(2)
                                               : smldsPimAdapterDeleteAllNote();
  smldsMObexPutStatus(replyAppParams, smldsMObexStatusOf(g_mobexDeleteAll, r));
}

// Two 32-byte blocks, five u16, a byte, a u16, a byte, then the fields the
// record does not carry (a u16, two 16-byte and two 32-byte blocks) as
// zeros: 176 bytes.
MOBEX_HANDLER(smldsMObexHandlerCalendarInfo) {
  // Nothing is written to the body until the provider has succeeded, so a refusal leaves it empty.
  tCalendarInfo info = {};
  if (smldsPimAdapterGetCalendarInfo(&info) != SMLDS_PIM_OK)
    return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  // Fields are written one at a time rather than as a struct, which keeps padding and host byte
  // order out of the reply. Kind, length and text together make up one 32-byte block of the layout
  // above, and the memo fields make up the second.
  smldsMObexPutU8(replyBody, info.nEventKind);
  smldsMObexPutU8(replyBody, info.nEventLength);
  putBytes(replyBody, info.eventText, sizeof info.eventText);
  smldsMObexPutU8(replyBody, info.nMemoKind);
  smldsMObexPutU8(replyBody, info.nMemoLength);
  putBytes(replyBody, info.memoText, sizeof info.memoText);
  // These values and the two years after them are the five u16 of the layout.
  for (uint16_t v : info.nMax) smldsMObexPutU16(replyBody, v);
  smldsMObexPutU16(replyBody, info.nFirstYear);
  smldsMObexPutU16(replyBody, info.nLastYear);
  smldsMObexPutU8(replyBody, info.nTextMax);
  smldsMObexPutU16(replyBody, info.nAlarmMax);
  smldsMObexPutU8(replyBody, info.nReserved);
  putZeros(replyBody, 2);
  putZeros(replyBody, 16);
  putZeros(replyBody, 16);
  putZeros(replyBody, 32);
  putZeros(replyBody, 32);
  smldsMObexPutStatus(replyAppParams, MOBEX_OK);
}

// Answers one pair of u32 per type, 8 bytes each. Type 255 asks for both stores and gives 16
// bytes, events first and memos second. Other types are not checked here but passed to the
// provider, whose failure becomes the status.
MOBEX_HANDLER(smldsMObexHandlerCalendarCount) {
  uint8_t type = smldsMObexReadU8(appParams);
  uint8_t types[2] = {type, 0};
  int n = 1;
  if (type == 255) {
    types[0] = SMLDS_CALENDAR_EVENTS;
    types[1] = SMLDS_CALENDAR_MEMOS;
    n = 2;
  }
  tncLogPrint("nDBCount:%d", n);
  for (int i = 0; i < n; ++i) {
    tncLogPrint("nDBType:%d", types[i]);
    tPimCountPair pair = {};
    tPimResult r = smldsPimAdapterGetCalendarCountInfo(types[i], &pair);
    if (r != SMLDS_PIM_OK) {
      // With type 255 the events pair may already be in the body when the memos fail; it is
      // dropped so that an error never carries half an answer.
      tncBufferReset(replyBody);
      return smldsMObexPutStatus(replyAppParams,
                                 r == SMLDS_PIM_FULL ? MOBEX_FULL : MOBEX_BAD_REQUEST);
    }
    smldsMObexPutU32(replyBody, static_cast<uint32_t>(pair.nFirst));
    smldsMObexPutU32(replyBody, static_cast<uint32_t>(pair.nSecond));
  }
  smldsMObexPutStatus(replyAppParams, MOBEX_OK);
}

// Pages through a listing that lasts from one request to the next. A load count of 0 starts a new
// listing and sends its first page, 0xFFFF ends it, and any other value continues from where the
// listing stands; the number itself selects no position.
MOBEX_HANDLER(smldsMObexHandlerCalendarLoad) {
  tMobexListing listing = smldsMObexListing(MOBEX_LISTING_CALENDAR);
  uint8_t type = smldsMObexReadU8(appParams);
  uint16_t loadCount = smldsMObexReadU16(appParams);
  tncLogPrint("smldsMObexHandlerCalendarLoad nCalendarType=%d nLoadCount=%d", type, loadCount);
  if (loadCount == 0xFFFF) {
    smldsMObexListingDrop(listing);
    return smldsMObexPutStatus(replyAppParams, MOBEX_OK);
  }
  if (loadCount == 0) {
    tPimCountPair pair = {};
    if (smldsPimAdapterGetCalendarCountInfo(type, &pair) != SMLDS_PIM_OK) {
      smldsMObexListingDrop(listing);
      return smldsMObexPutStatus(replyAppParams, MOBEX_READ_FAIL);
    }
    // A negative count would turn into a huge unsigned size, so it is taken as an empty listing.
    uint32_t count = pair.nSecond > 0 ? static_cast<uint32_t>(pair.nSecond) : 0;
    if (!smldsMObexListingStart(listing, count, fill, &type))
      return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  }
  // The type comes anew with each request, so a continued listing needs the check too: fetch would
  // read an unknown type as a memo. It applies only while items remain; an empty or finished
  // listing goes on to the page call whatever the type.
  if (listing.array && listing.cur < listing.size && !typeOk(type)) {
    smldsMObexListingDrop(listing);
    return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  }
  smldsMObexPutStatus(replyAppParams,
                      smldsMObexPage(listing, tMobexPageRule{10, 0, 0}, fetch, &type, replyBody));
}

// Sends the bare record text, without the index and length that smldsMObexPutItem writes. The text
// is freed whatever the result, and the body stays empty unless the provider both succeeded and
// gave a text.
MOBEX_HANDLER(smldsMObexHandlerCalendarRead) {
  uint8_t type = smldsMObexReadU8(appParams);
  int32_t id = static_cast<int32_t>(smldsMObexReadU32(appParams));
  tncLogPrint("smldsMObexHandlerCalendarRead nCalendarType=%d nDBIndex=%d", type, id);
  if (!typeOk(type)) return smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
  char *text = nullptr;
  tPimResult r = fetch(id, &text, &type);
  if (r == SMLDS_PIM_OK && text) tncBufferAppendString(replyBody, text);
  tncMemFree(text);
  smldsMObexPutStatus(replyAppParams, smldsMObexStatusOf(g_mobexRead, r));
}
