// The transport's network steps: connect, send and receive through the OBEX
// adapter (HTTP kinds run the same states without network input or output),
// the step time-out timer, the close and the reconnect check of a new URL.
#include <stdint.h>

#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_message.h"
#include "tnc_net.h"
#include "tnc_obex_adapter.h"
#include "tnc_str.h"
#include "tnc_timer.h"
#include "tnc_transport.h"
#include "tnc_transport_internal.h"

// Drives a record through its network steps: a step sets the state, calls the OBEX adapter when
// the kind needs it, and may start the timer that bounds the wait. Failures and time-outs are
// posted as events, which tncTransportEventHandler applies later. A record carries one timer at a
// time, which is why starting one stops the one before. Send and receive go through the record's
// own buffers, and tncTransportNetworkClose ends the record.
void tncTransportStartTimer(TncTransportInfo *info) {
  tncTransportStopTimer(info);
  // The timer carries the application type, never the record: the record may
  // be gone when the time-out reaches the task thread.
  info->timerId = tncTimerStart(info->timeoutTicks, tncTransportTimerCallBack,
                                reinterpret_cast<void *>(static_cast<uintptr_t>(info->appType)));
}

// Clearing the id makes a second stop harmless and lets the event handler recognise a time-out
// already posted as stale.
void tncTransportStopTimer(TncTransportInfo *info) {
  if (!info->timerId) return;
  tncTimerStop(static_cast<uint16_t>(info->timerId));
  info->timerId = 0;
}

// Timer thread: only posts. The task thread drops the time-out when the
// record's timer is another by then.
int tncTransportTimerCallBack(void *argument, uint16_t timerId) {
  tncLogText("tncTransportTimerCallBack");
  tncLogText("ERROR : Time Out Error");
  tncTimerStop(timerId);
  uint32_t appType = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(argument)) & 0xFFu;
  tncMessageSend(TNC_MSG_TRANSPORT_EVENT, appType | (static_cast<uint32_t>(timerId) << 16),
                 TNC_TRANSPORT_EVENT_TIMEOUT);
  return 0;
}

// Posts the event instead of handling it here, so the caller can finish with the record first. The
// timer half stays 0.
void tncTransportRaise(const TncTransportInfo *info, uint32_t event) {
  tncMessageSend(TNC_MSG_TRANSPORT_EVENT, info->appType, event);
}

// Opens no connection: it marks the step as running and leaves the rest to an event or the
// time-out.
void tncTransportConnect(TncTransportInfo *info) {
  tncLogText("tncTransportConnect");
  info->state = TNC_TRANSPORT_STATE_CONNECT_RUNNING;
  tncTransportStartTimer(info);
}

void tncTransportDnsQuery(TncTransportInfo *info) {
  tncLogText("tncTransportDnsQuery");
  info->state = TNC_TRANSPORT_STATE_DNS_RUNNING;
  tncTransportStartTimer(info);
}

TncErrorCode tncTransportRealSend(TncTransportInfo *info) {
  tncLogText("tncTransportRealSend");
  if (info->kind != TNC_TRANSPORT_KIND_OBEX) return TNC_SUCCESS;
  TncErrorCode r = tncObexAdapterSend(info);
  // The failure is both returned and posted; the event is what changes the state and reaches the
  // callback.
  if (r != TNC_SUCCESS) tncTransportRaise(info, TNC_TRANSPORT_EVENT_FAILED);
  return r;
}

TncErrorCode tncTransportRealReceive(TncTransportInfo *info) {
  tncLogText("tncTransportRealReceive");
  // Set first, so that a failed receive is later reported as a receive error.
  info->state = TNC_TRANSPORT_STATE_RECEIVING;
  uint32_t length = 0;
  if (info->kind == TNC_TRANSPORT_KIND_OBEX) {
    TncErrorCode r = tncObexAdapterRecevie(info, &length);
    if (r != TNC_SUCCESS) {
      tncTransportRaise(info, TNC_TRANSPORT_EVENT_FAILED);
      return r;
    }
  }
  tncLogPrint("tncTransportRealReceive : Receive Data Size = %u",
              tncBufferGetLength(info->receiveBuffer));
  return TNC_SUCCESS;
}

TncErrorCode tncTransportInit(uint8_t appType) {
  TncTransportInfo *info = tncTransportGetTransportInfo(appType);
  if (!info) return TNC_ERROR_TRANSPORT_NOT_FOUND;
  info->state = TNC_TRANSPORT_STATE_INIT;
  switch (info->kind) {
    case TNC_TRANSPORT_KIND_OBEX: {
      TncErrorCode r = tncObexAdapterConnect(info);
      // A failed connect leaves the state at INIT, and this call starts no timer.
      if (r != TNC_SUCCESS) return r;
      break;
    }
    case TNC_TRANSPORT_KIND_HTTP:
    case TNC_TRANSPORT_KIND_HTTP_NO_RETRY:
      break;
    default:
      return 1;
  }
  tncTransportStartTimer(info);
  return TNC_SUCCESS;
}

