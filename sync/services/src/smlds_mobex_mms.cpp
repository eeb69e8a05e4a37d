// The m-obex MMS services: store and header information, the paged header
// listing, the windowed read of a message, write, send, delete, change of
// information and transfer control.
#include "smlds_mms_adapter.h"
#include "smlds_mobex_message.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_obex_be.h"

// The location of the header listing in progress. Only the first request of a listing carries it,
// so it is kept here for the pages that follow.
uint32_t g_nMmsLoadLocation = 0;
// The offset carries a message read from one GET to the next, and 0 means that the next window
// opens a message. Location and identifier belong to the write and send handlers; the read does
// not use them.
uint32_t g_nMmsOffset = 0, g_nMmsLocation = 0, g_nMmsMsgId = 0;

namespace {

constexpr uint32_t kTagId = 0x81080201;
constexpr uint32_t kTagLocation = 0x81080202;
constexpr uint32_t kTagRaw = 0x81000215;
constexpr uint32_t kTagCount = 0x81080217;
constexpr uint32_t kTagMarker = 0x81027f04;
constexpr uint32_t kTagPassword = 0x81018001;
constexpr uint32_t kTagTransOp = 0x81087f01;
constexpr uint32_t kTagTransStatus = 0x81087f02;
constexpr uint32_t kTagTransTask = 0x81087f05;
// Entries pair by index with the texts, numbers and bytes of tMmsHeader, and encodeHeader sends
// them in this order. Reordering a table gives the values other tags.
constexpr uint32_t kHeaderTexts[6] = {0x81010203, 0x81010204, 0x81010205,
                                      0x81010206, 0x81010207, 0x81010208};
constexpr uint32_t kHeaderNumbers[3] = {0x81080209, 0x8108020a, 0x8108020b};
constexpr uint32_t kHeaderBytes[6] = {0x8102020c, 0x8102020d, 0x8102020e,
                                      0x8102020f, 0x81020210, 0x81020211};
constexpr uint32_t kChangeFields[6] = {0x81010204, 0x81010206, 0x81010207,
                                       0x81010208, 0x8102020c, 0x81080214};
constexpr uint32_t kInfoTexts[2] = {0x81010101, 0x81010102};

constexpr int32_t kErrGeneral = 1;
constexpr int32_t kErrSend = 516;
constexpr uint32_t kTransStatusOp = 7;

tMobexListing mmsListing() {
  return smldsMObexListing(MOBEX_LISTING_MMS);
}

// Takes the field and drops its text, if it carries one.
void skipField(TncDataBuffer *buffer, uint32_t tag) {
  // The text is freed only when the field was taken, since otherwise f was never given a value
  // here.
  tMobexTlv f;
  if (smldsMObexTlvTake(buffer, tag, &f)) tncMemFree(f.text);
}

// The 8-byte head of a raw block at the front, removed; false when absent.
bool takeRawHead(TncDataBuffer *body) {
  // The length is tested first so that the tag is never read from a shorter body. The second four
  // bytes are removed unread: the message's length is taken from what remains in the buffer, not
  // from the head.
  if (tncBufferGetLength(body) < 8 || tncReadU32BE(tncBufferGetData(body, 0)) != kTagRaw)
    return false;
  tncBufferRemove(body, 0, 8);
  return true;
}

void putError(TncDataBuffer *replyAppParams, int32_t code) {
  smldsMObexPutErrorText(replyAppParams, true, code);
}

// A header from its location on; with its identifier first in a listing.
void encodeHeader(TncDataBuffer *out, const tMmsHeader &h, bool withId) {
  if (withId) smldsMObexTlvPutNumber(out, kTagId, h.id);
  smldsMObexTlvPutNumber(out, kTagLocation, h.location);
  // A missing text is left out together with its tag, unlike in smldsMObexHandlerMmsInfo, while
  // the numeric fields are sent even when they are 0.
  for (int i = 0; i < 6; ++i)
    if (h.texts[i]) smldsMObexTlvPutText(out, kHeaderTexts[i], h.texts[i]);
  for (int i = 0; i < 3; ++i) smldsMObexTlvPutNumber(out, kHeaderNumbers[i], h.numbers[i]);
  for (int i = 0; i < 6; ++i) smldsMObexTlvPutNumber(out, kHeaderBytes[i], h.bytes[i]);
  smldsMObexTlvPutNumber(out, 0x81040212, h.word);
  smldsMObexTlvPutNumber(out, 0x81020213, h.byte);
  smldsMObexTlvPutNumber(out, 0x81080214, h.last);
}

// The body after the request's fields, as the message to write.
tPimResult writeRest(TncDataBuffer *body, uint32_t location, uint32_t *id) {
  uint32_t n = tncBufferGetLength(body);
  static const uint8_t kNone = 0;
  // An empty body still gives the adapter a valid pointer, with length 0. The identifier is passed
  // by address, so callers must use its value after the call.
  const uint8_t *data = n ? tncBufferGetData(body, 0) : &kNone;
  tPimResult rc = smldsMmsAdapterWrite(location, id, true, n, data);
  tncBufferReset(body);
  return rc;
}

}  // namespace

