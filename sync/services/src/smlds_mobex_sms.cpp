// The m-obex SMS services: store information, counts, the paged listing of
// a box, the last sent message, and create, modify, delete, send and send
// again, answered in tagged fields and "ERROR:%d" texts.
#include "smlds_mobex_message.h"
#include "smlds_sms_adapter.h"
#include "tnc_log.h"
#include "tnc_mem.h"

// Handlers take tagged fields from the request, call the SMS adapter and append tagged fields or
// an error text to the reply. The paged listing is the one service that keeps state between
// requests: the identifiers stay in the shared SMS listing and their location in
// g_nSmsLoadLocation, so later pages read from the same box. Both are set when a load request
// finds the listing empty and dropped together by smldsMObexSmsLoadEnd, after the last message or
// on a failure. The PUT handlers parse their fields through SmsRequest, which frees the texts when
// the handler returns.
uint32_t g_nSmsLoadLocation = 0;

namespace {

constexpr uint32_t kTagStatus = 0x81020218;
constexpr uint32_t kTagId = 0x81080201;
constexpr uint32_t kTagLocation = 0x81080202;
constexpr uint32_t kTagBody = 0x81010221;
constexpr uint32_t kTagNumber = 0x81080222;
constexpr uint32_t kTagTo = 0x81010206;
constexpr uint32_t kTagFrom = 0x81010205;
constexpr uint32_t kTagTime = 0x81080209;
constexpr uint32_t kTagMarker = 0x81027f04;
constexpr uint32_t kTagCount = 0x8108021e;
constexpr uint32_t kTagCapacityInSent = 0x8108021f;
constexpr uint32_t kTagCapacityOther = 0x81080220;
constexpr uint32_t kInfoTags[6] = {0x81020107, 0x81020219, 0x8102021a,
                                   0x8102021b, 0x8102021c, 0x8102021d};

constexpr int32_t kErrGeneral = 1;
constexpr int32_t kErrSend = 10;
constexpr int32_t kErrNotStored = 206;
constexpr int32_t kErrNotFound = 259;
constexpr int32_t kErrFull = 263;

// The handle comes back by value, yet `smsListing().cur++` must last until the next request; its
// members therefore refer to storage outside the handle.
tMobexListing smsListing() {
  return smldsMObexListing(MOBEX_LISTING_SMS);
}

// The fields of the SMS PUT requests, each optional, in their fixed order.
struct SmsRequest {
  // Members are initialised in the order declared here, whatever the constructor's list says, so
  // these five declarations fix the order in which fields are taken from the buffer. Moving one
  // changes the parse.
  uint32_t location = 0;
  uint32_t id = 0;
  char *body = nullptr;
  char *to = nullptr;
  char *from = nullptr;
  explicit SmsRequest(TncDataBuffer *b)
      : location(smldsMObexTlvTakeNumber(b, kTagLocation)),
        id(smldsMObexTlvTakeNumber(b, kTagId)),
        body(smldsMObexTlvTakeText(b, kTagBody)),
        to(smldsMObexTlvTakeText(b, kTagTo)),
        from(smldsMObexTlvTakeText(b, kTagFrom)) {}
  ~SmsRequest() {
    tncMemFree(body);
    tncMemFree(to);
    tncMemFree(from);
  }
  // A copy would free the same three texts a second time.
  SmsRequest(const SmsRequest &) = delete;
  SmsRequest &operator=(const SmsRequest &) = delete;
};

void putError(TncDataBuffer *replyAppParams, int32_t code) {
  smldsMObexPutErrorText(replyAppParams, true, code);
}

// One message of a listing (marker 2 or 3), or the last sent message
// (location, no marker).
void encodeSms(TncDataBuffer *out, const tSmsData &sms, bool withLocation, int marker) {
  smldsMObexTlvPutNumber(out, kTagStatus, sms.status);
  if (withLocation) smldsMObexTlvPutNumber(out, kTagLocation, sms.location);
  smldsMObexTlvPutNumber(out, kTagId, sms.id);
  // A null text is left out together with its tag; an empty one is still passed on.
  if (sms.body) smldsMObexTlvPutText(out, kTagBody, sms.body);
  smldsMObexTlvPutNumber(out, kTagNumber, sms.number);
  if (sms.to) smldsMObexTlvPutText(out, kTagTo, sms.to);
  // withLocation marks the last sent message, whose sender is left out even when the record has
  // one.
  if (sms.from && !withLocation) smldsMObexTlvPutText(out, kTagFrom, sms.from);
  smldsMObexTlvPutNumber(out, kTagTime, static_cast<uint32_t>(sms.time));
  if (marker) smldsMObexTlvPutNumber(out, kTagMarker, static_cast<uint32_t>(marker));
}

// The count goes in holding the array's capacity and comes back through the same pointer. The
// context points at a local variable of startListing, so it is valid only while that function
// runs.
tPimResult fillIds(int32_t *array, uint32_t capacity, uint32_t *count, void *context) {
  *count = capacity;
  return smldsSmsAdapterGetMsgIdArray(*static_cast<uint32_t *>(context), count, array);
}

// Starts the listing of the request's location; false when there is nothing
// to page through (the reply says why).
bool startListing(TncDataBuffer *appParams, TncDataBuffer *replyAppParams) {
  g_nSmsLoadLocation = smldsMObexTlvTakeNumber(appParams, kTagLocation);
  uint32_t location = g_nSmsLoadLocation;
  uint32_t command = smldsSmsAdapterBoxCommands(smldsSmsAdapterGetMsgBox(location)).count;
  // Command 0 means the box has no count command; the provider is then not asked and the box
  // counts as empty.
  int32_t n = command ? smldsPimAdapterGetCount(command) : 0;
  uint32_t count = n > 0 ? static_cast<uint32_t>(n) : 0;
  // An empty box is no error: no text is written and the total stays 0.
  if (count == 0) {
    smldsMObexSmsLoadEnd();
    return false;
  }
  if (!smldsMObexListingStart(smsListing(), count, fillIds, &location)) {
    putError(replyAppParams, kErrGeneral);
    smldsMObexSmsLoadEnd();
    return false;
  }
  // The count was taken before the identifiers, so the list can still come out empty. Paging it
  // would read array[0] of a list that has no items.
  if (smsListing().size == 0) {
    smldsMObexSmsLoadEnd();
    return false;
  }
  return true;
}

}  // namespace

