// Input: receives as the router delivers them, each a length byte and that
// many bytes. They go through the data service's receive buffer to the engine
// and the server exactly as the receive thread hands them over; the services
// behind the adapter answer with bodies and parameters sized by the request.
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "fake_router.h"
#include "fuzz_root.h"
#include "smlds_obex_services.h"
#include "tnc_data_service.h"
#include "tnc_log.h"
#include "tnc_message.h"
#include "tnc_obex_adapter.h"
#include "tnc_obex_be.h"
#include "tnc_obex_engine.h"
#include "tnc_timer.h"

namespace {

fake_router::FakeRouter *g_router = nullptr;
constexpr uint16_t kSentinel = 0x7FFF;

int noTickThread(pthread_t *) {
  return 0;
}

// Reply sizes come from the request's first parameter bytes, bounded.
uint32_t requested(TncDataBuffer *appParams, uint32_t limit) {
  if (tncBufferGetLength(appParams) < 2) return 0;
  return tncReadU16BE(tncBufferGetData(appParams, 0)) % (limit + 1);
}

void fill(TncDataBuffer *b, uint32_t n) {
  uint8_t chunk[256];
  memset(chunk, 0x5A, sizeof chunk);
  for (uint32_t at = 0; at < n; at += sizeof chunk)
    tncBufferAppend(b, chunk, n - at < sizeof chunk ? n - at : sizeof chunk);
}

void pump() {
  for (;;) {
    tncMessageSend(kSentinel, 0, 0);
    int handled = 0;
    for (;;) {
      TncMessage *m = tncMessageGet();
      if (!m) continue;
      uint16_t id = m->id;
      uint32_t h = m->hParam, l = m->lParam;
      tncMessageFree(m);
      if (id == kSentinel) break;
      ++handled;
      if (id == TNC_MSG_OBEX_ADAPTER_EVENT) tncObexAdapterEventHandler(h, l);
    }
    if (!handled) return;
  }
}

}  // namespace

int smldsMObexHandlerPut(uint32_t, const char *type, const char *, TncDataBuffer *,
                         TncDataBuffer *appParams, TncDataBuffer *replyBody,
                         TncDataBuffer *replyParams) {
  if (!type) return 0;
  fill(replyBody, requested(appParams, 12000));
  fill(replyParams, requested(appParams, 300) / 2);
  return 1;
}

int smldsMObexHandlerGet(const char *type, const char *, TncDataBuffer *, TncDataBuffer *appParams,
                         uint32_t *total, TncDataBuffer *replyBody, TncDataBuffer *replyParams) {
  if (!type) return 0;
  uint32_t n = requested(appParams, 30000);
  fill(replyBody, n);
  fill(replyParams, n % 300);
  *total = (n & 3) == 0 ? 0xFFFFFFFFu : (n & 3) == 1 ? n + 1000 : n;
  return 1;
}

int smldsMObexHandlerAbout(const char *, const char *) {
  return 1;
}
int smldsMObexHandlerDisconnect(const char *, const char *) {
  return 1;
}
static int dbStart(TncDataBuffer *) {
  return 1;
}
const TncObexService g_tMObexService = smldsMObexServiceOf(dbStart, nullptr);
TncErrorCode smldsAgentHandleZeroPacket(TncDataBuffer *b, uint8_t) {
  return tncBufferGetLength(b) && *tncBufferGetData(b, 0) == 'Z' ? 0 : 0x2001;
}
void smldsAgentPostStartSync(uint32_t, uint32_t, uint32_t) {}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  const std::string &root = fuzz_support::fuzzRoot("sync_obex_fuzz");
  setenv("HANDSET_LOG", "/dev/null", 1);
  setenv("HANDSET_TIME_SCALE", "1000000", 1);
  setenv("HANDSET_SYNC_ROUTER_USER", std::to_string(getuid()).c_str(), 1);
  tncLogSetConsole(-1);
  tncMessageQueueInit();
  tncTimerMutexInit();
  tncTimerSetThreadStarter(noTickThread);
  tncObexServiceRegister(TNC_OBEX_SERVICE_MOBEX, &g_tMObexService);
  tncObexServiceRegister(TNC_OBEX_SERVICE_SYNCML, &g_tSyncmlService);
  g_router = new fake_router::FakeRouter(root, 1000);
  if (!g_router->listening() || !tncDataServiceConnect() || !g_router->accept()) abort();
  // The PC reads whatever the agent answers, so sends never block. The
  // fuzzer's timer signal interrupts reads now and then: they go on.
  std::thread([fd = g_router->linkFd()] {
    uint8_t sink[8192];
    for (;;) {
      ssize_t n = read(fd, sink, sizeof sink);
      if (n == 0 || (n < 0 && errno != EINTR)) return;
    }
  }).detach();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  tncObexEngineFreeWorkSpace();
  if (!tncObexEngineInit(TNC_OBEX_WORKSPACE_SERVER)) return 0;
  size_t at = 0;
  while (at < size) {
    size_t n = data[at++];
    if (n > size - at) n = size - at;
    tncDataServiceReceived(data + at, static_cast<uint32_t>(n));
    at += n;
    tncObexAdapterEventHandler(TNC_OBEX_ADAPTER_EVENT_RECEIVE, 0);
    pump();
  }
  // Nothing carries over to the next input.
  TncDataBuffer *left = nullptr;
  tncBufferCreate(&left, 16);
  tncDataServiceReceive(left);
  tncBufferDelete(left);
  uint16_t timer = tncObexAdapterNoStartTimer();
  if (timer) tncObexAdapterEventHandler(TNC_OBEX_ADAPTER_EVENT_NO_START, timer);
  if (timer) tncTimerStop(timer);
  return 0;
}