void smldsMObexMmsListEnd() {
  smldsMObexListingDrop(mmsListing());
  g_nMmsLoadLocation = 0;
}

void smldsMObexMmsTransferEnd() {
  g_nMmsOffset = 0;
  // The adapter is reset before its temporary file is deleted, and the offset returns to 0 so that
  // no later read continues the ended one.
  smldsMmsAdapterReset();
  smldsMmsAdapterTempFileDelete();
}

MOBEX_HANDLER(smldsMObexHandlerMmsInfo) {
  tMmsInfo info = {};
  if (smldsMmsAdapterGetInfo(&info) != SMLDS_PIM_OK) {
    putError(replyAppParams, kErrGeneral);
    return;
  }
  // An absent text goes as an empty one.
  for (int i = 0; i < 2; ++i) smldsMObexTlvPutText(replyBody, kInfoTexts[i], info.texts[i]);
  smldsMObexTlvPutNumber(replyBody, 0x81080103, info.number);
  smldsMObexTlvPutNumber(replyBody, 0x81040104, info.words[0]);
  smldsMObexTlvPutNumber(replyBody, 0x81040105, info.words[1]);
  smldsMObexTlvPutNumber(replyBody, 0x81020106, info.bytes[0]);
  smldsMObexTlvPutNumber(replyBody, 0x81020107, info.bytes[1]);
}

MOBEX_HANDLER(smldsMObexHandlerMmsHdrInfo) {
  uint32_t location = smldsMObexTlvTakeNumber(appParams, kTagLocation);
  uint32_t id = smldsMObexTlvTakeNumber(appParams, kTagId);
  tMmsHeader h = {};
  if (smldsMmsAdapterGetHeader(location, id, &h) != SMLDS_PIM_OK) {
    putError(replyAppParams, kErrGeneral);
  } else {
    encodeHeader(replyBody, h, false);
  }
  // The header is freed on both paths, after encodeHeader has copied its texts to the reply.
  smldsMmsHeaderFree(&h);
}

