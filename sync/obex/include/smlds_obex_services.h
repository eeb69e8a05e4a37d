// Entry points of the services behind the OBEX adapter: the m-obex dispatchers
// and store start, the SyncML DS agent's zero-packet start, and the
// phone-data provider connection that ends with the data service.
#pragma once

#include <stdint.h>

#include "tnc_buffer.h"
#include "tnc_error.h"

// What the OBEX adapter tells the dispatchers of the operation it hands
// them, beyond its headers. The adapter fills it before each dispatcher call
// and clears it after; left clear, a GET asks for a new reply, the Name ends
// at its first zero byte and the body came whole.
struct SmldsMObexRequestInfo {
  uint32_t getKind;     // GET: 1 asks for a new reply, 2 for more of the reply being sent
  uint32_t nameLength;  // bytes of the Name value at szHeadName (two zero bytes follow them)
  int32_t bodyCut;      // PUT: the body passed SYNC_PUT_BODY_MAX and was not kept
};
extern SmldsMObexRequestInfo g_tMObexRequestInfo;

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
