// The services behind the OBEX adapter as the tests see them, recording every call.
#include "fake_services.h"

#include "smlds_obex_services.h"

// Records what reaches the services behind the adapter: the fake handlers append a ServiceCall to
// the one global g_services, which the tests read afterwards. The m-obex put and get handlers
// record first and then run the test's reply callback, so a callback already finds its own call at
// the back of the list. The fixture's SetUp resets this shared state, callbacks included.
FakeServices g_services;
size_t FakeServices::count(const std::string &what) const {
  size_t n = 0;
  for (const ServiceCall &c : calls) n += c.what == what;
  return n;
}

// A null data pointer gives an empty vector, so a test cannot tell it from a buffer of length
// zero.
std::vector<uint8_t> bytesOf(const TncDataBuffer *b) {
  const uint8_t *p = tncBufferGetData(b, 0);
  return p ? std::vector<uint8_t>(p, p + tncBufferGetLength(b)) : std::vector<uint8_t>();
}

namespace {
// Takes a snapshot of g_tMObexRequestInfo, so a later request cannot alter what an earlier call
// recorded.
ServiceCall call(const char *what, const char *type) {
  ServiceCall c;
  c.what = what;
  c.type = type ? type : "<null>";
  c.getKind = g_tMObexRequestInfo.getKind;
  c.nameLength = g_tMObexRequestInfo.nameLength;
  c.bodyCut = g_tMObexRequestInfo.bodyCut;
  return c;
}
}  // namespace

int smldsMObexHandlerPut(uint32_t state, const char *type, const char *, TncDataBuffer *body,
                         TncDataBuffer *appParams, TncDataBuffer *replyBody,
                         TncDataBuffer *replyParams) {
  ServiceCall c = call("put", type);
  c.state = state;
  c.body = bytesOf(body);
  c.appParams = bytesOf(appParams);
  g_services.calls.push_back(c);
  if (g_services.putReply) g_services.putReply(replyBody, replyParams);
  return type ? 1 : 0;
}

int smldsMObexHandlerGet(const char *type, const char *, TncDataBuffer *body,
                         TncDataBuffer *appParams, uint32_t *total, TncDataBuffer *replyBody,
                         TncDataBuffer *replyParams) {
  ServiceCall c = call("get", type);
  c.body = bytesOf(body);
  c.appParams = bytesOf(appParams);
  g_services.calls.push_back(c);
  // Without a getReply callback, *total keeps whatever the caller put there.
  if (g_services.getReply) *total = g_services.getReply(replyBody, replyParams);
  return type ? 1 : 0;
}

int smldsMObexHandlerAbout(const char *type, const char *) {
  g_services.calls.push_back(call("abort", type));
  return 1;
}

int smldsMObexHandlerDisconnect(const char *type, const char *) {
  g_services.calls.push_back(call("disconnect", type));
  return 1;
}

static int dbStart(TncDataBuffer *) {
  g_services.calls.push_back(call("dbstart", nullptr));
  return 1;
}

const TncObexService g_tMObexService = smldsMObexServiceOf(dbStart, nullptr);

TncErrorCode smldsAgentHandleZeroPacket(TncDataBuffer *buffer, uint8_t) {
  ServiceCall c = call("zero", nullptr);
  c.body = bytesOf(buffer);
  g_services.calls.push_back(c);
  return g_services.zeroResult;
}

void smldsAgentPostStartSync(uint32_t syncMode, uint32_t startType, uint32_t profileIndex) {
  ServiceCall c = call("startsync", nullptr);
  // Packs three arguments into one number: mode 2, start 1, profile 3 become 0x020103. The lower
  // two must stay below 256 or they overlap.
  c.state = syncMode << 16 | startType << 8 | profileIndex;
  g_services.calls.push_back(c);
}
