// The OBEX engine: the one OBEX session of the agent (the phone is always the
// server), packet completion from the data service's bytes, request parsing,
// the reply data the services put in, and the header writers.
#pragma once

#include <stdint.h>

#include "tnc_buffer.h"
#include "tnc_list.h"

// Header identifiers, opcodes and response codes.
constexpr uint8_t TNC_OBEX_HI_NAME = 0x01;
constexpr uint8_t TNC_OBEX_HI_TYPE = 0x42;
constexpr uint8_t TNC_OBEX_HI_TARGET = 0x46;
constexpr uint8_t TNC_OBEX_HI_BODY = 0x48;
constexpr uint8_t TNC_OBEX_HI_END_OF_BODY = 0x49;
constexpr uint8_t TNC_OBEX_HI_WHO = 0x4A;
constexpr uint8_t TNC_OBEX_HI_APP_PARAMS = 0x4C;
constexpr uint8_t TNC_OBEX_HI_AUTH_CHALLENGE = 0x4D;
constexpr uint8_t TNC_OBEX_HI_AUTH_RESPONSE = 0x4E;
constexpr uint8_t TNC_OBEX_HI_USER_MODE = 0x70;
constexpr uint8_t TNC_OBEX_HI_LENGTH = 0xC3;
constexpr uint8_t TNC_OBEX_HI_CONNECTION_ID = 0xCB;

constexpr uint8_t TNC_OBEX_OP_CONNECT = 0x80;
constexpr uint8_t TNC_OBEX_OP_DISCONNECT = 0x81;
constexpr uint8_t TNC_OBEX_OP_PUT = 0x02;
constexpr uint8_t TNC_OBEX_OP_PUT_FINAL = 0x82;
constexpr uint8_t TNC_OBEX_OP_GET = 0x03;
constexpr uint8_t TNC_OBEX_OP_GET_FINAL = 0x83;
constexpr uint8_t TNC_OBEX_OP_ABORT = 0x7F;
constexpr uint8_t TNC_OBEX_OP_ABORT_FINAL = 0xFF;
constexpr uint8_t TNC_OBEX_AT_A = 0x41;
constexpr uint8_t TNC_OBEX_AT_TILDE = 0x7E;

constexpr uint8_t TNC_OBEX_RSP_CONTINUE = 0x90;
constexpr uint8_t TNC_OBEX_RSP_SUCCESS = 0xA0;
constexpr uint8_t TNC_OBEX_RSP_NOT_ACCEPTABLE = 0xC6;

constexpr uint32_t TNC_OBEX_WORKSPACE_CLIENT = 1;
constexpr uint32_t TNC_OBEX_WORKSPACE_SERVER = 2;

constexpr uint16_t TNC_OBEX_MAX_PACKET = 10240;  // the phone's own maximum
constexpr uint16_t TNC_OBEX_MIN_PACKET = 255;    // the smallest maximum OBEX allows

// Session modes set by the user header 0x70.
constexpr int32_t TNC_OBEX_MODE_MOBEX = 0;
constexpr int32_t TNC_OBEX_MODE_SYNCML = 1;
constexpr int32_t TNC_OBEX_MODE_LOG = 2;

// Connection states.
constexpr uint32_t TNC_OBEX_STATE_IDLE = 0;
constexpr uint32_t TNC_OBEX_STATE_CONNECTED = 1;
constexpr uint32_t TNC_OBEX_STATE_DISCONNECTED = 2;

// Server events (mapped onto adapter events by tncObexEngineEventHandler).
constexpr uint32_t TNC_OBEX_SERVER_EVENT_CONNECT = 2;
constexpr uint32_t TNC_OBEX_SERVER_EVENT_DISCONNECT = 3;
constexpr uint32_t TNC_OBEX_SERVER_EVENT_GET = 4;
constexpr uint32_t TNC_OBEX_SERVER_EVENT_PUT = 5;
constexpr uint32_t TNC_OBEX_SERVER_EVENT_ABORT = 6;
constexpr uint32_t TNC_OBEX_SERVER_EVENT_REFUSED = 8;

