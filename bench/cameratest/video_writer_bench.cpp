// How long the camera library's video callback waits for the console's
// video writer at 800x480 and 30 frames a second: the writer dumps each of
// the first eleven frames to a file while holding the queue's mutex, so the
// callback that queues the next frame can wait for a whole file write.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "camtest.h"

namespace {

std::atomic<int> returned{0};

void take_back(CamFrame *) {
  ++returned;
}

void BM_VideoCallbackWait(benchmark::State &state) {
  char tmpl[] = "/tmp/camtest_bench_XXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::string root = tmpl;
  mkdir((root + "/data").c_str(), 0755);
  setenv("HANDSET_ROOT", root.c_str(), 1);
  LINK_camframe_free_video = take_back;
  constexpr int kWidth = 800, kHeight = 480, kFrames = 12;
  std::vector<std::vector<uint8_t>> buffers(4,
                                            std::vector<uint8_t>(kWidth * kHeight * 3 / 2, 0x80));
  std::vector<CamFrame> frames(4);
  for (int i = 0; i < 4; ++i) {
    frames[i].buffer = buffers[i].data();
    frames[i].cbcr_off = kWidth * kHeight;
  }
  double worst_ms = 0;
  const auto interval = std::chrono::microseconds(1000000 / 30);
  for (auto _ : state) {
    camtest_video_reset();
    returned = 0;
    camtest_video_writer_start();
    auto next = std::chrono::steady_clock::now();
    for (int n = 0; n < kFrames; ++n) {
      std::this_thread::sleep_until(next);
      next += interval;
      auto t0 = std::chrono::steady_clock::now();
      test_app_kxcamera_videoframe_callback(&frames[n % 4]);
      std::chrono::duration<double, std::milli> waited = std::chrono::steady_clock::now() - t0;
      worst_ms = std::max(worst_ms, waited.count());
    }
    while (returned < kFrames) std::this_thread::yield();
    camtest_video_writer_stop();
  }
  state.counters["max_wait_ms"] = worst_ms;
  state.counters["frame_interval_ms"] = 1000.0 / 30;
  std::string rm = "rm -rf '" + root + "'";
  if (system(rm.c_str()) != 0) state.SkipWithError("cleanup failed");
}
BENCHMARK(BM_VideoCallbackWait)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
