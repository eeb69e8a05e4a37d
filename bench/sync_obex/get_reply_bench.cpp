// One iteration is one GET operation of a 1 MiB reply, every chunk through
// the agent's data service and the local socket. The argument is
// HANDSET_TIME_SCALE: 1 keeps the 3 ms pause after every 4024-byte send that
// paces the router's USB writes; 1000 shows the cost without it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>

#include "agent_process.h"
#include "fake_router.h"
#include "get_loop.h"

namespace {

constexpr uint32_t kReply = 1u << 20;

void BM_GetReply1MiB(benchmark::State &state) {
  AgentProcess agent(OBEX_AGENT_PATH, {{"SYNC_ROUTER_USER", std::to_string(getuid())},
                                       {"TIME_SCALE", std::to_string(state.range(0))}});
  if (!agent.waitFor("task Start")) {
    state.SkipWithError("agent did not start");
    return;
  }
  fake_router::FakeRouter router(agent.root(), 20000);
  if (!router.start(agent.pid())) {
    state.SkipWithError("agent did not connect");
    return;
  }
  runGetLoop(state, router, kReply);
}

BENCHMARK(BM_GetReply1MiB)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
