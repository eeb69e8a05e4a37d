// The transport record of one registered application type; the OBEX adapter's
// transport hooks take the record of the OBEX-kind transport.
#pragma once

#include <stdint.h>

#include "tnc_buffer.h"

struct TncTransportServer {
  char *url;
  char *host;
  char *currentHost;
  char *path;
  uint16_t port;
  uint16_t currentPort;
};

struct TncTransportInfo;
typedef void (*TncTransportNetworkCallback)(TncTransportInfo *info, uint32_t event);

struct TncTransportInfo {
  uint8_t connected;
  uint8_t appType;
  uint8_t kind;  // 1 OBEX, 2 and 3 HTTP
  TncDataBuffer *sendBuffer;
  TncDataBuffer *receiveBuffer;
  uint32_t errorCode;
  uint32_t state;
  uint32_t lastEvent;
  uint32_t timerId;
  uint32_t timeoutTicks;
  uint32_t retryCount;
  uint32_t maxRetries;
  TncTransportServer *server;
  uint8_t dnsFlag;
  uint32_t skipSend;
  TncTransportNetworkCallback networkCallback;
  uint8_t headReceived;  // read by the agent on a close; nothing sets it
};