TncErrorCode tncTransportSend(uint8_t appType, TncDataBuffer *message) {
  TncTransportInfo *info = tncTransportGetTransportInfo(appType);
  if (!info) return TNC_ERROR_TRANSPORT_NOT_FOUND;
  if (!message || !info->sendBuffer) return TNC_ERROR_BUFFER_NULL;
  tncLogPrint("tncTransportSend Send Size=%u", tncBufferGetLength(message));
  info->state = TNC_TRANSPORT_STATE_SENDING;
  // The message is copied, so the caller keeps its own buffer; the reset keeps an earlier message
  // from going out ahead of it.
  tncBufferReset(info->sendBuffer);
  TncErrorCode r =
      tncBufferAppend(info->sendBuffer, tncBufferGetData(message, 0), tncBufferGetLength(message));
  if (r != TNC_SUCCESS) return r;
  return tncTransportRealSend(info);
}

TncErrorCode tncTransportReceive(uint8_t appType, TncDataBuffer *destination) {
  TncTransportInfo *info = tncTransportGetTransportInfo(appType);
  if (!info) return TNC_ERROR_TRANSPORT_NOT_FOUND;
  if (!destination || !info->receiveBuffer) return TNC_ERROR_BUFFER_NULL;
  tncBufferReset(destination);
  uint32_t n = tncBufferGetLength(info->receiveBuffer);
  TncErrorCode r = tncBufferAppend(destination, tncBufferGetData(info->receiveBuffer, 0), n);
  tncLogPrint("tncTransportReceive : Receive Total Data Size = %u", n);
  // Emptied even when the append failed: received bytes are handed over once.
  tncBufferReset(info->receiveBuffer);
  return r;
}

TncErrorCode tncTransportNetworkClose(uint8_t appType) {
  TncTransportInfo *info = tncTransportGetTransportInfo(appType);
  if (!info) return TNC_ERROR_TRANSPORT_NOT_FOUND;
  tncTransportStopTimer(info);
  // The adapter is given the record, so it is told before the unlink and the free. After this call
  // every pointer to the record is dead.
  if (info->kind == TNC_TRANSPORT_KIND_OBEX) tncObexAdapterNetworkClose(info);
  tncTransportRemove(info);
  tncTransportStructDelete(info);
  return TNC_SUCCESS;
}

namespace {

// The old text is freed before the copy is made, so text must not point into the field itself.
void replaceText(char **field, const char *text) {
  tncMemFree(*field);
  *field = tncStrDup(text);
}

}  // namespace

// Stores the parts of a new URL and logs whether host or port changed; it neither opens nor closes
// a connection. A null url changes nothing and succeeds.
TncErrorCode tncTransportReConnectCheck(uint8_t appType, const char *url) {
  TncTransportInfo *info = tncTransportGetTransportInfo(appType);
  if (!info) return TNC_ERROR_TRANSPORT_NOT_FOUND;
  if (info->kind == TNC_TRANSPORT_KIND_OBEX) {
    tncLogText("WARNING : This Transport is OBEX mode");
    return TNC_ERROR_TRANSPORT_OTHER;
  }
  if (!url) return TNC_SUCCESS;
  if (!info->server) {
    info->server = static_cast<TncTransportServer *>(tncMemAlloc(sizeof(TncTransportServer)));
    if (!info->server) return TNC_ERROR_LIST_NO_MEMORY;
  }
  TncTransportServer *server = info->server;
  replaceText(&server->url, url);
  uint32_t size = tncStrLen(url) + 2;
  char *host = static_cast<char *>(tncMemAlloc(size));
  char *path = static_cast<char *>(tncMemAlloc(size));
  uint16_t port = 0;
  if (host && path && tncUtilUrlCheckAndSeperate(url, host, size, path, size, &port)) {
    // Compared before the new values are stored. A first URL finds no host and counts as a host
    // change; going from port 80 to 8080 on the same host sets portChange alone.
    int portChange = port != server->port;
    int urlChange = !server->host || tncStrCmp(server->host, host) != 0;
    replaceText(&server->path, path);
    server->port = port;
    if (urlChange) replaceText(&server->host, host);
    if (portChange || urlChange)
      tncLogPrint("tncTransportReConnectCheck bServerPortChange=%d bServerUrlChange=%d", portChange,
                  urlChange);
  }
  tncMemFree(host);
  tncMemFree(path);
  return TNC_SUCCESS;
}