MOBEX_REQUEST_HANDLER(smldsMObexHandlerMmsHdrList) {
  *r.total = 0;
  // A size of 0 means that no listing is in progress, so this request opens one and must carry the
  // location. Otherwise the request is the next page and its fields are not looked at.
  if (mmsListing().size == 0) {
    smldsMObexMmsListEnd();
    g_nMmsLoadLocation = smldsMObexTlvTakeNumber(r.appParams, kTagLocation);
    skipField(r.appParams, kTagPassword);  // accepted, never kept or logged
    uint32_t count = 0;
    int32_t *ids = nullptr;
    if (smldsMmsAdapterGetMsgIdArray(g_nMmsLoadLocation, &count, &ids) != SMLDS_PIM_OK) {
      tncMemFree(ids);
      putError(r.replyAppParams, kErrGeneral);
      smldsMObexMmsListEnd();
      return;
    }
    // The total goes out once, ahead of the first page's headers. An empty store therefore answers
    // a count of 0 and no header.
    smldsMObexTlvPutNumber(r.replyBody, kTagCount, count);
    if (count == 0) {
      tncMemFree(ids);
      smldsMObexMmsListEnd();
      return;
    }
    // The listing takes over the identifier array, and smldsMObexListingDrop frees it. The paths
    // above that return early must free it themselves.
    mmsListing().array = ids;
    mmsListing().size = count;
    mmsListing().cur = 0;
  }
  for (uint32_t n = 0; n < MOBEX_MMS_PAGE_HEADERS; ++n) {
    tMmsHeader h = {};
    // The cursor needs no check here: a held listing has at least one header left, because it is
    // dropped as soon as its last one is sent.
    uint32_t id = static_cast<uint32_t>(mmsListing().array[mmsListing().cur++]);
    if (smldsMmsAdapterGetHeader(g_nMmsLoadLocation, id, &h) != SMLDS_PIM_OK) {
      smldsMmsHeaderFree(&h);
      putError(r.replyAppParams, kErrGeneral);
      smldsMObexMmsListEnd();
      return;
    }
    bool last = mmsListing().cur >= mmsListing().size;
    encodeHeader(r.replyBody, h, true);
    // Marker 3 closes the listing and 2 announces another header, which may be on the next page.
    // For three messages the markers are 2, 2, 3.
    smldsMObexTlvPutNumber(r.replyBody, kTagMarker, last ? 3 : 2);
    smldsMmsHeaderFree(&h);
    if (last) {
      smldsMObexMmsListEnd();
      return;
    }
  }
  *r.total = 0xFFFFFFFFu;
}

MOBEX_REQUEST_HANDLER(smldsMObexHandlerMmsMsgRead) {
  *r.total = 0;
  // A new GET always starts a new read; only more of the same continues.
  if (r.state == MOBEX_GET_NEW) g_nMmsOffset = 0;
  uint32_t location = 0, id = 0;
  // Location and identifier are taken only for the first window; later windows pass 0 for both
  // along with the offset.
  if (g_nMmsOffset == 0) {
    location = smldsMObexTlvTakeNumber(r.appParams, kTagLocation);
    id = smldsMObexTlvTakeNumber(r.appParams, kTagId);
  }
  uint8_t *window = static_cast<uint8_t *>(tncMemAlloc(MMS_WINDOW + MMS_WINDOW_TAIL));
  if (!window) return;
  uint32_t count = 0, total = 0;
  tPimResult rc =
      smldsMmsAdapterRead(location, id, g_nMmsOffset, MMS_WINDOW, &count, window, &total);
  if (rc == SMLDS_PIM_OK) {
    // The first window is preceded by an 8-byte head, the raw tag and the whole message's size,
    // the same form that takeRawHead removes. Later windows are bare bytes, so this test must come
    // before the offset moves.
    if (g_nMmsOffset == 0) {
      smldsMObexPutU32(r.replyBody, kTagRaw);
      smldsMObexPutU32(r.replyBody, total);
    }
    if (count) tncBufferAppend(r.replyBody, window, count);
    g_nMmsOffset += count;
    // Returning to 0 at the end makes the next request open a message. A 700-byte message read in
    // one window goes from 0 to 700 and straight back to 0.
    if (g_nMmsOffset >= total) g_nMmsOffset = 0;
    *r.total = total;
  } else {
    g_nMmsOffset = 0;
    putError(r.replyAppParams, kErrGeneral);
  }
  tncMemFree(window);
}

