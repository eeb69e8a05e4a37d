// Entry points of the services behind the OBEX adapter: the m-obex
// dispatchers and store start, the SyncML DS agent's zero-packet start, and
// the service records the agent's main registers with the OBEX layer.
#pragma once

#include <stdint.h>

#include "tnc_buffer.h"
#include "tnc_error.h"
#include "tnc_obex_service.h"

// The m-obex services (the members of g_tMObexService).
int smldsMObexHandlerPut(uint32_t state, const char *szHeadType, const char *szHeadName,
                         TncDataBuffer *body, TncDataBuffer *appParams, TncDataBuffer *replyBody,
                         TncDataBuffer *replyAppParams);
int smldsMObexHandlerGet(const char *szHeadType, const char *szHeadName, TncDataBuffer *body,
                         TncDataBuffer *appParams, uint32_t *total, TncDataBuffer *replyBody,
                         TncDataBuffer *replyAppParams);
int smldsMObexHandlerAbout(const char *szHeadType, const char *szHeadName);
int smldsMObexHandlerDisconnect(const char *szHeadType, const char *szHeadName);
int smldsMObexHandlerDBStart();
int smldsMObexHandlerDBEnd();

// The SyncML DS agent's start, which g_tSyncmlService calls: parses a
// server-alerted message into the profile's sync information (0 on
// success), then posts the agent's start.
TncErrorCode smldsAgentHandleZeroPacket(TncDataBuffer *buffer, uint8_t profileIndex);
void smldsAgentPostStartSync(uint32_t syncMode, uint32_t startType, uint32_t profileIndex);

// The record of the m-obex dispatchers above with the service's own start
// and end.
inline constexpr TncObexService smldsMObexServiceOf(int (*start)(TncDataBuffer *), void (*end)()) {
  return {smldsMObexHandlerPut,
          smldsMObexHandlerGet,
          smldsMObexHandlerAbout,
          smldsMObexHandlerDisconnect,
          start,
          end};
}

extern const TncObexService g_tMObexService;
extern const TncObexService g_tSyncmlService;
