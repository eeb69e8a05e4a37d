// Start and stop of the OBEX service, the AT result, the transport hooks and
// the SyncML DS start after a zero packet.
#include "tnc_obex_adapter.h"

#include "tnc_data_service.h"
#include "tnc_log.h"
#include "tnc_message.h"
#include "tnc_obex_engine.h"
#include "tnc_obex_service.h"
#include "tnc_timer.h"

namespace {
// Runs the life of the OBEX service and links the engine's session to the SyncML transport. A
// start request is posted as an event; tncObexAdapterRunObex then sets up the engine, starts the
// data service and answers with the AT result. A zero packet goes to the SyncML service and arms a
// timer, which tncObexAdapterConnect disarms when the transport connects in time. If it does not,
// the expiry gives the session back by clearing syncFlag.
bool g_running = false;
// Application type of the transport that connected last; tncObexAdapterNetworkClose sets it back
// to 0.
uint32_t g_transportId = 0;
uint16_t g_noStartTimer = 0;
}  // namespace

bool tncObexAdapterIsRunning() {
  return g_running;
}
uint32_t tncObexAdapterTransportId() {
  return g_transportId;
}
uint16_t tncObexAdapterNoStartTimer() {
  return g_noStartTimer;
}

void tncObexAdapterRunObexMsg() {
  tncLogText("tncObexAdapterRunObexMsg");
  tncMessageSend(TNC_MSG_OBEX_ADAPTER_EVENT, TNC_OBEX_ADAPTER_EVENT_START, 0);
}

// The answer travels over the data service's socket, so it can only reach the router after
// tncDataServiceStart has connected. The longer text takes 9 bytes of the 100.
void tncObexAdapterSendAtResult(bool ok) {
  TncDataBuffer *b = nullptr;
  if (tncBufferCreate(&b, 100) != TNC_SUCCESS) return;
  tncBufferAppendString(b, ok ? "\r\nOK\r\n" : "\r\nERROR\r\n");
  tncDataServiceSend(b);
  tncBufferDelete(b);
}

bool tncObexAdapterRunObex(int workspaceType) {
  tncLogText("tncObexAdapterRunObex");
  // A second start replaces the running session: the old workspace and socket go before new ones
  // are made.
  if (g_running) {
    tncLogText("obex runging..");
    tncObexAdapterStopObex();
  }
  bool ok = tncObexEngineInit(static_cast<uint32_t>(workspaceType));
  if (ok) {
    if (tncObexEngineGetWorkSpace()) {
      if (!tncDataServiceStart()) {
        tncLogText("tncDataServiceStart error");
        ok = false;
      }
    } else {
      tncLogText("ptObexWorkSpace == NULL");
      ok = false;
    }
  }
  tncObexAdapterSendAtResult(ok);
  if (ok) {
    tncLogText("PC Sync Indicator create...");
    g_running = true;
  }
  return ok;
}

// Clears g_running first, so that tncObexAdapterConnect refuses from here on. Must not run on the
// receive thread, because tncDataServiceEnd joins it.
void tncObexAdapterStopObex() {
  g_running = false;
  tncObexEngineFreeWorkSpace();
  tncDataServiceEnd();
}

void tncObexAdapterDisconnect() {
  tncLogText("tncObexAdapterDisconnect");
  tncMessageSend(TNC_MSG_OBEX_ADAPTER_EVENT, TNC_OBEX_ADAPTER_EVENT_DISCONNECT, 0);
}

TncErrorCode tncObexAdapterConnect(TncTransportInfo *info) {
  // Zeroing the identifier matters as much as stopping the timer: an expiry that is already posted
  // is then ignored by tncObexAdapterNoStartExpired.
  if (g_noStartTimer) {
    tncTimerStop(g_noStartTimer);
    g_noStartTimer = 0;
  }
  if (!g_running) return 0x101A;
  g_transportId = info->appType;
  tncMessageSend(TNC_MSG_OBEX_ADAPTER_EVENT, TNC_OBEX_ADAPTER_EVENT_CONNECTED, 0);
  return TNC_SUCCESS;
}

