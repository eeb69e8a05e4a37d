// Listing 1,000 SMS of the inbox from the PC side, through the same chain
// as the contacts listing beside it: listing pages per second (a page ends
// after 100 messages or 7168 bytes) and provider round trips per message.
#include <benchmark/benchmark.h>

#include "mobex_system.h"

namespace {

void BM_SmsListingThroughRouterAndAgent(benchmark::State &state) {
  e2e_mobex::MobexSystem phone(30000);
  if (!phone.start() || !phone.openSession()) {
    state.SkipWithError("the PC link did not start");
    return;
  }
  phone.provider().withPhone([](phonedata::Phone &p) {
    for (int32_t i = 1; i <= 1000; ++i) {
      phonedata::Sms m;
      m.address = "+8210" + std::to_string(10000000 + i);
      m.body = "message " + std::to_string(i);
      p.sms[1][i] = m;
    }
  });
  const pcsuite::Bytes inbox = pcsuite::cat({pcsuite::u32(0x81080202), pcsuite::u32(1)});
  size_t pages = 0, bytes = 0, requests = 0, messages = 0;
  for (auto _ : state) {
    size_t before = phone.provider().requests().size();
    std::vector<pcsuite::MessagePage> l = phone.mobex().listMessages("m-obex/sms/load", inbox);
    requests += phone.provider().requests().size() - before;
    if (l.empty() || l.back().lastCode != 0xA0) {
      state.SkipWithError("listing incomplete");
      break;
    }
    pages += l.size();
    messages += 1000;
    for (const pcsuite::MessagePage &p : l) bytes += p.body.size();
  }
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
  state.counters["messages/page"] =
      pages ? static_cast<double>(messages) / static_cast<double>(pages) : 0.0;
  state.counters["requests/message"] =
      messages ? static_cast<double>(requests) / static_cast<double>(messages) : 0.0;
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  phone.closeSession();
}
BENCHMARK(BM_SmsListingThroughRouterAndAgent)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