MOBEX_REQUEST_HANDLER(smldsMObexHandlerMmsMsgWrite) {
  if (r.state != 3) return;  // messages arrive whole
  // Every complete PUT is a message of its own.
  g_nMmsOffset = 0;
  smldsMmsAdapterReset();
  // Both numbers have to leave the body before takeRawHead, which looks only at the front.
  // Whatever follows the head is then written as the message.
  g_nMmsLocation = smldsMObexTlvTakeNumber(r.body, kTagLocation);
  g_nMmsMsgId = smldsMObexTlvTakeNumber(r.body, kTagId);
  if (!takeRawHead(r.body) || writeRest(r.body, g_nMmsLocation, &g_nMmsMsgId) != SMLDS_PIM_OK) {
    putError(r.replyAppParams, kErrGeneral);
    return;
  }
  smldsMObexTlvPutNumber(r.replyAppParams, kTagId, g_nMmsMsgId);
}

MOBEX_REQUEST_HANDLER(smldsMObexHandlerMmsMsgSend) {
  if (r.state != 3) return;
  g_nMmsOffset = 0;
  smldsMmsAdapterReset();
  g_nMmsLocation = smldsMObexTlvTakeNumber(r.body, kTagLocation);
  g_nMmsMsgId = smldsMObexTlvTakeNumber(r.body, kTagId);
  // The result is not needed: a request that sends a stored message may come without a raw block.
  takeRawHead(r.body);
  if (g_nMmsMsgId == 0xFFFFFFFFu) {  // the message comes with the request
    g_nMmsLocation = 2;
    // The write replaces the 0xFFFFFFFF placeholder through the pointer, and the send below uses
    // the identifier it left.
    if (writeRest(r.body, g_nMmsLocation, &g_nMmsMsgId) != SMLDS_PIM_OK) {
      putError(r.replyAppParams, kErrGeneral);
      return;
    }
  }
  int32_t code = 0;
  if (smldsMmsAdapterSend(g_nMmsLocation, g_nMmsMsgId) == SMLDS_PIM_OK)
    smldsMObexTlvPutNumber(r.replyAppParams, kTagId, g_nMmsMsgId);
  else
    code = kErrSend;
  // Send answers with an error text on success too, then with code 0; a refused send gives 516 and
  // a failed write 1. The write handler adds one only on failure.
  putError(r.replyAppParams, code);
}

MOBEX_HANDLER(smldsMObexHandlerMmsMsgDelete) {
  uint32_t location = smldsMObexTlvTakeNumber(body, kTagLocation);
  uint32_t id = smldsMObexTlvTakeNumber(body, kTagId);
  if (smldsMmsAdapterDelete(location, id) != SMLDS_PIM_OK) putError(replyAppParams, kErrGeneral);
}

MOBEX_HANDLER(smldsMObexHandlerMmsMsgCHIF) {
  smldsMObexTlvTakeNumber(body, kTagLocation);
  smldsMObexTlvTakeNumber(body, kTagId);
  for (uint32_t tag : kChangeFields) skipField(body, tag);
  if (smldsMmsAdapterChangeInfo() != SMLDS_PIM_OK) putError(replyAppParams, kErrGeneral);
}

MOBEX_HANDLER(smldsMObexHandlerMmsTransCtrl) {
  uint32_t op = smldsMObexTlvTakeNumber(body, kTagTransOp);
  smldsMObexTlvTakeNumber(body, kTagTransTask);
  uint32_t location = smldsMObexTlvTakeNumber(body, kTagLocation);
  uint32_t id = smldsMObexTlvTakeNumber(body, kTagId);
  // Only operation 7 reaches the adapter; any other is answered with an empty reply and no error.
  if (op != kTransStatusOp) return;
  uint32_t status = 0;
  if (smldsMmsAdapterTransCtrl(location, id, &status) != SMLDS_PIM_OK)
    putError(replyAppParams, kErrSend);
  else
    smldsMObexTlvPutNumber(replyAppParams, kTagTransStatus, status);
}
