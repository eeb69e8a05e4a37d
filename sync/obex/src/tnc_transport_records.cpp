// The transport records: one list of them keyed by application type, their
// creation through the caller's init callback and their release.
#include "tnc_list.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_timer.h"
#include "tnc_transport.h"
#include "tnc_transport_internal.h"

// Holds the transport records. tncTransportStructCreate fills, checks and lists a record, and
// tncTransportFind looks it up; to end it, tncTransportRemove unlinks it and
// tncTransportStructDelete then frees it, in that order. The list exists only while it holds a
// record, so a null pointer means empty and has to be checked before use. Nothing here takes a
// lock, so callers must keep list changes and look-ups from overlapping.
TncList *g_tncTransportList = nullptr;

TncTransportInfo *tncTransportFind(uint8_t appType) {
  if (!g_tncTransportList) return nullptr;
  for (TncListNode *n = g_tncTransportList->head; n; n = n->next) {
    TncTransportInfo *info = static_cast<TncTransportInfo *>(n->element);
    if (info->appType == appType) return info;
  }
  return nullptr;
}

namespace {

// 0 when no record of the application type exists.
TncErrorCode tncTransportCheckAppType(uint8_t appType) {
  return tncTransportFind(appType) ? TNC_ERROR_TRANSPORT_DUPLICATE : TNC_SUCCESS;
}

// Allows one OBEX record at most, whatever its application type.
TncErrorCode tncTransportCheckObex() {
  if (!g_tncTransportList) return TNC_SUCCESS;
  for (TncListNode *n = g_tncTransportList->head; n; n = n->next)
    if (static_cast<TncTransportInfo *>(n->element)->kind == TNC_TRANSPORT_KIND_OBEX)
      return TNC_ERROR_TRANSPORT_OBEX_EXISTS;
  return TNC_SUCCESS;
}

void freeServer(TncTransportServer *server) {
  if (!server) return;
  tncMemFree(server->url);
  tncMemFree(server->host);
  tncMemFree(server->currentHost);
  tncMemFree(server->path);
  tncMemFree(server);
}

}  // namespace

// The list takes the record on success and every failure frees it, so the caller gets only the
// code and finds the record by application type. The callback has to set the application type and
// kind, which the checks read after it.
TncErrorCode tncTransportStructCreate(TncTransportInitCallback initCallback) {
  TncTransportInfo *info = static_cast<TncTransportInfo *>(tncMemAlloc(sizeof(TncTransportInfo)));
  if (!info) return TNC_ERROR_LIST_NO_MEMORY;
  if (initCallback) {
    TncErrorCode r = initCallback(info);
    if (r != TNC_SUCCESS) {
      // A callback that stopped halfway leaves fields unset; the delete needs those to be null or
      // 0, as in zeroed memory.
      tncTransportStructDelete(info);
      return r;
    }
  }
  if (tncTransportCheckAppType(info->appType) != TNC_SUCCESS) {
    tncLogText("tncTransportStructCreate : tncTransportCheckAppType error");
    tncTransportStructDelete(info);
    return TNC_ERROR_TRANSPORT_DUPLICATE;
  }
  if (info->kind == TNC_TRANSPORT_KIND_OBEX && tncTransportCheckObex() != TNC_SUCCESS) {
    tncLogText("tncTransportStructCreate : OBEX tncTransportCheckAppType error");
    tncTransportStructDelete(info);
    return TNC_ERROR_TRANSPORT_OBEX_EXISTS;
  }
  TncErrorCode r = g_tncTransportList ? tncListAppend(g_tncTransportList, info)
                                      : tncListCreate(&g_tncTransportList, info);
  if (r != TNC_SUCCESS) tncTransportStructDelete(info);
  return r;
}

// Does not unlink: a listed record must go through tncTransportRemove first, or the list keeps a
// pointer to freed memory.
void tncTransportStructDelete(TncTransportInfo *info) {
  if (!info) return;
  if (info->timerId) tncTimerStop(static_cast<uint16_t>(info->timerId));
  tncBufferDelete(info->sendBuffer);
  tncBufferDelete(info->receiveBuffer);
  freeServer(info->server);
  tncMemFree(info);
}

// Takes the record out of the list and destroys the list when it was the last.
void tncTransportRemove(TncTransportInfo *info) {
  if (!g_tncTransportList) return;
  // The record itself survives, since the caller still has to free it.
  tncListRemove(g_tncTransportList, info, TNC_LIST_KEEP);
  if (tncListGetCount(g_tncTransportList) == 0) {
    tncListDestroy(g_tncTransportList, TNC_LIST_KEEP);
    g_tncTransportList = nullptr;
  }
}

TncTransportInfo *tncTransportGetTransportInfo(uint8_t appType) {
  tncLogPrint("tncTransportGetTransportInfo :  nAppType [%d]", appType);
  TncTransportInfo *info = tncTransportFind(appType);
  if (!info) tncLogText("ERROR : TransportInfo is NULL");
  return info;
}

TncErrorCode tncTransportGetNetworkState(uint8_t appType, uint8_t *state) {
  TncTransportInfo *info = tncTransportGetTransportInfo(appType);
  if (!info) return TNC_ERROR_TRANSPORT_NOT_FOUND;
  // The state is cut to one byte. With a null pointer the call only tells whether the record
  // exists.
  if (state) *state = static_cast<uint8_t>(info->state);
  return TNC_SUCCESS;
}

int32_t tncTransportCount() {
  return g_tncTransportList ? tncListGetCount(g_tncTransportList) : 0;
}

// Names the step that was under way: a failure in CONNECT_RUNNING gives
// TNC_ERROR_TRANSPORT_CONNECT. States between steps, such as SENDED, get the general code.
TncErrorCode tncTransportErrorOfState(uint32_t state) {
  switch (state) {
    case TNC_TRANSPORT_STATE_INIT:
      return TNC_ERROR_TRANSPORT_INIT;
    case TNC_TRANSPORT_STATE_DNS_RUNNING:
      return TNC_ERROR_TRANSPORT_DNS;
    case TNC_TRANSPORT_STATE_CONNECT_RUNNING:
      return TNC_ERROR_TRANSPORT_CONNECT;
    case TNC_TRANSPORT_STATE_SENDING:
      return TNC_ERROR_TRANSPORT_SEND;
    case TNC_TRANSPORT_STATE_RECEIVING:
      return TNC_ERROR_TRANSPORT_RECEIVE;
    default:
      return TNC_ERROR_TRANSPORT_OTHER;
  }
}
