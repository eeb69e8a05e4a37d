// The MMS transfers from the PC side, through the real router and agent.
// BM_MmsRead600KiB: one m-obex/mms/msgread of a 600 KiB message per
// iteration, the PC reading every window off the pty (compare
// pclink_get_bench's BM_PcLinkGet600KiB, a plain GET of the same size
// through the same chain). BM_MmsWrite17MiB: one msgwrite of 17 MiB, over
// the PUT body cap (16 MiB), answered "ERROR:1", and the next operation
// works; it reports the agent's peak resident memory during the write
// (VmHWM, reset before it) and its growth over the memory before it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "mobex_system.h"

namespace {

using namespace pcsuite;

constexpr uint32_t kLocation = 0x81080202, kId = 0x81080201, kRaw = 0x81000215;
constexpr size_t kRead = 600u * 1024;

std::string pattern(size_t n) {
  std::string m(n, '\0');
  for (size_t i = 0; i < n; ++i) m[i] = static_cast<char>((i * 131 + (i >> 11)) & 0xFF);
  return m;
}

// A field of /proc/<pid>/status in kB, or -1.
long statusKb(pid_t pid, const std::string &field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, field.size() + 1, field + ":") == 0)
      return atol(line.c_str() + field.size() + 1);
  return -1;
}

// Peak resident memory starts again from the current (clear_refs 5).
bool resetPeak(pid_t pid) {
  int fd = open(("/proc/" + std::to_string(pid) + "/clear_refs").c_str(), O_WRONLY);
  if (fd < 0) return false;
  bool ok = write(fd, "5", 1) == 1;
  close(fd);
  return ok;
}

void BM_MmsRead600KiB(benchmark::State &state) {
  e2e_mobex::MobexSystem phone(30000);
  if (!phone.start() || !phone.openSession(0xFFFF)) {
    state.SkipWithError("the PC link did not start");
    return;
  }
  const std::string message = pattern(kRead);
  phone.provider().withPhone([&](phonedata::Phone &p) {
    phonedata::Mms &m = p.mms[1];
    m.box = "inbox";
    m.bytes = message;
  });
  std::vector<obex_client::Header> request = {
      obex_client::textHeader(obex_client::kType, "m-obex/mms/msgread"),
      obex_client::bytesHeader(obex_client::kAppParams,
                               cat({u32(kLocation), u32(1), u32(kId), u32(1)}))};
  size_t packets = 0;
  for (auto _ : state) {
    obex_client::Exchange x = phone.obex().get(request);
    if (!x.complete || x.body.size() != kRead + 8) {
      state.SkipWithError("read incomplete");
      return;
    }
    packets = x.responses.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRead));
  state.counters["packets"] = static_cast<double>(packets);
  phone.closeSession();
}
BENCHMARK(BM_MmsRead600KiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MmsWrite17MiB(benchmark::State &state) {
  e2e_mobex::MobexSystem phone(60000);
  if (!phone.start() || !phone.openSession(0xFFFF)) {
    state.SkipWithError("the PC link did not start");
    return;
  }
  const std::string huge(17u << 20, 'z');
  Bytes body = cat({u32(kLocation), u32(4), u32(kId), u32(0), u32(kRaw),
                    u32(static_cast<uint32_t>(huge.size())), Bytes(huge.begin(), huge.end())});
  pid_t agent = phone.agentPid();
  long first = -1, peak = 0, growth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!resetPeak(agent)) {
      state.SkipWithError("peak memory cannot be reset");
      return;
    }
    long base = statusKb(agent, "VmRSS");
    if (first < 0) first = base;
    state.ResumeTiming();
    MobexReply w = phone.mobex().put("m-obex/mms/msgwrite", {}, body);
    state.PauseTiming();
    long hwm = statusKb(agent, "VmHWM");
    peak = std::max(peak, hwm);
    growth = std::max(growth, hwm - base);
    MobexReply next = phone.mobex().get("m-obex/mms/info");
    state.ResumeTiming();
    if (!w.complete || std::string(w.appParams.begin(), w.appParams.end()) != "ERROR:1" ||
        !next.complete || next.body.empty()) {
      state.SkipWithError("the write was not refused, or the next operation failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
  state.counters["rss_start_KiB"] = static_cast<double>(first);
  state.counters["peak_KiB"] = static_cast<double>(peak);
  state.counters["growth_KiB"] = static_cast<double>(growth);  // peak over the RSS before the write
  state.counters["cap_KiB"] = 16.0 * 1024;
  phone.closeSession();
}
BENCHMARK(BM_MmsWrite17MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
