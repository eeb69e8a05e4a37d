// The transport's event handler (TNC_MSG_TRANSPORT_EVENT): the state change
// of each event, the retries of the HTTP kind, and the agent's callback.
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"
#include "tnc_transport.h"
#include "tnc_transport_internal.h"

// Turns each posted event into a state change of one record. tncTransportEventHandler finds the
// record by application type, drops stale time-outs, stops the step's timer and lets apply set the
// new state; the agent's callback runs only when apply returns true. HTTP steps move on through
// the functions declared here, of which DNS and connect start a new timer. The error code is
// derived from the state, so it has to be taken before the state changes.
TncErrorCode tncTransportRealSend(TncTransportInfo *info);
TncErrorCode tncTransportRealReceive(TncTransportInfo *info);
void tncTransportConnect(TncTransportInfo *info);
void tncTransportDnsQuery(TncTransportInfo *info);

namespace {

void tncTransportSetError(TncTransportInfo *info) {
  info->errorCode = tncTransportErrorOfState(info->state);
}

// Event 1. Only the HTTP kind 2 repeats a step; true when it did (no callback).
bool tncTransportEventTimeout(TncTransportInfo *info) {
  // Reached by the failed event, not by a time-out. From retryCount 0 with maxRetries 2, the first
  // two failures repeat the step and the third ends in the failed state.
  if (info->kind == TNC_TRANSPORT_KIND_HTTP && info->retryCount < info->maxRetries) {
    ++info->retryCount;
    tncLogPrint("WARNING: retry network. retry count=%u", info->retryCount);
    switch (info->state) {
      case TNC_TRANSPORT_STATE_INIT:
        tncTransportInit(info->appType);
        return true;
      case TNC_TRANSPORT_STATE_DNS_RUNNING:
        tncTransportDnsQuery(info);
        return true;
      case TNC_TRANSPORT_STATE_CONNECT_RUNNING:
        tncTransportConnect(info);
        return true;
      case TNC_TRANSPORT_STATE_SENDING:
        tncTransportRealSend(info);
        return true;
      // There is no step to repeat in this state: the try is counted all the same and the failure
      // is reported.
      default:
        break;
    }
  }
  tncTransportSetError(info);
  info->state = TNC_TRANSPORT_STATE_FAILED;
  return false;
}

void tncTransportNetworkEventClosed(TncTransportInfo *info) {
  tncLogText("tncTransportNetworkEventClosed");
  info->connected = 0;
  if (info->kind == TNC_TRANSPORT_KIND_OBEX) info->state = TNC_TRANSPORT_STATE_PEER_CLOSED;
}

// Event 5 of kind 2: the send waiting for the connection goes now.
bool connectedHttp(TncTransportInfo *info) {
  // The flag works once: the connection is reported through the callback and nothing is sent.
  if (info->skipSend) {
    info->skipSend = 0;
    return true;
  }
  // Notes the host and port of this connection. The host is a copy of its own, since
  // tncTransportReConnectCheck may free and replace server->host later.
  if (TncTransportServer *server = info->server) {
    tncMemFree(server->currentHost);
    server->currentHost = tncStrDup(server->host);
    server->currentPort = server->port;
  }
  tncTransportRealSend(info);
  return false;
}

// Applies the event; true when the callback is to be called.
bool apply(TncTransportInfo *info, uint32_t event) {
  switch (event) {
    case TNC_TRANSPORT_EVENT_FAILED:
      return !tncTransportEventTimeout(info);
    case TNC_TRANSPORT_EVENT_TIMEOUT:
      tncTransportSetError(info);
      info->state = TNC_TRANSPORT_STATE_ERROR;
      return true;
    case TNC_TRANSPORT_EVENT_DNS:
      info->state = TNC_TRANSPORT_STATE_DNS_REQUEST;
      if (info->kind == TNC_TRANSPORT_KIND_HTTP) {
        info->dnsFlag = 1;
        // The query moves the state on to DNS_RUNNING, so an HTTP callback sees that state and not
        // the request; connect below does likewise.
        tncTransportDnsQuery(info);
      }
      return true;
    case TNC_TRANSPORT_EVENT_CONNECT:
      info->state = TNC_TRANSPORT_STATE_CONNECT_REQUEST;
      if (info->kind == TNC_TRANSPORT_KIND_HTTP) tncTransportConnect(info);
      return true;
    case TNC_TRANSPORT_EVENT_CONNECTED:
      info->connected = 1;
      info->state = TNC_TRANSPORT_STATE_CONNECTED;
      if (info->kind == TNC_TRANSPORT_KIND_HTTP) return connectedHttp(info);
      return true;
    case TNC_TRANSPORT_EVENT_SENDED:
      if (info->state == TNC_TRANSPORT_STATE_SENDED) {
        tncLogText("TNC_TRANSPORT_STATE_SENDED Two Call ");
        return false;
      }
      // From here the timer bounds the wait for the answer.
      tncTransportStartTimer(info);
      info->state = TNC_TRANSPORT_STATE_SENDED;
      return true;
    case TNC_TRANSPORT_EVENT_RECEIVED:
      // An OBEX receive that fails has posted the failed event itself, so the callback comes with
      // that event and not with this one.
      if (info->kind == TNC_TRANSPORT_KIND_OBEX && tncTransportRealReceive(info) != TNC_SUCCESS)
        return false;
      return true;
    case TNC_TRANSPORT_EVENT_CLOSED:
      tncTransportNetworkEventClosed(info);
      return true;
    case TNC_TRANSPORT_EVENT_ABORT:
      return true;
    case TNC_TRANSPORT_EVENT_DISCONNECT:
      info->connected = 0;
      info->state = TNC_TRANSPORT_STATE_CLOSED;
      if (info->kind == TNC_TRANSPORT_KIND_HTTP) info->dnsFlag = 0;
      return true;
    default:
      return false;
  }
}

}  // namespace

void tncTransportEventHandler(uint32_t hParam, uint32_t event) {
  tncLogText("tncTransportEventHandler");
  // The low byte is the application type and the upper 16 bits the timer: 0x00070001 is timer 7 of
  // type 1. tncTransportRaise leaves the timer at 0, which is not checked for being stale.
  uint8_t appType = static_cast<uint8_t>(hParam & 0xFFu);
  uint32_t timer = hParam >> 16;
  TncTransportInfo *info = tncTransportFind(appType);
  if (!info) {
    tncLogPrint("WARNING : not found Transport info nAppType=%d ,nEvent=%u", appType, event);
    return;
  }
  if (event == TNC_TRANSPORT_EVENT_TIMEOUT && timer != 0 && timer != info->timerId) {
    tncLogPrint("tncTransportEventHandler time-out of timer %u dropped", timer);
    return;
  }
  tncLogPrint("tncTransportEventHandler nAppType=%d, event = %u", appType, event);
  // A second event 6 while waiting for the answer leaves the waiting step's
  // time-out running: the answer that never comes still ends the session.
  bool repeatSended =
      event == TNC_TRANSPORT_EVENT_SENDED && info->state == TNC_TRANSPORT_STATE_SENDED;
  // Stopped before apply, which may start the next step's timer.
  if (!repeatSended) tncTransportStopTimer(info);
  info->lastEvent = event;
  // The record is not read again after the callback, so the callback may close the transport.
  if (apply(info, event) && info->networkCallback) info->networkCallback(info, event);
}
