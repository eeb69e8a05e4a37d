// One iteration is a whole slow sync of 1,000 contacts of 500 bytes from the
// PC suite's server side into an empty phone: the zero packet, the first
// exchange, then the server's Syncs of Adds in messages under the limit the
// phone announces, each answered by the phone, its Map, to the end of the
// session. The server writes and reads through the project's encoder and
// decoder, in process. Beside the time it reports the items per second, the
// pacing bound of the session (the phone's bytes in 4024-byte sends at 3 ms
// each) and the time per item beyond it. When SyncEvolution is installed,
// the same 1,000 contacts come from its HTTP server through the PC suite's
// relay beside it. The CPU and run-queue times of the chain's processes
// (agent, router, the PC peer's thread, the provider's) are reported per
// session too. The handset has one processor: a second run puts the
// phone's side (agent, router, provider) on one processor of this machine
// and the PC peer on another, so that the phone's hand-offs are switches on
// one processor as on the phone, not wake-ups across processors.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>

#include "mobex_system.h"
#include "server_codec.h"
#include "syncevolution_server.h"
#include "syncml_obex_session.h"
#include "syncml_relay.h"
#include "syncml_server.h"
#include "thread_times.h"

using namespace obex_client;

namespace {

constexpr int kContacts = 1000;
constexpr size_t kCardSize = 500;

// Items per second, the pacing bound of the phone's bytes and the time per
// item beyond it.
void report(benchmark::State &state, double sessions, double sentBytes, double sessionMs) {
  double items = kContacts * sessions;
  double pacingMs = 3.0 * (sentBytes / 4024.0);
  state.counters["items_per_s"] = benchmark::Counter(items, benchmark::Counter::kIsRate);
  state.counters["pacing_ms"] = pacingMs / sessions;
  state.counters["ms_per_item_beyond_pacing"] = (sessionMs - pacingMs) / items;
  state.counters["phone_kib"] = sentBytes / sessions / 1024.0;
}

// The threads of the session's chain: the agent's and the router's by
// process, this one's by name (the PC peer runs on the benchmark's thread).
struct ChainTimes {
  explicit ChainTimes(const e2e_mobex::MobexSystem &phone)
      : agent(phone.agentPid()), router(phone.routerPid()), self(getpid()) {}
  bench_e2e::ThreadTimes agent, router, self;
};

void addChain(const ChainTimes &before, const ChainTimes &after,
              std::map<std::string, bench_e2e::Times> &into) {
  std::map<std::string, bench_e2e::Times> agent, router, self;
  after.agent.addSince(before.agent, agent);
  after.router.addSince(before.router, router);
  after.self.addSince(before.self, self);
  auto add = [&](const std::string &label, const std::map<std::string, bench_e2e::Times> &from) {
    for (const auto &[name, t] : from) {
      into[label].cpuMs += t.cpuMs;
      into[label].waitMs += t.waitMs;
    }
  };
  add("agent", agent);
  add("router", router);
  for (const auto &[name, t] : self) {
    std::string label = name == "provider" ? "provider" : name == "lines" ? "collect" : "pc";
    into[label].cpuMs += t.cpuMs;
    into[label].waitMs += t.waitMs;
  }
}

void reportChain(benchmark::State &state, double sessions,
                 const std::map<std::string, bench_e2e::Times> &chain) {
  for (const auto &[label, t] : chain) {
    state.counters[label + "_cpu_ms"] = t.cpuMs / sessions;
    state.counters[label + "_wait_ms"] = t.waitMs / sessions;
  }
}

// Where the session's threads run: anywhere, or the phone's side on the
// processor this thread was on and the PC peer on another one it may use.
// The threads the system starts inherit the mask the starting thread has.
class Placement {
 public:
  explicit Placement(bool phoneOnOneCore) {
    sched_getaffinity(0, sizeof all_, &all_);
    if (!phoneOnOneCore || CPU_COUNT(&all_) < 2) return;
    phone_ = sched_getcpu();
    for (int c = 0; c < CPU_SETSIZE && pc_ < 0; ++c)
      if (CPU_ISSET(c, &all_) && c != phone_) pc_ = c;
  }
  ~Placement() { sched_setaffinity(0, sizeof all_, &all_); }
  void phoneSide() const { pin(phone_); }
  void pcSide() const { pin(pc_); }

