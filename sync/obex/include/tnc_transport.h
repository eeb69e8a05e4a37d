// The transport between the SyncML DS agent and the wire: one record per
// application type, a small state machine per record with a time-out timer
// per network step, and the agent's network callback told of every step.
#pragma once

#include <stdint.h>

#include "tnc_buffer.h"
#include "tnc_error.h"
#include "tnc_transport_info.h"

// Kinds.
constexpr uint8_t TNC_TRANSPORT_KIND_OBEX = 1;
constexpr uint8_t TNC_TRANSPORT_KIND_HTTP = 2;
constexpr uint8_t TNC_TRANSPORT_KIND_HTTP_NO_RETRY = 3;

// States.
constexpr uint32_t TNC_TRANSPORT_STATE_FAILED = 1;
constexpr uint32_t TNC_TRANSPORT_STATE_ERROR = 2;
constexpr uint32_t TNC_TRANSPORT_STATE_INIT = 3;
constexpr uint32_t TNC_TRANSPORT_STATE_DNS_REQUEST = 4;
constexpr uint32_t TNC_TRANSPORT_STATE_DNS_RUNNING = 5;
constexpr uint32_t TNC_TRANSPORT_STATE_CONNECT_REQUEST = 6;
constexpr uint32_t TNC_TRANSPORT_STATE_CONNECT_RUNNING = 7;
constexpr uint32_t TNC_TRANSPORT_STATE_CONNECTED = 8;
constexpr uint32_t TNC_TRANSPORT_STATE_SENDING = 9;
constexpr uint32_t TNC_TRANSPORT_STATE_SENDED = 10;
constexpr uint32_t TNC_TRANSPORT_STATE_RECEIVING = 11;
constexpr uint32_t TNC_TRANSPORT_STATE_RECEIVED = 12;
constexpr uint32_t TNC_TRANSPORT_STATE_PEER_CLOSED = 14;
constexpr uint32_t TNC_TRANSPORT_STATE_CLOSED = 15;

// Events (lParam of TNC_MSG_TRANSPORT_EVENT; hParam holds the application
// type in bits 0-7 and, for a step time-out, the timer in bits 16-31).
constexpr uint32_t TNC_TRANSPORT_EVENT_FAILED = 1;
constexpr uint32_t TNC_TRANSPORT_EVENT_TIMEOUT = 2;
constexpr uint32_t TNC_TRANSPORT_EVENT_DNS = 3;
constexpr uint32_t TNC_TRANSPORT_EVENT_CONNECT = 4;
constexpr uint32_t TNC_TRANSPORT_EVENT_CONNECTED = 5;
constexpr uint32_t TNC_TRANSPORT_EVENT_SENDED = 6;
constexpr uint32_t TNC_TRANSPORT_EVENT_RECEIVED = 7;
constexpr uint32_t TNC_TRANSPORT_EVENT_CLOSED = 8;
constexpr uint32_t TNC_TRANSPORT_EVENT_ABORT = 9;
constexpr uint32_t TNC_TRANSPORT_EVENT_DISCONNECT = 10;
constexpr uint32_t TNC_TRANSPORT_EVENT_NONE = 11;

// Result codes.
constexpr TncErrorCode TNC_ERROR_TRANSPORT_NOT_FOUND = 0x1017;
constexpr TncErrorCode TNC_ERROR_TRANSPORT_DUPLICATE = 0x1018;
constexpr TncErrorCode TNC_ERROR_TRANSPORT_OBEX_EXISTS = 0x1019;
constexpr TncErrorCode TNC_ERROR_TRANSPORT_INIT = 0x101A;
constexpr TncErrorCode TNC_ERROR_TRANSPORT_DNS = 0x101B;
constexpr TncErrorCode TNC_ERROR_TRANSPORT_CONNECT = 0x101C;
constexpr TncErrorCode TNC_ERROR_TRANSPORT_SEND = 0x101D;
constexpr TncErrorCode TNC_ERROR_TRANSPORT_RECEIVE = 0x101E;
constexpr TncErrorCode TNC_ERROR_TRANSPORT_OTHER = 0x1021;

typedef TncErrorCode (*TncTransportInitCallback)(TncTransportInfo *info);

TncErrorCode tncTransportStructCreate(TncTransportInitCallback initCallback);
void tncTransportStructDelete(TncTransportInfo *info);
TncTransportInfo *tncTransportGetTransportInfo(uint8_t appType);
TncErrorCode tncTransportGetNetworkState(uint8_t appType, uint8_t *state);
TncErrorCode tncTransportInit(uint8_t appType);
TncErrorCode tncTransportSend(uint8_t appType, TncDataBuffer *message);
TncErrorCode tncTransportReceive(uint8_t appType, TncDataBuffer *destination);
TncErrorCode tncTransportNetworkClose(uint8_t appType);
TncErrorCode tncTransportReConnectCheck(uint8_t appType, const char *url);
void tncTransportEventHandler(uint32_t hParam, uint32_t event);
int tncTransportTimerCallBack(void *argument, uint16_t timerId);

// The error code of a step that failed in `state`.
TncErrorCode tncTransportErrorOfState(uint32_t state);
// Number of registered records (0 when the list does not exist).
int32_t tncTransportCount();
