// The PC's side of the GET benchmarks, over whatever carries the packets:
// CONNECT, then one GET of `reply` pattern bytes from the test services per
// iteration, then DISCONNECT.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "obex_session.h"

inline void runGetLoop(benchmark::State &state, obex_client::Link &link, uint32_t reply) {
  using namespace obex_client;
  Session pc(link);
  if (pc.connect(0xFFFF).code != kSuccess) {
    state.SkipWithError("CONNECT refused");
    return;
  }
  std::vector<Header> request = {textHeader(kType, "m-obex/test/bytes"),
                                 bytesHeader(kAppParams, be32(reply))};
  size_t packets = 0;
  for (auto _ : state) {
    Exchange x = pc.get(request);
    if (!x.complete || x.body.size() != reply) {
      state.SkipWithError("reply incomplete");
      return;
    }
    packets = x.responses.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * reply);
  state.counters["packets"] = static_cast<double>(packets);
  pc.disconnect();
}
