// One iteration is one GET operation of a 1 MiB (or 10 MiB) reply as the PC suite runs
// it: the agent's chunks over the local socket, the router's copy to the USB
// port, the PC reading every packet off the pty and asking for the next.
// The agent is the build with test services, the shipping services having
// no large reply. The argument is HANDSET_TIME_SCALE: 1 keeps the agent's
// pause after each send that paces the router's USB writes, 1000 shows the
// cost without it.
#include <benchmark/benchmark.h>

#include "get_loop.h"
#include "pclink_system.h"

namespace {

constexpr uint32_t kReply = 1u << 20;

void BM_PcLinkGet1MiB(benchmark::State &state) {
  pclink::PcLinkSystem system(OBEX_AGENT_PATH, 30000, static_cast<int>(state.range(0)));
  if (!system.start() || system.mobexStart() != "\r\nOK\r\n") {
    state.SkipWithError("no session");
    return;
  }
  runGetLoop(state, system.obex(), kReply);
}

BENCHMARK(BM_PcLinkGet1MiB)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10 MiB at the time scale of the m-obex system tests (100): the plain GET
// that the file service's download is measured beside (mobex_files_bench).
void BM_PcLinkGet10MiB(benchmark::State &state) {
  pclink::PcLinkSystem system(OBEX_AGENT_PATH, 60000, static_cast<int>(state.range(0)));
  if (!system.start() || system.mobexStart() != "\r\nOK\r\n") {
    state.SkipWithError("no session");
    return;
  }
  runGetLoop(state, system.obex(), 10u << 20);
}

BENCHMARK(BM_PcLinkGet10MiB)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// 600 KiB at the same time scale: the plain GET that the MMS read is
// measured beside (mobex_contacts_bench's BM_MmsRead600KiB).
void BM_PcLinkGet600KiB(benchmark::State &state) {
  pclink::PcLinkSystem system(OBEX_AGENT_PATH, 30000, static_cast<int>(state.range(0)));
  if (!system.start() || system.mobexStart() != "\r\nOK\r\n") {
    state.SkipWithError("no session");
    return;
  }
  runGetLoop(state, system.obex(), 600u * 1024);
}

BENCHMARK(BM_PcLinkGet600KiB)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
