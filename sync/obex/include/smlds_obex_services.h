// Entry points of the services behind the OBEX adapter: the m-obex dispatchers
// and store start, the SyncML DS agent's zero-packet start, and the
// phone-data provider connection that ends with the data service.
#pragma once

#include <stdint.h>

#include "tnc_buffer.h"
#include "tnc_error.h"

// state: 3 complete request, 2 early delivery of a large file upload.
int smldsMObexHandlerPut(uint32_t state, const char *szHeadType, const char *szHeadName,
                         TncDataBuffer *body, TncDataBuffer *appParams, TncDataBuffer *replyBody,
                         TncDataBuffer *replyAppParams);
// *total: 0 no Length header; 0xFFFFFFFF one page of several.
int smldsMObexHandlerGet(const char *szHeadType, const char *szHeadName, TncDataBuffer *body,
                         TncDataBuffer *appParams, uint32_t *total, TncDataBuffer *replyBody,
                         TncDataBuffer *replyAppParams);
int smldsMObexHandlerAbout(const char *szHeadType, const char *szHeadName);
int smldsMObexHandlerDisconnect(const char *szHeadType, const char *szHeadName);
int smldsMObexHandlerDBStart();
int smldsMObexHandlerDBEnd();

// Parses a server-alerted message into the profile's sync information; 0 on
// success.
TncErrorCode smldsAgentHandleZeroPacket(TncDataBuffer *buffer, uint8_t profileIndex);
void smldsAgentPostStartSync(uint32_t syncMode, uint32_t startType, uint32_t profileIndex);

// The phone-data provider connection, -1 when there is none.
extern int g_sock;
