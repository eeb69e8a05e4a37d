// The OBEX adapter's event handler: routes each OBEX event to the SyncML DS
// session (through the transport) or to the m-obex handlers.
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_message.h"
#include "tnc_obex_adapter.h"
#include "tnc_obex_buffers.h"
#include "tnc_obex_engine.h"
#include "tnc_obex_service.h"
#include "tnc_str.h"

// Turns each adapter event into work on the current OBEX workspace. A receive event runs the
// engine, which parses a packet, lets the server store it in ws->target and raises further events
// that come back here. While ws->syncFlag is set, PUT, abort, connect, send, error and disconnect
// go to the transport as numbered messages; otherwise PUT, GET and abort call the m-obex service
// with the target's fields. A start is the one workspace event accepted before a workspace exists.
void tncObexAdapterNoStartExpired(uint32_t timerId);

namespace {

// Fills the request record for one dispatcher call and clears it after.
class RequestInfo {
 public:
  RequestInfo(uint32_t getKind, uint32_t nameLength, uint32_t bodyCut) {
    g_tMObexRequestInfo = {getKind, nameLength, static_cast<int32_t>(bodyCut)};
  }
  ~RequestInfo() { g_tMObexRequestInfo = {}; }
};

void postTransport(uint32_t event) {
  tncMessageSend(TNC_MSG_TRANSPORT_EVENT, tncObexAdapterTransportId(), event);
}

// The m-obex services, or a record whose members are all missing.
const TncObexService &mobex() {
  // Static storage zeroes the members, so callers test just the function pointer and need no check
  // for an unregistered service.
  static const TncObexService none = {};
  const TncObexService *s = tncObexServiceGet(TNC_OBEX_SERVICE_MOBEX);
  return s ? *s : none;
}

void moveBody(TncObexTarget *t) {
  // Replaces whatever syncReceive still held. It must run before tncObexEngineResponsePut, which
  // resets t->body.
  tncBufferReset(t->syncReceive);
  tncBufferAppend(t->syncReceive, tncBufferGetData(t->body, 0), tncBufferGetLength(t->body));
}

void onStart() {
  if (!tncObexAdapterIsRunning() && mobex().start) mobex().start(nullptr);
  tncObexAdapterRunObex(2);
}

void onDisconnect(TncObexWorkSpace *ws) {
  if (ws->syncFlag) postTransport(10);
  if (!tncObexAdapterIsRunning()) return;
  TncObexTarget *t = ws->target;
  char *type = t && t->type ? tncStrDup(t->type) : nullptr;
  char *name = nullptr;
  // Type and name are copied before the stop, so the callback doesn't depend on the target
  // afterwards. The copy includes the two extra bytes storeName allocates: a 10-byte name copies
  // 12, while nameLength stays 10.
  if (t && t->name) name = static_cast<char *>(tncMemDup(t->name, t->nameLength + 2));
  uint32_t nameLength = name ? t->nameLength : 0;
  tncObexAdapterStopObex();
  RequestInfo info(0, nameLength, 0);
  if (mobex().disconnect) mobex().disconnect(type, name);
  tncMemFree(type);
  tncMemFree(name);
}

void onPut(TncObexWorkSpace *ws, uint32_t parameter) {
  TncObexTarget *t = ws->target;
  if (!t) return;
  // Saved before the reset below, so the handler of the final PUT still learns that the body was
  // dropped.
  uint32_t bodyCut = t->bodyCut;
  if (parameter == 3) t->bodyCut = 0;  // the next PUT starts whole
  if (ws->syncFlag) {
    postTransport(7);
    moveBody(t);
    tncObexEngineResponsePut(nullptr, nullptr);
    return;
  }
  if (ws->mode == TNC_OBEX_MODE_SYNCML) {
    // The SyncML mode is used up by this first PUT; from here syncFlag routes the session, and
    // later PUTs take the branch above.
    ws->mode = TNC_OBEX_MODE_MOBEX;
    ws->syncFlag = 1;
    tncLogText("tncObexAdapterEventHandler sync start");
    moveBody(t);
    tncObexEngineResponsePut(nullptr, nullptr);
    tncObexAdapterProcessZeroPkg();
    return;
  }
  TncDataBuffer *replyBody = tncObexNewBuffer(1024);
  TncDataBuffer *replyParams = tncObexNewBuffer(1024);
  if (replyBody && replyParams) {
    RequestInfo info(0, t->nameLength, bodyCut);
    if (mobex().put)
      mobex().put(parameter, t->type, reinterpret_cast<const char *>(t->name), t->body,
                  t->appParams, replyBody, replyParams);
    // Parameter 2 is a part of a file upload that the server has already answered with Continue,
    // so just the final part, 3, gets a reply here.
    if (parameter == 3) tncObexEngineResponsePut(replyBody, replyParams);
  }
  tncObexDeleteBuffer(replyBody);
  tncObexDeleteBuffer(replyParams);
}

void onAbort(TncObexWorkSpace *ws) {
  TncObexTarget *t = ws->target;
  if (!t) return;
  if (ws->syncFlag)
    postTransport(9);
  else {
    RequestInfo info(0, t->nameLength, 0);
    if (mobex().abort) mobex().abort(t->type, reinterpret_cast<const char *>(t->name));
  }
  // The server cleared the request when it took the ABORT; the PC's next
  // request may already be stored.
  ws->syncFlag = 0;
}

void onGet(TncObexWorkSpace *ws, uint32_t parameter) {
  TncObexTarget *t = ws->target;
  if (ws->syncFlag || !t) return;  // the SyncML reply comes through tncObexAdapterSend
  TncDataBuffer *replyBody = tncObexNewBuffer(1024);
  TncDataBuffer *replyParams = tncObexNewBuffer(64);
  if (replyBody && replyParams) {
    // A service that leaves total at 0 announces no length. A negative total makes the engine use
    // the reply body's length, and -1 also marks the total as unknown.
    uint32_t total = 0;
    RequestInfo info(parameter, t->nameLength, 0);
    if (mobex().get)
      mobex().get(t->type, reinterpret_cast<const char *>(t->name), t->body, t->appParams, &total,
                  replyBody, replyParams);
    tncObexEngineResponseGet(parameter, replyBody, replyParams, static_cast<int32_t>(total));
  }
  tncObexDeleteBuffer(replyBody);
  tncObexDeleteBuffer(replyParams);
}

}  // namespace