// Identifiers and location must go together: identifiers left behind with location 0 would be read
// from the wrong box by the next load request.
void smldsMObexSmsLoadEnd() {
  smldsMObexListingDrop(smsListing());
  g_nSmsLoadLocation = 0;
}

MOBEX_HANDLER(smldsMObexHandlerSmsInfo) {
  tSmsInfo info;
  if (smldsSmsAdapterGetSmsInfo(&info) != SMLDS_PIM_OK) {
    putError(replyAppParams, kErrGeneral);
    return;
  }
  // Value i goes out under kInfoTags[i], so the tag table must keep the order of info.bytes.
  for (int i = 0; i < 6; ++i) smldsMObexTlvPutNumber(replyBody, kInfoTags[i], info.bytes[i]);
}

MOBEX_HANDLER(smldsMObexHandlerSmsCount) {
  uint32_t location = smldsMObexTlvTakeNumber(appParams, kTagLocation);
  uint32_t count = 0, max = 0;
  if (smldsSmsAdapterGetSmsCount(location, &count, &max) != SMLDS_PIM_OK) {
    putError(replyAppParams, kErrGeneral);
    return;
  }
  smldsMObexTlvPutNumber(replyBody, kTagCount, count);
  // Locations 1 and 8 report their capacity under one tag, all other locations under the second.
  bool inOrSent = location == 1 || location == 8;
  smldsMObexTlvPutNumber(replyBody, inOrSent ? kTagCapacityInSent : kTagCapacityOther, max);
}

