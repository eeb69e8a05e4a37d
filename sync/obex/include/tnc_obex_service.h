// The interface of a service behind the OBEX adapter (the m-obex services and
// the SyncML DS session): the agent's main registers one of each, and the
// adapter and the data service reach the services only through it.
#pragma once

#include <stdint.h>

#include "tnc_buffer.h"

struct TncObexService {
  // state: 3 complete request, 2 early delivery of a large file upload.
  int (*put)(uint32_t state, const char *szHeadType, const char *szHeadName, TncDataBuffer *body,
             TncDataBuffer *appParams, TncDataBuffer *replyBody, TncDataBuffer *replyAppParams);
  // *total: 0 no Length header; 0xFFFFFFFF one page of several.
  int (*get)(const char *szHeadType, const char *szHeadName, TncDataBuffer *body,
             TncDataBuffer *appParams, uint32_t *total, TncDataBuffer *replyBody,
             TncDataBuffer *replyAppParams);
  int (*abort)(const char *szHeadType, const char *szHeadName);
  int (*disconnect)(const char *szHeadType, const char *szHeadName);
  // The service's part of a session begins: the m-obex services when the
  // OBEX service starts (request NULL, result ignored), the SyncML DS session
  // with the zero packet the PC put first (0 when the session starts).
  int (*start)(TncDataBuffer *request);
  // The data service ended: the service drops what it held for the session.
  void (*end)();
};

// Which service a registration fills.
enum TncObexServiceKind : uint8_t {
  TNC_OBEX_SERVICE_MOBEX = 0,
  TNC_OBEX_SERVICE_SYNCML = 1,
  TNC_OBEX_SERVICE_COUNT
};

// The service stays registered (NULL clears it); a missing service or member
// answers nothing.
void tncObexServiceRegister(TncObexServiceKind kind, const TncObexService *service);
const TncObexService *tncObexServiceGet(TncObexServiceKind kind);
// Tells every registered service that the data service ended.
void tncObexServicesEnd();

// What the OBEX adapter tells the m-obex dispatchers of the operation it
// hands them, beyond its headers. The adapter fills it before each
// dispatcher call and clears it after; left clear, a GET asks for a new
// reply, the Name ends at its first zero byte and the body came whole.
struct SmldsMObexRequestInfo {
  uint32_t getKind;     // GET: 1 asks for a new reply, 2 for more of the reply being sent
  uint32_t nameLength;  // bytes of the Name value at szHeadName (two zero bytes follow them)
  int32_t bodyCut;      // PUT: the body passed SYNC_PUT_BODY_MAX and was not kept
};
extern SmldsMObexRequestInfo g_tMObexRequestInfo;