void tncObexAdapterEventHandler(uint32_t event, uint32_t parameter) {
  tncLogPrint("tncObexAdapterEventHandler param1:%d param2:%d", static_cast<int>(event),
              static_cast<int>(parameter));
  if (event == TNC_OBEX_ADAPTER_EVENT_NO_START) {
    // Handled before the workspace lookup because here the parameter is a timer id and no session
    // is needed.
    tncObexAdapterNoStartExpired(parameter);
    return;
  }
  TncObexWorkSpace *ws = tncObexEngineGetWorkSpace();
  if (!ws && event != TNC_OBEX_ADAPTER_EVENT_START) {
    tncLogText("tncObexAdapterEventHandler ptObexWorkSpace=NULL");
    return;
  }
  if (event == TNC_OBEX_ADAPTER_EVENT_RECEIVE) {
    tncObexEngineIdle();
    return;
  }
  tncLogPrint("tncObexAdapterEventHandler hParam=%d lParam=%d", static_cast<int>(event),
              static_cast<int>(parameter));
  switch (event) {
    case TNC_OBEX_ADAPTER_EVENT_START:
      onStart();
      break;
    case TNC_OBEX_ADAPTER_EVENT_DISCONNECT:
      // The engine stamps this event with its session number. If session 4 ends but session 5
      // opens before the message arrives, 4 differs from 5 and the new session survives; 0 ends
      // whichever is current.
      if (parameter != 0 && parameter != tncObexEngineSession()) {
        tncLogText("tncObexAdapterEventHandler end of a replaced session");
        break;
      }
      onDisconnect(ws);
      break;
    case TNC_OBEX_ADAPTER_EVENT_PUT:
      onPut(ws, parameter);
      break;
    case TNC_OBEX_ADAPTER_EVENT_ABORT:
      onAbort(ws);
      break;
    case TNC_OBEX_ADAPTER_EVENT_GET:
      onGet(ws, parameter);
      break;
    case TNC_OBEX_ADAPTER_EVENT_CONNECTED:
      if (ws->syncFlag) postTransport(5);
      break;
    case TNC_OBEX_ADAPTER_EVENT_SEND:
      if (ws->syncFlag) {
        tncLogText("tncObexAdapterEventHandler TNC_OBEX_ADAPTER_EVENT_SEND");
        postTransport(6);
      }
      break;
    case TNC_OBEX_ADAPTER_EVENT_ERROR:
      if (ws->syncFlag) postTransport(1);
      break;
    default:
      break;  // 3 and 8
  }
}
