// Decoding of vCalendar and vCard items by the agent's vObject codec, over
// the items of the folder VOBJECT_BENCH_ITEMS (vobject_bench.sh makes 1,000
// of each kind and times python3-vobject on the same texts); encoding of what
// was decoded beside it.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "smlds_vitem_api.h"
#include "tnc_mem.h"

namespace {

// Returns the whole text of each file in the folder whose name ends in `suffix`, in name order.
// The comparison takes exactly four characters, so a suffix has to be four long, and a file named
// just ".vcs" is passed over. A folder that does not open gives an empty list, which the
// benchmarks report as "no items".
std::vector<std::string> itemsOf(const char *suffix) {
  std::vector<std::string> out;
  const char *folder = getenv("VOBJECT_BENCH_ITEMS");
  if (!folder) folder = VOBJECT_CORPUS;
  DIR *dir = opendir(folder);
  if (!dir) return out;
  std::vector<std::string> names;
  while (dirent *e = readdir(dir)) {
    std::string name = e->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, suffix) == 0) names.push_back(name);
  }
  closedir(dir);
  // readdir promises no order; sorting lets each run take the items in the same sequence.
  std::sort(names.begin(), names.end());
  for (const std::string &name : names) {
    // Binary mode keeps the CR LF line ends as they are stored.
    std::ifstream in(std::string(folder) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    out.push_back(s.str());
  }
  return out;
}

// Makes a record that owns a private copy of the text, as each record is later released by its
// smldsVitemApiFree call. Only pItemText is set here; the other fields and the extra byte after
// the text stay as tncMemAlloc delivers them.
template <class Record>
Record *recordFor(const std::string &text) {
  Record *r = static_cast<Record *>(tncMemAlloc(sizeof(Record)));
  r->pItemText = static_cast<char *>(tncMemAlloc(static_cast<uint32_t>(text.size()) + 1));
  memcpy(r->pItemText, text.data(), text.size());
  return r;
}

void BM_DecodevCal(benchmark::State &state) {
  // Static, because the library may call this function several times while it settles the
  // iteration count; the folder is read once.
  static const std::vector<std::string> items = itemsOf(".vcs");
  if (items.empty()) return state.SkipWithError("no items");
  size_t done = 0;
  for (auto _ : state) {
    // Cycles through the items: with three of them, iterations 0 to 3 take items 0, 1, 2 and 0.
    // Making and freeing the record are part of the measured time.
    tVCalData *cal = recordFor<tVCalData>(items[done++ % items.size()]);
    smldsVitemApiDecodevCal(0, cal);
    benchmark::DoNotOptimize(cal->ptStart);
    smldsVitemApiFreeVCalData(cal);
  }
  state.SetItemsProcessed(static_cast<int64_t>(done));
}
BENCHMARK(BM_DecodevCal);

void BM_DecodevCard(benchmark::State &state) {
  static const std::vector<std::string> items = itemsOf(".vcf");
  if (items.empty()) return state.SkipWithError("no items");
  size_t done = 0;
  for (auto _ : state) {
    tVCardData *card = recordFor<tVCardData>(items[done++ % items.size()]);
    smldsVitemApiDecodevCard(0, card);
    benchmark::DoNotOptimize(card->NAME);
    smldsVitemApiFreeVCardData(card);
  }
  state.SetItemsProcessed(static_cast<int64_t>(done));
}
BENCHMARK(BM_DecodevCard);

void BM_EncodevCard(benchmark::State &state) {
  static const std::vector<std::string> items = itemsOf(".vcf");
  if (items.empty()) return state.SkipWithError("no items");
  // Decoding happens before the loop, so only encoding is timed. The records are reused across
  // iterations and freed after the last one.
  std::vector<tVCardData *> cards;
  for (const std::string &text : items) {
    cards.push_back(recordFor<tVCardData>(text));
    smldsVitemApiDecodevCard(0, cards.back());
  }
  size_t done = 0;
  for (auto _ : state) {
    char *text = nullptr;
    smldsVitemApiEncodevCard(0, &text, cards[done++ % cards.size()]);
    benchmark::DoNotOptimize(text);
    // Each encode hands back a new text, released here so that memory does not grow with the
    // iterations.
    tncMemFree(text);
  }
  state.SetItemsProcessed(static_cast<int64_t>(done));
  for (tVCardData *card : cards) smldsVitemApiFreeVCardData(card);
}
BENCHMARK(BM_EncodevCard);

}  // namespace
