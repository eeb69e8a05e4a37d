// The OBEX layer under test with the test as the router on a real local socket.
#include "obex_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "smlds_obex_services.h"
#include "tnc_data_service.h"
#include "tnc_log.h"
#include "tnc_message.h"
#include "tnc_obex_adapter.h"
#include "tnc_timer.h"

namespace {
// Reports success without creating a thread, so timers advance on the test thread alone.
int manualTicks(pthread_t *) {
  return 0;  // the test runs tncTimerTick itself
}
// Must differ from every message id posted during a test; a real message with this id would end a
// pump round early and go unrecorded.
constexpr uint16_t kSentinel = 0x7FFF;
}  // namespace

void ObexTest::SetUp() {
  char pattern[] = "/tmp/sync_obex_XXXXXX";
  root_ = mkdtemp(pattern);
  std::filesystem::create_directories(root_ + "/data");
  env_.set("HANDSET_ROOT", root_);
  env_.set("HANDSET_LOG", root_ + "/log");
  env_.set("HANDSET_TIME_SCALE", "1000");
  // The fake router runs in this process, so the peer check has to accept the current user.
  env_.set("HANDSET_SYNC_ROUTER_USER", std::to_string(getuid()));
  tncLogSetConsole(-1);
  tncMessageQueueInit();
  tncTimerMutexInit();
  tncTimerSetThreadStarter(manualTicks);
  g_services.reset();
  tncObexServiceRegister(TNC_OBEX_SERVICE_MOBEX, &g_tMObexService);
  tncObexServiceRegister(TNC_OBEX_SERVICE_SYNCML, &g_tSyncmlService);
  router_ = new fake_router::FakeRouter(root_, 5000);
  ASSERT_TRUE(router_->listening());
}

// Order matters: the agent's side ends first, then the timer is stopped and leftover messages and
// ticks are drained, and only then do the router, the queue and the timer mutex go. A test that
// used connectService is not running as far as the adapter knows, so its workspace and link are
// released by hand.
void ObexTest::TearDown() {
  if (tncObexAdapterIsRunning())
    tncObexAdapterStopObex();
  else {
    tncObexEngineFreeWorkSpace();
    tncDataServiceEnd();
  }
  uint16_t timer = tncObexAdapterNoStartTimer();
  if (timer) tncTimerStop(timer);
  pump();
  while (tncTimerTick()) {
  }
  delete router_;
  tncMessageQueueDestroy();
  tncTimerSetThreadStarter(nullptr);
  tncTimerMutexDestroy();
  std::filesystem::remove_all(root_);
}

void ObexTest::connectService() {
  ASSERT_EQ(tncDataServiceConnect(), 1) << log();
  ASSERT_TRUE(router_->accept());
  ASSERT_TRUE(tncObexEngineInit(TNC_OBEX_WORKSPACE_SERVER));
}

void ObexTest::startService() {
  // The handler returns before accept is called, so the connection waits in the listening socket's
  // backlog meanwhile.
  tncObexAdapterEventHandler(10, 0);
  ASSERT_TRUE(router_->accept());
  ASSERT_EQ(router_->atResult(), "\r\nOK\r\n") << log();
  ASSERT_TRUE(tncObexAdapterIsRunning());
}

void ObexTest::feed(const Bytes &bytes) {
  tncDataServiceReceived(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Each round queues a sentinel and takes messages up to it. What a handler posts meanwhile lands
// behind the sentinel and belongs to the next round. One event that posts one more gives rounds of
// 1, 1 and 0, and the result is 2.
size_t ObexTest::pump() {
  size_t taken = 0;
  for (;;) {
    tncMessageSend(kSentinel, 0, 0);
    size_t round = 0;
    for (;;) {
      TncMessage *m = tncMessageGet();
      if (!m) continue;
      Posted p{m->id, m->hParam, m->lParam};
      tncMessageFree(m);
      if (p.id == kSentinel) break;
      ++round;
      if (p.id == TNC_MSG_OBEX_ADAPTER_EVENT) tncObexAdapterEventHandler(p.hParam, p.lParam);
      // Adapter events are recorded too, after their handler has run.
      posted_.push_back(p);
    }
    taken += round;
    if (round == 0) return taken;
  }
}

// Spins until a message arrives, with no time limit, so call it only when one is certain to come.
void ObexTest::pumpNext() {
  TncMessage *m = nullptr;
  while (!m) m = tncMessageGet();
  Posted p{m->id, m->hParam, m->lParam};
  tncMessageFree(m);
  if (p.id == TNC_MSG_OBEX_ADAPTER_EVENT) tncObexAdapterEventHandler(p.hParam, p.lParam);
  posted_.push_back(p);
  pump();
}

void ObexTest::deliver(const Bytes &bytes) {
  feed(bytes);
  pump();
}

// Splits the stream by the big-endian length in bytes 1 and 2: A0 00 03 A0 00 03 gives two packets
// of three bytes. A length below 3 or past the end takes all the remaining bytes as one packet,
// which also keeps the loop advancing.
std::vector<Bytes> ObexTest::sent() {
  Bytes stream = router_->receiveAvailable(0);
  std::vector<Bytes> packets;
  size_t at = 0;
  while (at + 3 <= stream.size()) {
    size_t n = static_cast<size_t>((stream[at + 1] << 8) | stream[at + 2]);
    if (n < 3 || at + n > stream.size()) n = stream.size() - at;
    packets.emplace_back(stream.begin() + static_cast<long>(at),
                         stream.begin() + static_cast<long>(at + n));
    at += n;
  }
  if (at < stream.size())
    packets.emplace_back(stream.begin() + static_cast<long>(at), stream.end());
  return packets;
}

std::vector<Bytes> ObexTest::exchange(const Bytes &packet, size_t responses) {
  router_->send(packet);
  std::vector<Bytes> out;
  // One message may yield several packets, so the result can hold more than the number asked for.
  while (out.size() < responses) {
    pumpNext();
    for (Bytes &b : sent()) out.push_back(b);
  }
  return out;
}

Bytes ObexTest::connectPacket(uint16_t max) {
  return obex_client::connectRequest(max);
}

std::string ObexTest::log() const {
  std::ifstream in(root_ + "/log");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void ObexTest::clearLog() const {
  std::ofstream(root_ + "/log", std::ios::trunc);
}

size_t ObexTest::posted(uint16_t id, uint32_t h, uint32_t l) const {
  size_t n = 0;
  for (const Posted &p : posted_) n += p == Posted{id, h, l};
  return n;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes &p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

Bytes pattern(size_t n) {
  Bytes b(n);
  // i * 7 alone repeats every 256 bytes; adding i >> 8 shifts each block, so byte 0 is 0 and byte
  // 256 is 1, and swapped or lost blocks show up in a comparison.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 7 + (i >> 8)) & 0xFF);
  return b;
}
