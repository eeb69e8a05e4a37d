// The OBEX adapter: starts and stops the OBEX service on the router's request,
// answers it with an AT result, and routes each OBEX event to the SyncML DS
// session (through the transport) or to the m-obex service handlers.
#pragma once

#include <stdint.h>

#include "tnc_error.h"
#include "tnc_transport_info.h"

// Adapter events (TNC_MSG_OBEX_ADAPTER_EVENT hParam).
constexpr uint32_t TNC_OBEX_ADAPTER_EVENT_RECEIVE = 1;
constexpr uint32_t TNC_OBEX_ADAPTER_EVENT_CONNECTED = 2;
constexpr uint32_t TNC_OBEX_ADAPTER_EVENT_OBEX_CONNECT = 3;
constexpr uint32_t TNC_OBEX_ADAPTER_EVENT_DISCONNECT = 4;
constexpr uint32_t TNC_OBEX_ADAPTER_EVENT_SEND = 5;
constexpr uint32_t TNC_OBEX_ADAPTER_EVENT_PUT = 6;
constexpr uint32_t TNC_OBEX_ADAPTER_EVENT_ABORT = 7;
constexpr uint32_t TNC_OBEX_ADAPTER_EVENT_NONE = 8;
constexpr uint32_t TNC_OBEX_ADAPTER_EVENT_ERROR = 9;
constexpr uint32_t TNC_OBEX_ADAPTER_EVENT_START = 10;
constexpr uint32_t TNC_OBEX_ADAPTER_EVENT_GET = 11;
// The no-start timer expired (lParam: its identifier); the timer thread only
// posts it, the task thread gives the session back to the m-obex handlers.
constexpr uint32_t TNC_OBEX_ADAPTER_EVENT_NO_START = 12;

constexpr uint32_t TNC_OBEX_NO_START_TICKS = 50;

void tncObexAdapterRunObexMsg();
bool tncObexAdapterRunObex(int workspaceType);
void tncObexAdapterStopObex();
void tncObexAdapterSendAtResult(bool ok);
void tncObexAdapterEventHandler(uint32_t event, uint32_t parameter);
void tncObexAdapterDisconnect();

TncErrorCode tncObexAdapterConnect(TncTransportInfo *info);
TncErrorCode tncObexAdapterRecevie(TncTransportInfo *info, uint32_t *length);
TncErrorCode tncObexAdapterSend(TncTransportInfo *info);
TncErrorCode tncObexAdapterNetworkClose(TncTransportInfo *info);
int tncObexAdapterNotStartSyncTimerCallBack(void *argument, uint16_t timerId);
bool tncObexAdapterProcessZeroPkg();

// State of the adapter, for the tests and the transport.
bool tncObexAdapterIsRunning();
uint32_t tncObexAdapterTransportId();
uint16_t tncObexAdapterNoStartTimer();