TncErrorCode tncObexAdapterRecevie(TncTransportInfo *info, uint32_t *length) {
  tncLogText("tncObexAdapterRecevie");
  if (!tncObexEngineGetReceiveData(info->receiveBuffer)) return 0x101E;
  // Reports the whole length of the receive buffer; the caller may pass null when it does not need
  // it.
  if (length) *length = tncBufferGetLength(info->receiveBuffer);
  return TNC_SUCCESS;
}

TncErrorCode tncObexAdapterSend(TncTransportInfo *info) {
  tncLogText("tncObexAdapterSend");
  // The total equals the buffer's own length, so a 5000-byte message is given to the engine as a
  // complete reply of 5000 bytes.
  if (!tncObexEngineResponseGet(1, info->sendBuffer, nullptr,
                                static_cast<int32_t>(tncBufferGetLength(info->sendBuffer))))
    return 0x101D;
  // Called directly instead of posted, so the send event is handled before this hook returns.
  tncObexAdapterEventHandler(TNC_OBEX_ADAPTER_EVENT_SEND, 0);
  return TNC_SUCCESS;
}

TncErrorCode tncObexAdapterNetworkClose(TncTransportInfo *) {
  tncLogText("tncObexAdapterNetworkClose");
  TncObexWorkSpace *ws = tncObexEngineGetWorkSpace();
  if (ws) {
    g_transportId = 0;
    ws->syncFlag = 0;
  }
  return TNC_SUCCESS;
}

// Runs on the timer thread: it stops its own timer and hands the rest to the
// task thread, which alone touches the session.
int tncObexAdapterNotStartSyncTimerCallBack(void *, uint16_t timerId) {
  tncTimerStop(timerId);
  tncMessageSend(TNC_MSG_OBEX_ADAPTER_EVENT, TNC_OBEX_ADAPTER_EVENT_NO_START, timerId);
  return 0;
}

// Task thread: the SyncML transport never connected after the zero packet.
void tncObexAdapterNoStartExpired(uint32_t timerId) {
  // If timer 7 expired but a connect has zeroed the field, or a later zero packet has armed timer
  // 8, the message for 7 no longer matches and the session is left alone.
  if (g_noStartTimer == 0 || g_noStartTimer != timerId) return;  // connected or stopped since
  g_noStartTimer = 0;
  tncObexAdapterNetworkClose(nullptr);
}

bool tncObexAdapterProcessZeroPkg() {
  tncLogText("tncObexAdapterProcessZeroPkg");
  TncObexWorkSpace *ws = tncObexEngineGetWorkSpace();
  if (!ws || !ws->target) return false;
  TncDataBuffer *packet = nullptr;
  if (tncBufferCreate(&packet, 2048) != TNC_SUCCESS) return false;
  TncDataBuffer *sync = ws->target->syncReceive;
  tncBufferAppend(packet, tncBufferGetData(sync, 0), tncBufferGetLength(sync));
  const TncObexService *syncml = tncObexServiceGet(TNC_OBEX_SERVICE_SYNCML);
  // A missing SyncML service counts as a failed start through the code 0x2001, and no timer is
  // armed.
  int r = syncml && syncml->start ? syncml->start(packet) : 0x2001;
  // The service gets a copy of syncReceive that lives only for this call, so it must not keep the
  // pointer.
  tncBufferDelete(packet);
  if (r != TNC_SUCCESS) {
    tncLogText("ERROR : Zero Packet Parsing Error.");
    return false;
  }
  g_noStartTimer =
      tncTimerStart(TNC_OBEX_NO_START_TICKS, tncObexAdapterNotStartSyncTimerCallBack, nullptr);
  return true;
}
