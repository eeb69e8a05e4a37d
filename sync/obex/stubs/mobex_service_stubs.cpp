// Stand-ins for the services behind the OBEX adapter. Every m-obex request
// gets the failure status word 1 (bad request) as its reply parameters, a
// zero packet never parses, and there is no phone-data provider connection.
#include "smlds_obex_services.h"

int g_sock = -1;

namespace {
void failureStatus(TncDataBuffer *replyAppParams) {
  const uint8_t status[2] = {0x00, 0x01};
  tncBufferAppend(replyAppParams, status, sizeof status);
}
}  // namespace

int smldsMObexHandlerPut(uint32_t, const char *szHeadType, const char *, TncDataBuffer *,
                         TncDataBuffer *, TncDataBuffer *, TncDataBuffer *replyAppParams) {
  if (!szHeadType) return 0;
  failureStatus(replyAppParams);
  return 1;
}

int smldsMObexHandlerGet(const char *szHeadType, const char *, TncDataBuffer *, TncDataBuffer *,
                         uint32_t *total, TncDataBuffer *, TncDataBuffer *replyAppParams) {
  if (!szHeadType) return 0;
  *total = 0;
  failureStatus(replyAppParams);
  return 1;
}

int smldsMObexHandlerAbout(const char *, const char *) {
  return 1;
}

int smldsMObexHandlerDisconnect(const char *, const char *) {
  return 1;
}

int smldsMObexHandlerDBStart() {
  return 1;
}

TncErrorCode smldsAgentHandleZeroPacket(TncDataBuffer *, uint8_t) {
  return 0x2001;
}

void smldsAgentPostStartSync(uint32_t, uint32_t, uint32_t) {}