 private:
  static void pin(int cpu) {
    if (cpu < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  cpu_set_t all_;
  int phone_ = -1, pc_ = -1;
};

void slowSync(benchmark::State &state, bool phoneOnOneCore) {
  Placement placement(phoneOnOneCore);
  double sentBytes = 0, sessions = 0, sessionMs = 0, serverMessages = 0;
  std::map<std::string, bench_e2e::Times> chain;
  for (auto _ : state) {
    state.PauseTiming();
    placement.phoneSide();
    auto phone = std::make_unique<e2e_mobex::MobexSystem>(60000);
    if (!phone->start() || !phone->openSession()) {
      state.SkipWithError("no session");
      return;
    }
    placement.pcSide();
    syncml_server::SyncmlServer server({}, syncml_server::projectCodec());
    server.database("./Contacts").code = syncml_server::kSlow;
    for (int i = 1; i <= kContacts; ++i)
      server.addItem("./Contacts", phonedata::demoCard(i, kCardSize));
    ChainTimes before(*phone);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    pcsuite::SyncmlRun r = pcsuite::runSyncml(phone->obex(), server);
    bool ended = phone->waitAgentLog("smldsGlobalDeleteWorkSpace", 2);
    sessionMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    addChain(before, ChainTimes(*phone), chain);
    if (!r.completed || !ended || phone->provider().snapshot().contacts.items.size() != kContacts) {
      state.SkipWithError(("the session did not store every contact: " + r.error).c_str());
      return;
    }
    for (size_t n : r.phoneSizes) sentBytes += static_cast<double>(n);
    serverMessages += r.phoneMessages + 1;  // the zero packet and an answer to each
    phone.reset();
    ++sessions;
    state.ResumeTiming();
  }
  report(state, sessions, sentBytes, sessionMs);
  reportChain(state, sessions, chain);
  state.counters["server_messages"] = serverMessages / sessions;
}

void BM_SlowSyncOf1000Contacts(benchmark::State &state) {
  slowSync(state, false);
}

void BM_SlowSyncOf1000ContactsPhoneOnOneCore(benchmark::State &state) {
  slowSync(state, true);
}

BENCHMARK(BM_SlowSyncOf1000Contacts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SlowSyncOf1000ContactsPhoneOnOneCore)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The same contacts as files of SyncEvolution's address book, sent by its
// server (which makes the first session slow) through the relay; the
// server's own work and the relay's codec runs are in the time.
void BM_SlowSyncOf1000ContactsFromSyncEvolution(benchmark::State &state) {
  if (!syncevolution::missing().empty() || !syncml_server::haveToolCodec()) {
    state.SkipWithError("SyncEvolution or libwbxml2-utils is not installed");
    return;
  }
  double sessions = 0, sentBytes = 0, sessionMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto server = std::make_unique<syncevolution::Server>();
    auto phone = std::make_unique<e2e_mobex::MobexSystem>(60000);
    if (!server->start("TARNELL", "PRAVOK") || !phone->start() || !phone->openSession()) {
      state.SkipWithError("no server or no session");
      return;
    }
    for (int i = 1; i <= kContacts; ++i)
      server->writeItem("c" + std::to_string(i) + ".vcf", phonedata::demoCard(i, kCardSize));
    syncml_server::SyncmlServer alert({}, syncml_server::toolCodec());
    alert.database("./Contacts").code = syncml_server::kTwoWay;
    Bytes zero = alert.zeroPacket();
    auto codec = syncml_server::toolCodec();
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    pcsuite::RelayRun r = pcsuite::relaySyncml(
        phone->obex(), server->url(), zero, *codec, 60000,
        [&](const Bytes &p, const Bytes &) { sentBytes += static_cast<double>(p.size()); });
    bool ended = phone->waitAgentLog("smldsGlobalDeleteWorkSpace", 2);
    sessionMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    if (!r.completed || !ended || phone->provider().snapshot().contacts.items.size() != kContacts) {
      state.SkipWithError(("the session did not store every contact: " + r.error).c_str());
      return;
    }
    phone.reset();
    server.reset();
    ++sessions;
    state.ResumeTiming();
  }
  report(state, sessions, sentBytes, sessionMs);
}

BENCHMARK(BM_SlowSyncOf1000ContactsFromSyncEvolution)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
