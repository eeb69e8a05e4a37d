// One iteration is one GET operation of a 1 MiB reply as the PC suite runs
// it: the agent's chunks over the local socket, the router's copy to the USB
// port, the PC reading every packet off the pty and asking for the next.
// The agent is the build with test services, the shipping services having
// no large reply. The argument is HANDSET_TIME_SCALE: 1 keeps the agent's
// pause after each send that paces the router's USB writes, 1000 shows the
// cost without it.
#include <benchmark/benchmark.h>

#include "obex_session.h"
#include "pclink_system.h"

using namespace obex_client;

namespace {

constexpr uint32_t kReply = 1u << 20;

void BM_PcLinkGet1MiB(benchmark::State &state) {
  pclink::PcLinkSystem system(OBEX_AGENT_PATH, 30000, static_cast<int>(state.range(0)));
  if (!system.start() || system.mobexStart() != "\r\nOK\r\n") {
    state.SkipWithError("no session");
    return;
  }
  Session pc(system.obex());
  if (pc.connect(0xFFFF).code != kSuccess) {
    state.SkipWithError("CONNECT refused");
    return;
  }
  std::vector<Header> request = {textHeader(kType, "m-obex/test/bytes"),
                                 bytesHeader(kAppParams, be32(kReply))};
  size_t packets = 0;
  for (auto _ : state) {
    Exchange x = pc.get(request);
    if (!x.complete || x.body.size() != kReply) {
      state.SkipWithError("reply incomplete");
      return;
    }
    packets = x.responses.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kReply);
  state.counters["packets"] = static_cast<double>(packets);
  pc.disconnect();
}

BENCHMARK(BM_PcLinkGet1MiB)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
