// Reading the phone's contacts through the bridge: 1,000 contacts of 2 KB
// from the stand-in provider, the identifier list first, then each card.
// Reports items per second and the bridge's send and receive calls per item.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "android_javakvd.h"
#include "phonedata/provider.h"
#include "smlds_pim_adapter.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

constexpr int kContacts = 1000;
constexpr size_t kCardSize = 2048;

phonedata::Provider &provider() {
  static std::unique_ptr<phonedata::Provider> p = [] {
    setenv("HANDSET_LOG", "/dev/null", 1);
    tncLogSetConsole(-1);
    auto made = std::make_unique<phonedata::Provider>();
    made->withPhone([](phonedata::Phone &p) {
      for (int i = 1; i <= kContacts; ++i) p.contacts.add(phonedata::demoCard(i, kCardSize));
    });
    setenv("HANDSET_PORT_1108", std::to_string(made->port()).c_str(), 1);
    return made;
  }();
  return *p;
}

void BM_ReadThousandContacts(benchmark::State &state) {
  provider();
  std::vector<int32_t> ids(kContacts);
  uint64_t bytes = 0;
  uint32_t calls = android_javakvd_io_calls();
  for (auto _ : state) {
    uint32_t count = 0;
    if (smldsPimAdapterGetPhonebookIndexArray(1, ids.data(), kContacts, &count, 0) != 0 ||
        count != kContacts) {
      state.SkipWithError("identifier list");
      break;
    }
    for (uint32_t i = 0; i < count; ++i) {
      char *card = nullptr;
      if (smldsPimAdapterGetPhonebook(1, ids[i], &card) != 0) {
        state.SkipWithError("contact read");
        break;
      }
      bytes += kCardSize;
      tncMemFree(card);
    }
  }
  uint64_t items = static_cast<uint64_t>(state.iterations()) * kContacts;
  state.SetItemsProcessed(static_cast<int64_t>(items));
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["io_calls_per_item"] =
      items ? static_cast<double>(android_javakvd_io_calls() - calls) / static_cast<double>(items)
            : 0.0;
}
BENCHMARK(BM_ReadThousandContacts)->Unit(benchmark::kMillisecond);
// One pass only, for counting the system calls of a pass from outside.
BENCHMARK(BM_ReadThousandContacts)->Name("BM_ReadThousandContactsOnce")->Iterations(1);

}  // namespace
