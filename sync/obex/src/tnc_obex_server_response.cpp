// PUT and GET responses built from the reply data the services put in. No
// response is ever longer than the maximum packet the PC accepts: what does
// not fit is refused rather than sent with a wrapped length.
#include "tnc_data_service.h"
#include "tnc_log.h"
#include "tnc_obex_be.h"
#include "tnc_obex_server.h"
#include "tnc_str.h"

namespace {

// Room left for more bytes in a packet of `max` bytes that already holds
// `used` bytes and still needs `reserve` more; 0 when there is none.
uint32_t room(uint32_t max, uint32_t used, uint32_t reserve) {
  return used + reserve < max ? max - used - reserve : 0;
}

void finish(TncDataBuffer *packet, uint8_t code) {
  uint8_t *p = tncBufferGetData(packet, 0);
  p[0] = code;
  tncPutU16BE(static_cast<uint16_t>(tncBufferGetLength(packet)), p + 1);
  tncDataServiceSend(packet);
}

TncDataBuffer *startPacket(uint32_t capacity) {
  TncDataBuffer *packet = nullptr;
  if (tncBufferCreate(&packet, capacity + 1) != TNC_SUCCESS) return nullptr;
  const uint8_t head[3] = {TNC_OBEX_RSP_SUCCESS, 0, 3};
  tncBufferAppend(packet, head, sizeof head);
  return packet;
}

bool fitsIn(uint32_t max, const TncDataBuffer *packet, uint64_t more) {
  return tncBufferGetLength(packet) + more <= max;
}

// Appends a length-prefixed header when the whole of it fits under `max`;
// false otherwise.
bool putFitting(TncDataBuffer *packet, uint32_t max, uint8_t id, const uint8_t *data, uint32_t n) {
  if (!fitsIn(max, packet, static_cast<uint64_t>(n) + 3)) return false;
  tncObexPutHeaderBytes(packet, id, static_cast<uint16_t>(n + 3), data, n);
  return true;
}

// Type (with its terminating zero for a GET) and the reply parameters, which
// are then emptied; false when they do not fit.
bool putTypeAndParams(TncDataBuffer *packet, TncObexTarget *t, uint32_t typeTerminator) {
  uint32_t max = t->maxPacket;
  bool fits = true;
  uint32_t typeLength = tncStrLen(t->type);
  if (typeLength)
    fits = putFitting(packet, max, TNC_OBEX_HI_TYPE, reinterpret_cast<const uint8_t *>(t->type),
                      typeLength + typeTerminator);
  uint32_t params = tncBufferGetLength(t->appParams);
  if (fits && params) {
    fits =
        putFitting(packet, max, TNC_OBEX_HI_APP_PARAMS, tncBufferGetData(t->appParams, 0), params);
    tncBufferReset(t->appParams);
  }
  return fits;
}

void refuseOversize(TncObexWorkSpace *ws, const char *what) {
  TncObexTarget *t = ws->target;
  tncLogPrint("ERROR : %s response does not fit %d bytes", what, static_cast<int>(t->maxPacket));
  tncBufferReset(t->body);
  tncBufferReset(t->appParams);
  t->totalLength = t->doneLength = 0;
  t->unknownTotal = 0;
  tncObexServerRefuse(ws);
}

}  // namespace

void tncObexServerResponseGet(TncObexWorkSpace *workspace) {
  tncLogText("tncObexServerResponseGet");
  TncObexTarget *t = workspace->target;
  uint32_t max = t->maxPacket;
  TncDataBuffer *packet = startPacket(max);
  if (!packet) return;
  bool fits = true;
  if (t->doneLength == 0) {
    if (t->totalLength != 0) tncObexPutHeaderU32(packet, TNC_OBEX_HI_LENGTH, t->totalLength);
    if (!workspace->syncFlag) fits = putTypeAndParams(packet, t, 1);
  }
  uint32_t space = room(max, tncBufferGetLength(packet), 3);
  uint32_t held = tncBufferGetLength(t->body);
  // A chunk that carries no body byte while body is held would never end.
  if (!fits || (held && space == 0)) {
    tncBufferDelete(packet);
    refuseOversize(workspace, "GET");
    return;
  }
  uint8_t code;
  if (held > space) {
    code = TNC_OBEX_RSP_CONTINUE;
    tncObexPutHeaderBytes(packet, TNC_OBEX_HI_BODY, static_cast<uint16_t>(space + 3),
                          tncBufferGetData(t->body, 0), space);
    tncBufferRemove(t->body, 0, space);
    t->doneLength += space;
  } else {
    code = TNC_OBEX_RSP_SUCCESS;
    if (held)
      tncObexPutHeaderBytes(packet, TNC_OBEX_HI_END_OF_BODY, static_cast<uint16_t>(held + 3),
                            tncBufferGetData(t->body, 0), held);
    tncBufferReset(t->body);
    t->totalLength = t->doneLength = 0;
    // A page with more pages to come ends with Continue: its last packet,
    // however many packets the page takes.
    if (t->unknownTotal) {
      code = TNC_OBEX_RSP_CONTINUE;
      t->unknownTotal = 0;
    }
  }
  finish(packet, code);
  tncBufferDelete(packet);
}

void tncObexServerResponsePut(TncObexWorkSpace *workspace) {
  tncLogText("tncObexServerResponsePut");
  TncObexTarget *t = workspace->target;
  uint32_t max = t->maxPacket;
  TncDataBuffer *packet = startPacket(max);
  if (!packet) return;
  bool fits = true;
  if (!workspace->syncFlag) fits = putTypeAndParams(packet, t, 0);
  uint32_t held = tncBufferGetLength(t->body);
  if (fits && held) {
    // PUT responses are never split: Length and End-of-Body must both fit.
    fits = fitsIn(max, packet, 5 + static_cast<uint64_t>(held) + 3);
    if (fits) {
      tncObexPutHeaderU32(packet, TNC_OBEX_HI_LENGTH, held);
      tncObexPutHeaderBytes(packet, TNC_OBEX_HI_END_OF_BODY, static_cast<uint16_t>(held + 3),
                            tncBufferGetData(t->body, 0), held);
      tncBufferReset(t->body);
    }
  }
  if (!fits) {
    tncBufferDelete(packet);
    refuseOversize(workspace, "PUT");
    return;
  }
  finish(packet, TNC_OBEX_RSP_SUCCESS);
  tncBufferDelete(packet);
}
