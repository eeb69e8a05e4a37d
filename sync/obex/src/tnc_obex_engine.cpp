// Packet completion, parsing and the reply data of the OBEX session.
#include "tnc_obex_engine.h"

#include "handset/obex_frame.h"
#include "tnc_data_service.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_message.h"
#include "tnc_obex_be.h"
#include "tnc_obex_server.h"

namespace {

bool isRequest(uint8_t c) {
  uint8_t op = c & 0x7F;
  return op <= 5 || op == 0x7F;
}

bool isAtText(uint8_t c) {
  uint8_t op = c & 0x7F;
  return op == TNC_OBEX_AT_A || op == TNC_OBEX_AT_TILDE;
}

// A packet whose declared length cannot hold its own head (3 bytes by the
// link's framing, 7 for CONNECT) is malformed.
bool isMalformed(uint8_t c, uint32_t declared) {
  return handset_obex_malformed(declared) || (c == TNC_OBEX_OP_CONNECT && declared < 7);
}

// True when the held bytes give the next event something to do: a whole
// request, AT text, or bytes that are dropped at once.
bool packetReady(const uint8_t *bytes, uint32_t n) {
  if (n < HANDSET_OBEX_HEAD) return false;
  if (!isRequest(bytes[0])) return true;
  HandsetObexFrame frame = handset_obex_frame(bytes, n);
  return frame.kind != HANDSET_OBEX_PARTIAL || isMalformed(bytes[0], frame.declared);
}

}  // namespace

namespace {

// What the engine keeps after an event: a packet ready for the next event
// stays and is announced again; the start of an incomplete one goes back to
// the data service, whose receive thread announces it once it is whole.
void keepOrGiveBack(TncDataBuffer *receive) {
  const uint8_t *held = tncBufferGetData(receive, 0);
  uint32_t n = tncBufferGetLength(receive);
  if (n == 0) return;
  if (packetReady(held, n)) {
    tncMessageSend(TNC_MSG_OBEX_ADAPTER_EVENT, 1, 0);
    return;
  }
  tncDataServiceGiveBack(held, n);
  tncBufferReset(receive);
}

}  // namespace

void tncObexEngineIdle() {
  TncObexWorkSpace *ws = tncObexEngineGetWorkSpace();
  if (!ws || !ws->connection || ws->connection->state == TNC_OBEX_STATE_DISCONNECTED) return;
  TncDataBuffer *receive = ws->connection->receive;
  tncDataServiceReceive(receive);
  uint32_t n = tncBufferGetLength(receive);
  tncLogPrint("tncObexEngineIdle Receive len = %d", static_cast<int>(n));
  if (n < HANDSET_OBEX_HEAD) {
    keepOrGiveBack(receive);
    return;
  }
  const uint8_t *bytes = tncBufferGetData(receive, 0);
  uint8_t c = bytes[0];
  uint32_t declared = handset_obex_declared(bytes);
  if (c == 0) {
    tncBufferReset(receive);
  } else if (isRequest(c)) {
    tncLogPrint("tncObexEngineIdle nReceiveDataLen=%d, nDataLen=%d", static_cast<int>(n),
                static_cast<int>(declared));
    if (isMalformed(c, declared)) {
      // Nothing after a packet that cannot frame itself can be trusted to
      // start a packet: all of it goes, so later requests are not blocked.
      tncLogPrint("ERROR : tncObexEngineIdle malformed packet %02X len %d", c,
                  static_cast<int>(declared));
      tncBufferReset(receive);
      tncObexServerRefuse(ws);
      return;
    }
    if (n < declared) {
      keepOrGiveBack(receive);
      return;
    }
    tncObexEngineObexWork(ws);
    tncBufferRemove(receive, 0, declared);
  } else if (isAtText(c)) {
    // A text line, not a packet: bytes 1-2 mean nothing, so all of it goes
    // (a "length" of 0 must not leave it to be handled again and again).
    tncObexEngineObexWork(ws);
    tncBufferReset(receive);
  } else {
    tncBufferReset(receive);
  }
  // The handler may have ended the session.
  ws = tncObexEngineGetWorkSpace();
  if (!ws || ws->connection->state == TNC_OBEX_STATE_DISCONNECTED) return;
  keepOrGiveBack(ws->connection->receive);
}

