// The m-obex message services (SMS, MMS): their handlers and the clean-up
// of their paging state on Abort and Disconnect.
#pragma once

#include "smlds_mobex_internal.h"

// SMS listing state (beside its listing, MOBEX_LISTING_SMS).
extern uint32_t g_nSmsLoadLocation;
constexpr uint32_t MOBEX_SMS_PAGE_ITEMS = 100;
constexpr uint32_t MOBEX_SMS_PAGE_BYTES = 7168;
// Abort or Disconnect of "m-obex/sms/load".
void smldsMObexSmsLoadEnd();

MOBEX_HANDLER(smldsMObexHandlerSmsInfo);
MOBEX_HANDLER(smldsMObexHandlerSmsCount);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerSmsLoad);
MOBEX_HANDLER(smldsMObexHandlerSmsGetSent);
MOBEX_HANDLER(smldsMObexHandlerSmsCreate);
MOBEX_HANDLER(smldsMObexHandlerSmsModify);
MOBEX_HANDLER(smldsMObexHandlerSmsDelete);
MOBEX_HANDLER(smldsMObexHandlerSmsSend);
MOBEX_HANDLER(smldsMObexHandlerSmsSendAgain);

// MMS header listing (beside MOBEX_LISTING_MMS) and transfer state.
extern uint32_t g_nMmsLoadLocation;
extern uint32_t g_nMmsOffset, g_nMmsLocation, g_nMmsMsgId;
constexpr uint32_t MOBEX_MMS_PAGE_HEADERS = 5;
// Abort or Disconnect of "m-obex/mms/hdrlist"; of a read, write or send
// (the offset back to 0, the adapter's message and buffer dropped, the
// temporary file removed).
void smldsMObexMmsListEnd();
void smldsMObexMmsTransferEnd();

MOBEX_HANDLER(smldsMObexHandlerMmsInfo);
MOBEX_HANDLER(smldsMObexHandlerMmsHdrInfo);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerMmsHdrList);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerMmsMsgRead);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerMmsMsgWrite);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerMmsMsgSend);
MOBEX_HANDLER(smldsMObexHandlerMmsMsgDelete);
MOBEX_HANDLER(smldsMObexHandlerMmsMsgCHIF);
MOBEX_HANDLER(smldsMObexHandlerMmsTransCtrl);
