#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "tnc_message.h"
#include "tnc_task.h"

namespace {

constexpr uint16_t kUnhandled = 0x2004;  // dispatched to no handler: the loop's own cost

// Post on one thread, dispatch on the task thread: the time until the task
// loop has dispatched the message.
void BM_QueuePostToDispatch(benchmark::State &state) {
  tncMessageQueueInit();
  std::atomic<long> dispatched{0};
  std::thread task([&] {
    for (;;) {
      int r = tncTaskDispatch();
      if (r == -1) break;
      dispatched.fetch_add(1, std::memory_order_release);
    }
  });
  long expected = 0;
  for (auto _ : state) {
    tncMessageSend(kUnhandled, 0, 0);
    ++expected;
    while (dispatched.load(std::memory_order_acquire) < expected) {
    }
  }
  tncMessageSend(SMLDS_MSG_TASK_END, 0, 0);
  task.join();
  tncMessageQueueDestroy();
}
BENCHMARK(BM_QueuePostToDispatch)->UseRealTime();

// 10,000 messages posted at once, then dispatched; the queue appends at its
// tail by walking the list, so a deep queue costs more per post.
void BM_QueueBurst10000(benchmark::State &state) {
  constexpr int kBurst = 10000;
  tncMessageQueueInit();
  for (auto _ : state) {
    for (int i = 0; i < kBurst; ++i) tncMessageSend(kUnhandled, static_cast<uint32_t>(i), 0);
    for (int i = 0; i < kBurst; ++i) tncTaskDispatch();
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
  tncMessageQueueDestroy();
}
BENCHMARK(BM_QueueBurst10000)->Unit(benchmark::kMillisecond);

}  // namespace
