// Listing 1,000 contacts of 500 bytes from the PC side: the PC suite on the
// USB pty, the real Quernlink and kvdmobex, the stand-in provider in this
// process. Reports listing pages per second (100 contacts a page).
#include <benchmark/benchmark.h>

#include "mobex_system.h"

namespace {

void BM_ContactsListingThroughRouterAndAgent(benchmark::State &state) {
  e2e_mobex::MobexSystem phone(30000);
  if (!phone.start() || !phone.openSession()) {
    state.SkipWithError("the PC link did not start");
    return;
  }
  phone.provider().withPhone([](phonedata::Phone &p) {
    for (int i = 1; i <= 1000; ++i) p.contacts.add(phonedata::demoCard(i, 500));
  });
  size_t pages = 0, bytes = 0;
  for (auto _ : state) {
    pcsuite::MobexListing l = phone.mobex().list("m-obex/contacts/load", [](uint16_t p) {
      return pcsuite::cat({pcsuite::u8(1), pcsuite::u16(p)});
    });
    if (l.items.size() != 1000 || l.statuses.back() != 0) {
      state.SkipWithError("listing incomplete");
      break;
    }
    pages += l.statuses.size();
    for (size_t b : l.pageBytes) bytes += b;
  }
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  phone.closeSession();
}
BENCHMARK(BM_ContactsListingThroughRouterAndAgent)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