// Answers one page for each request. The location field counts only when a listing starts; later
// requests go on from cur. The total is 0 at the end or on failure and 0xFFFFFFFF while more pages
// follow.
MOBEX_REQUEST_HANDLER(smldsMObexHandlerSmsLoad) {
  *r.total = 0;
  if (smsListing().size == 0 && !startListing(r.appParams, r.replyAppParams)) return;
  uint32_t location = g_nSmsLoadLocation;
  for (uint32_t n = 0; n < MOBEX_SMS_PAGE_ITEMS; ++n) {
    // The size is tested before a message is added, so a page may pass the limit by one message.
    // Leaving before cur moves keeps that message for the next page.
    if (tncBufferGetLength(r.replyBody) >= MOBEX_SMS_PAGE_BYTES) break;  // opens the next page
    tSmsData sms = {};
    sms.id = static_cast<uint32_t>(smsListing().array[smsListing().cur++]);
    if (smldsSmsAdapterRead(location, sms.id, &sms) != SMLDS_PIM_OK) {
      smldsSmsDataFree(&sms);
      // One unreadable message ends the whole listing; messages already encoded stay in the reply
      // body beside the error text.
      putError(r.replyAppParams, kErrGeneral);
      smldsMObexSmsLoadEnd();
      return;
    }
    // Tested after cur has moved: with size 3, the message at index 2 leaves cur at 3 and gets
    // marker 3, the two before it marker 2.
    bool last = smsListing().cur >= smsListing().size;
    encodeSms(r.replyBody, sms, false, last ? 3 : 2);
    smldsSmsDataFree(&sms);
    if (last) {
      smldsMObexSmsLoadEnd();
      return;
    }
  }
  *r.total = 0xFFFFFFFFu;
}

MOBEX_HANDLER(smldsMObexHandlerSmsGetSent) {
  tSmsData sms = {};
  uint32_t id = 0;
  if (smldsSmsAdapterGetSent(&sms, &id) != SMLDS_PIM_OK) {
    smldsSmsDataFree(&sms);
    putError(replyAppParams, kErrSend);
    return;
  }
  // The adapter returns the identifier apart from the record, while encodeSms reads it from
  // sms.id.
  sms.id = id;
  encodeSms(replyBody, sms, true, 0);
  smldsSmsDataFree(&sms);
}

MOBEX_HANDLER(smldsMObexHandlerSmsCreate) {
  SmsRequest q(body);
  uint32_t id = 0;
  // New messages go to location 4; the location and identifier fields of the request are parsed
  // but not used.
  tPimResult rc = smldsSmsAdapterCreate(4, &id, q.body, q.to, q.from);
  if (rc == SMLDS_PIM_OK)
    smldsMObexTlvPutNumber(replyAppParams, kTagId, id);
  else
    putError(replyAppParams, rc == SMLDS_PIM_BATCH_FULL ? kErrFull : kErrGeneral);
}

MOBEX_HANDLER(smldsMObexHandlerSmsModify) {
  SmsRequest q(body);
  // The replace gets the address of this copy, and the reply carries what it holds afterwards, so
  // the caller learns of a changed identifier.
  uint32_t id = q.id;
  tPimResult rc = smldsSmsAdapterReplace(q.location, &id, q.body, q.to, q.from);
  if (rc == SMLDS_PIM_OK)
    smldsMObexTlvPutNumber(replyAppParams, kTagId, id);
  else
    putError(replyAppParams, rc == SMLDS_PIM_NOT_FOUND ? kErrNotFound : kErrGeneral);
}

MOBEX_HANDLER(smldsMObexHandlerSmsDelete) {
  SmsRequest q(body);
  tPimResult rc = smldsSmsAdapterDelete(q.location, q.id);
  if (rc == SMLDS_PIM_OK) return;  // a deleted message answers nothing
  putError(replyAppParams, rc == SMLDS_PIM_NOT_FOUND ? kErrNotFound : kErrGeneral);
}

MOBEX_HANDLER(smldsMObexHandlerSmsSend) {
  SmsRequest q(body);
  uint32_t location = q.location, id = q.id;
  tPimResult stored;
  // Only a request with both at zero is a new message, stored in location 2. Location 0 with
  // identifier 7 is a replace.
  if (location == 0 && id == 0) {
    location = 2;
    stored = smldsSmsAdapterCreate(location, &id, q.body, q.to, q.from);
  } else {
    stored = smldsSmsAdapterReplace(location, &id, q.body, q.to, q.from);
  }
  // The send works on the stored message, so it is not tried when storing failed; 206 tells this
  // case from a failed send, 10.
  if (stored != SMLDS_PIM_OK) {
    putError(replyAppParams, kErrNotStored);
    return;
  }
  tPimResult sent = smldsSmsAdapterDirect(location, id, q.body, q.to);
  // Success is answered too, as error code 0, whereas sending again writes nothing on success.
  putError(replyAppParams, sent == SMLDS_PIM_OK ? 0 : kErrSend);
}

MOBEX_HANDLER(smldsMObexHandlerSmsSendAgain) {
  SmsRequest q(body);
  if (smldsSmsAdapterSendAgain(q.location, q.id) != SMLDS_PIM_OK)
    putError(replyAppParams, kErrSend);
}