void tncObexEngineObexWork(TncObexWorkSpace *workspace) {
  TncDataBuffer *receive = workspace->connection->receive;
  uint32_t n = tncBufferGetLength(receive);
  if (n < 3) {
    tncLogText("ERROR : tncObexEngineObexWork nSize<3");
    return;
  }
  const uint8_t *packet = tncBufferGetData(receive, 0);
  uint32_t first = packet[0] == TNC_OBEX_OP_CONNECT ? 7 : 3;
  TncObexRequest *request = tncObexEngineParsePacket(packet, n, first);
  if (!request) {
    tncLogText("ERROR : tncObexEngineObexWork ptCommandInfo don't make");
    return;
  }
  if (workspace->type == TNC_OBEX_WORKSPACE_SERVER) tncObexServerOnResponse(workspace, request);
  tncObexEngineFreeRequest(request);
}

TncObexRequest *tncObexEngineParsePacket(const uint8_t *packet, uint32_t size,
                                         uint32_t firstHeader) {
  TncObexRequest *r = static_cast<TncObexRequest *>(tncMemAlloc(sizeof(TncObexRequest)));
  if (!r) return nullptr;
  if (tncListCreate(&r->headers, nullptr) != TNC_SUCCESS) {
    tncMemFree(r);
    return nullptr;
  }
  r->packet = packet;
  r->opcode = packet[0];
  uint32_t end = size;
  if (size >= 3) {
    uint32_t declared = tncReadU16BE(packet + 1);
    if (declared < end) end = declared;
  }
  r->size = end;
  for (uint32_t at = firstHeader; at < end;) {
    uint32_t hs = tncObexHeaderSize(packet + at, end - at);
    if (hs == 0) break;
    if (tncListAppend(r->headers, const_cast<uint8_t *>(packet + at)) != TNC_SUCCESS) {
      tncObexEngineFreeRequest(r);
      return nullptr;
    }
    at += hs;
  }
  return r;
}

void tncObexEngineFreeRequest(TncObexRequest *request) {
  if (!request) return;
  tncListDestroy(request->headers, TNC_LIST_KEEP);
  tncMemFree(request);
}

void tncObexEngineEventHandler(uint32_t event, uint32_t parameter) {
  tncLogPrint("tncObexEngineEventHandler hParam=%d lParam=%d", static_cast<int>(event),
              static_cast<int>(parameter));
  static const uint32_t kAdapterEvent[] = {0, 2, 3, 4, 11, 6, 7, 8, 9};
  if (event < 1 || event > 8) return;
  // The end of a session names the session, so that it cannot end the one a
  // start queued before it has opened since.
  if (event == 3) parameter = tncObexEngineSession();
  tncMessageSend(TNC_MSG_OBEX_ADAPTER_EVENT, kAdapterEvent[event], parameter);
}

bool tncObexEngineGetReceiveData(TncDataBuffer *destination) {
  TncObexWorkSpace *ws = tncObexEngineGetWorkSpace();
  if (!ws || !ws->target) return false;
  TncDataBuffer *sync = ws->target->syncReceive;
  tncBufferReset(destination);
  tncBufferAppend(destination, tncBufferGetData(sync, 0), tncBufferGetLength(sync));
  tncBufferReset(sync);
  return true;
}

bool tncObexEngineResponsePut(TncDataBuffer *body, TncDataBuffer *appParams) {
  TncObexWorkSpace *ws = tncObexEngineGetWorkSpace();
  if (!ws || !ws->target) return false;
  TncObexTarget *t = ws->target;
  tncBufferReset(t->body);
  tncBufferReset(t->appParams);
  if (body) tncBufferAppend(t->body, tncBufferGetData(body, 0), tncBufferGetLength(body));
  if (appParams)
    tncBufferAppend(t->appParams, tncBufferGetData(appParams, 0), tncBufferGetLength(appParams));
  tncObexServerResponsePut(ws);
  return true;
}

bool tncObexEngineResponseGet(uint32_t kind, TncDataBuffer *body, TncDataBuffer *appParams,
                              int32_t total) {
  tncLogText("tncObexEngineResponseGet");
  tncLogPrint("nDataType:%d", static_cast<int>(kind));
  TncObexWorkSpace *ws = tncObexEngineGetWorkSpace();
  if (!ws || !ws->target) return false;
  TncObexTarget *t = ws->target;
  uint32_t length = total < 0 ? tncBufferGetLength(body) : static_cast<uint32_t>(total);
  if (total == -1) t->unknownTotal = 1;
  if (kind == 1) {
    tncBufferReset(t->body);
    tncBufferReset(t->appParams);
    t->totalLength = length;
    t->doneLength = 0;
  }
  if (body) tncBufferAppend(t->body, tncBufferGetData(body, 0), tncBufferGetLength(body));
  if (appParams)
    tncBufferAppend(t->appParams, tncBufferGetData(appParams, 0), tncBufferGetLength(appParams));
  if ((t->lastOpcode & 0x7F) == TNC_OBEX_OP_GET) tncObexServerResponseGet(ws);
  return true;
}
