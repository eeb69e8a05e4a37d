// Services for the end-to-end tests, behind the entry points the OBEX adapter
// calls. Types under "m-obex/test/" answer:
//   PUT "m-obex/test/store": reply body = body length and FNV-1a hash (u32
//     big-endian each), status 0.
//   GET "m-obex/test/bytes" with App-Params u32 n: n pattern bytes, total n.
//   GET "m-obex/test/page": one 100-byte page of unknown total.
// Any other Type gets status 1. A zero packet starting "ZERO" parses. Nothing
// here logs what a request carries.
#include <string.h>

#include "smlds_obex_services.h"
#include "tnc_dispatch_targets.h"
#include "tnc_log.h"
#include "tnc_message.h"
#include "tnc_obex_be.h"

namespace {

void status(TncDataBuffer *params, uint16_t value) {
  uint8_t b[2];
  tncPutU16BE(value, b);
  tncBufferAppend(params, b, 2);
}

bool is(const char *type, const char *name) {
  return type && strcmp(type, name) == 0;
}

void appendPattern(TncDataBuffer *body, uint32_t n) {
  tncBufferGrow(body, n);  // one growth, not one per chunk
  uint8_t chunk[1024];
  for (uint32_t at = 0; at < n;) {
    uint32_t count = n - at < sizeof chunk ? n - at : sizeof chunk;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t v = at + i;
      chunk[i] = static_cast<uint8_t>((v * 7 + (v >> 8)) & 0xFF);
    }
    tncBufferAppend(body, chunk, count);
    at += count;
  }
}

}  // namespace

int smldsMObexHandlerPut(uint32_t, const char *type, const char *, TncDataBuffer *body,
                         TncDataBuffer *, TncDataBuffer *replyBody, TncDataBuffer *replyParams) {
  if (!type) return 0;
  tncLogPrint("test services: put %s", type);
  if (!is(type, "m-obex/test/store")) {
    status(replyParams, 1);
    return 1;
  }
  uint32_t n = tncBufferGetLength(body);
  const uint8_t *p = tncBufferGetData(body, 0);
  uint32_t hash = 2166136261u;
  for (uint32_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * 16777619u;
  uint8_t reply[8];
  tncPutU32BE(n, reply);
  tncPutU32BE(hash, reply + 4);
  tncBufferAppend(replyBody, reply, sizeof reply);
  status(replyParams, 0);
  return 1;
}

int smldsMObexHandlerGet(const char *type, const char *, TncDataBuffer *, TncDataBuffer *appParams,
                         uint32_t *total, TncDataBuffer *replyBody, TncDataBuffer *replyParams) {
  if (!type) return 0;
  tncLogPrint("test services: get %s", type);
  if (is(type, "m-obex/test/bytes") && tncBufferGetLength(appParams) >= 4) {
    uint32_t n = tncReadU32BE(tncBufferGetData(appParams, 0));
    appendPattern(replyBody, n);
    *total = n;
    status(replyParams, 0);
  } else if (is(type, "m-obex/test/page")) {
    appendPattern(replyBody, 100);
    *total = 0xFFFFFFFFu;
    status(replyParams, 2);
  } else {
    *total = 0;
    status(replyParams, 1);
  }
  return 1;
}

int smldsMObexHandlerAbout(const char *type, const char *) {
  tncLogPrint("test services: abort %s", type ? type : "-");
  return 1;
}

int smldsMObexHandlerDisconnect(const char *type, const char *) {
  tncLogPrint("test services: disconnect %s", type ? type : "-");
  return 1;
}

static int dbStart(TncDataBuffer *) {
  tncLogText("test services: stores open");
  return 1;
}

const TncObexService g_tMObexService = smldsMObexServiceOf(dbStart, nullptr);

TncErrorCode smldsAgentHandleZeroPacket(TncDataBuffer *buffer, uint8_t) {
  const uint8_t *p = tncBufferGetData(buffer, 0);
  bool ok = tncBufferGetLength(buffer) >= 4 && memcmp(p, "ZERO", 4) == 0;
  tncLogPrint("test services: zero packet %s", ok ? "parsed" : "refused");
  return ok ? 0 : 0x2001;
}

void smldsAgentPostStartSync(uint32_t syncMode, uint32_t startType, uint32_t profileIndex) {
  tncLogPrint("test services: start sync %u %u %u", syncMode, startType, profileIndex);
}

void smldsAgentSyncHandler(uint32_t event, uint32_t parameter) {
  tncLogPrint("smldsAgentSyncHandler param1:%u param2:%u", event, parameter);
}
