// One iteration is a whole slow sync of 1,000 contacts of 500 bytes from the
// server into an empty phone: the zero packet, the first exchange, then the
// server's Syncs of Adds in messages under the 7168 bytes the phone accepts,
// each answered by the phone, to the end of the session. Beside the time it
// reports the items per second, the pacing bound of the session (the phone's
// bytes in 4024-byte sends at 3 ms each) and the time per item beyond it.
// When SyncEvolution is installed, the same 1,000 contacts come from its
// HTTP server through the PC suite's relay beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "decode_trace.h"
#include "encode_script.h"
#include "mobex_system.h"
#include "server_codec.h"
#include "syncevolution_server.h"
#include "syncml_relay.h"
#include "syncml_server.h"
#include "tnc_mem.h"
#include "tnc_str.h"

using namespace obex_client;

namespace {

constexpr int kContacts = 1000;
constexpr size_t kCardSize = 500;
constexpr size_t kMessageBudget = 6500;  // below the phone's MaxMsgSize of 7168

TncWbxmlSyncHdr *header(int msgId) {
  auto *h = static_cast<TncWbxmlSyncHdr *>(tncMemAlloc(sizeof(TncWbxmlSyncHdr)));
  h->VerDTD = tncStrDup("1.2");
  h->VerProto = tncStrDup("SyncML/1.2");
  h->SessionID = tncStrDup("1");
  h->MsgID = tncStrDup(std::to_string(msgId).c_str());
  h->Target = static_cast<TncWbxmlTarget *>(tncMemAlloc(sizeof(TncWbxmlTarget)));
  h->Target->LocURI = tncStrDup("IMEI:000000000000000");
  h->Source = static_cast<TncWbxmlSource *>(tncMemAlloc(sizeof(TncWbxmlSource)));
  h->Source->LocURI = tncStrDup("PC Suite");
  return h;
}

TncWbxmlStatus *headerStatus(int msgId) {
  auto *s = static_cast<TncWbxmlStatus *>(tncMemAlloc(sizeof(TncWbxmlStatus)));
  s->CmdID = tncStrDup("1");
  s->MsgRef = tncStrDup(std::to_string(msgId).c_str());
  s->CmdRef = tncStrDup("0");
  s->Cmd = tncStrDup("SyncHdr");
  s->Data = tncStrDup("200");
  return s;
}

TncWbxmlAdd *add(int cmdId, int n) {
  auto *a = static_cast<TncWbxmlAdd *>(tncMemAlloc(sizeof(TncWbxmlAdd)));
  a->CmdID = tncStrDup(std::to_string(cmdId).c_str());
  auto *item = static_cast<TncWbxmlItem *>(tncMemAlloc(sizeof(TncWbxmlItem)));
  item->Source = static_cast<TncWbxmlSource *>(tncMemAlloc(sizeof(TncWbxmlSource)));
  item->Source->LocURI = tncStrDup(std::to_string(10000 + n).c_str());
  std::string card = phonedata::demoCard(n, kCardSize);
  item->Data = tncWbxmlNewPcdata(card.c_str());
  tncListCreate(&a->ItemList, item);
  return a;
}

// The server's message carrying contacts [first, first + count).
Bytes syncMessage(int msgId, int first, int count, bool final) {
  EncodeScript script;
  script.header = header(msgId);
  script.add(K_STATUS, headerStatus(msgId));
  auto *sync = static_cast<TncWbxmlSync *>(tncMemAlloc(sizeof(TncWbxmlSync)));
  sync->CmdID = tncStrDup("2");
  sync->Target = static_cast<TncWbxmlTarget *>(tncMemAlloc(sizeof(TncWbxmlTarget)));
  sync->Target->LocURI = tncStrDup("./Phonebook");
  sync->Source = static_cast<TncWbxmlSource *>(tncMemAlloc(sizeof(TncWbxmlSource)));
  sync->Source->LocURI = tncStrDup("./Contacts");
  script.add(K_SYNC, sync);
  for (int i = 0; i < count; ++i) script.add(K_ADD, add(3 + i, first + i));
  script.final = final ? 1 : 0;
  Bytes out;
  encodeScript(script, 3, &out);
  return out;
}

Bytes headerOnly(int msgId) {
  EncodeScript script;
  script.header = header(msgId);
  script.final = 1;
  Bytes out;
  encodeScript(script, 3, &out);
  return out;
}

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

void BM_SlowSyncOf1000Contacts(benchmark::State &state) {
  const int perMessage = static_cast<int>(kMessageBudget / (kCardSize + 40));
  std::vector<Bytes> messages;
  for (int first = 1, msgId = 2; first <= kContacts; first += perMessage, ++msgId) {
    int count = std::min(perMessage, kContacts - first + 1);
    messages.push_back(syncMessage(msgId, first, count, first + count > kContacts));
  }
  const Bytes zero = readFixture("session/zero_contacts_slow.wbxml");
  const Bytes accept = readFixture("session/s1_accept.wbxml");
  double sentBytes = 0, sessions = 0, sessionMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto phone = std::make_unique<e2e_mobex::MobexSystem>(60000);
    if (!phone->start() || !phone->openSession()) {
      state.SkipWithError("no session");
      return;
    }
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    auto exchange = [&](const Bytes &message, bool zeroPacket, bool answer) {
      std::vector<Header> headers;
      if (zeroPacket) headers.push_back(textHeader(kUserMode, "SYNCML-DS", false));
      if (!phone->obex().put(headers, message).complete) return false;
      if (!answer) return true;
      Exchange x = phone->obex().get({});
      sentBytes += static_cast<double>(x.body.size());
      return x.complete && !x.body.empty();
    };
    bool ok = exchange(zero, true, true) && exchange(accept, false, true);
    for (const Bytes &m : messages) ok = ok && exchange(m, false, true);
    ok = ok && exchange(headerOnly(static_cast<int>(messages.size()) + 2), false, false) &&
         phone->waitAgentLog("smldsGlobalDeleteWorkSpace", 2);
    sessionMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    if (!ok || phone->provider().snapshot().contacts.items.size() != kContacts) {
      state.SkipWithError("the session did not store every contact");
      return;
    }
    phone.reset();
    ++sessions;
    state.ResumeTiming();
  }
  report(state, sessions, sentBytes, sessionMs);
  state.counters["server_messages"] = static_cast<double>(messages.size()) + 3;
}

BENCHMARK(BM_SlowSyncOf1000Contacts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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