struct TncObexTarget {
  char *targetValue;  // text copy of the CONNECT Target header
  uint32_t totalLength;
  uint32_t doneLength;
  uint16_t maxPacket;
  uint8_t lastOpcode;
  uint32_t unknownTotal;
  char *type;           // Type header value, always terminated
  uint8_t *name;        // Name header value and two zero bytes after it
  uint32_t nameLength;  // bytes of the Name value, without the added zeros
  TncDataBuffer *appParams;
  TncDataBuffer *body;
  TncDataBuffer *syncReceive;
  // The PUT body in progress passed SYNC_PUT_BODY_MAX and is no longer kept
  // (every Type but "m-obex/fs/file_write", whose handler takes it in parts).
  uint32_t bodyCut;
};

// The largest PUT body the server keeps (setting SYNC_PUT_BODY_MAX, default
// 16 MiB).
uint32_t tncObexPutBodyMax();

struct TncObexConnection {
  uint32_t state;
  TncDataBuffer *receive;
};

typedef void (*TncObexEventCallback)(uint32_t event, uint32_t parameter);

struct TncObexWorkSpace {
  uint32_t type;
  int32_t mode;
  int32_t syncFlag;
  TncObexTarget *target;
  TncObexConnection *connection;
  TncObexEventCallback eventCallback;
};

struct TncObexRequest {
  const uint8_t *packet;
  uint32_t size;  // bytes of the packet the headers lie in
  uint8_t opcode;
  TncList *headers;  // pointers to each header's first byte (not owned)
};

bool tncObexEngineInit(uint32_t type);
TncObexWorkSpace *tncObexEngineCreateWorkSpace(uint32_t type);
TncObexTarget *tncObexEngineCreateTarget();
void tncObexEngineDeleteTarget(TncObexTarget *target);
void tncObexEngineFreeWorkSpace();
TncObexWorkSpace *tncObexEngineGetWorkSpace();
// Numbers each workspace tncObexEngineInit makes (never 0), so that an event
// posted for a session can be told from one for the session after it.
uint32_t tncObexEngineSession();

void tncObexEngineIdle();
void tncObexEngineObexWork(TncObexWorkSpace *workspace);
TncObexRequest *tncObexEngineParsePacket(const uint8_t *packet, uint32_t size,
                                         uint32_t firstHeader);
void tncObexEngineFreeRequest(TncObexRequest *request);
void tncObexEngineEventHandler(uint32_t event, uint32_t parameter);

bool tncObexEngineGetReceiveData(TncDataBuffer *destination);
bool tncObexEngineResponsePut(TncDataBuffer *body, TncDataBuffer *appParams);
bool tncObexEngineResponseGet(uint32_t kind, TncDataBuffer *body, TncDataBuffer *appParams,
                              int32_t total);

// Size of the header starting at `header`, 0 when it does not fit in the
// `available` bytes or its length field cannot cover its own head.
uint32_t tncObexHeaderSize(const uint8_t *header, uint32_t available);
// Value bytes of a length-prefixed header (identifier, 2-byte length, value).
inline const uint8_t *tncObexHeaderValue(const uint8_t *header) {
  return header + 3;
}

// Header writers.
void tncObexPutHeaderU32(TncDataBuffer *buffer, uint8_t id, uint32_t value);
void tncObexPutHeaderBytes(TncDataBuffer *buffer, uint8_t id, uint16_t length, const uint8_t *data,
                           uint32_t n);
void tncObexPutConnectFields(TncDataBuffer *buffer, uint8_t code, uint8_t version, uint8_t flags,
                             uint16_t maxPacket);

// Logs a packet as its head and each header's identifier and length. Values
// are shown only for headers that never carry user data or secrets (Type,
// Target, Who, the session-mode header, Length, Connection Id); Body,
// End-of-Body, Application Parameters, Name and authentication values never
// reach the log. Reads no further than the n bytes given.
void tncObexLogPacket(const char *title, const uint8_t *bytes, uint32_t n);
