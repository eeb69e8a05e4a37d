// Tests of the timers and their tick thread.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "test_support.h"
#include "tnc_timer.h"

namespace {

// The tick thread is replaced by the test itself: starts are counted and
// ticks run synchronously with tncTimerTick.
int g_starts = 0;
bool g_startFails = false;
int countingStarter(pthread_t *) {
  ++g_starts;
  return g_startFails ? -1 : 0;
}

struct Fired {
  std::vector<uint16_t> ids;
};

int record(void *argument, uint16_t id) {
  static_cast<Fired *>(argument)->ids.push_back(id);
  return 0;
}

class Timers : public ::testing::Test {
 protected:
  void SetUp() override {
    tncTimerMutexInit();
    g_starts = 0;
    g_startFails = false;
    tncTimerSetThreadStarter(countingStarter);
  }
  void TearDown() override {
    for (uint16_t id : started_) tncTimerStop(id);
    while (tncTimerTick()) {
    }
    tncTimerSetThreadStarter(nullptr);
    tncTimerMutexDestroy();
  }
  uint16_t start(uint32_t ticks, TncTimerCallback cb, void *arg) {
    uint16_t id = tncTimerStart(ticks, cb, arg);
    started_.push_back(id);
    return id;
  }
  static void ticks(int n) {
    for (int i = 0; i < n; ++i) tncTimerTick();
  }
  std::vector<uint16_t> started_;
};

}  // namespace

TEST_F(Timers, FiresEveryReloadUntilStopped) {
  Fired fired;
  uint16_t id = start(50, record, &fired);
  ticks(49);
  EXPECT_TRUE(fired.ids.empty());
  ticks(1);
  EXPECT_EQ(fired.ids, std::vector<uint16_t>{id});
  ticks(50);
  EXPECT_EQ(fired.ids.size(), 2u);
  EXPECT_EQ(tncTimerStop(id), 0);
  ticks(100);
  EXPECT_EQ(fired.ids.size(), 2u);
}

TEST_F(Timers, SameTickExpiriesRunInStartOrder) {
  Fired fired;
  uint16_t a = start(3, record, &fired);
  uint16_t b = start(1, record, &fired);
  uint16_t c = start(3, record, &fired);
  ticks(3);
  EXPECT_EQ(fired.ids, (std::vector<uint16_t>{b, b, a, b, c}));
}

TEST_F(Timers, CallbackThatStopsItsTimerRunsOnceAndTheTickEnds) {
  static int calls = 0;
  calls = 0;
  auto stopSelf = [](void *, uint16_t id) {
    ++calls;
    return tncTimerStop(id);
  };
  start(2, stopSelf, nullptr);
  EXPECT_EQ(tncTimerTick(), 1);
  EXPECT_EQ(tncTimerTick(), 0);  // the last timer is gone: the thread would end
  ticks(5);
  EXPECT_EQ(calls, 1);
  // The next start needs a tick thread again.
  int before = g_starts;
  Fired fired;
  start(1, record, &fired);
  EXPECT_EQ(g_starts, before + 1);
}

TEST_F(Timers, TimerStoppedByAnEarlierCallbackOfTheSameTickIsNotCalled) {
  static uint16_t victim = 0;
  Fired fired;
  auto stopOther = [](void *, uint16_t) { return tncTimerStop(victim); };
  start(1, stopOther, nullptr);
  victim = start(1, record, &fired);
  ticks(3);
  EXPECT_TRUE(fired.ids.empty());
}

TEST_F(Timers, StopOfAnUnknownIdentifierChangesNothing) {
  EXPECT_EQ(tncTimerStop(1234), 0);  // empty list
  Fired fired;
  uint16_t a = start(1, record, &fired);
  start(1, record, &fired);
  EXPECT_EQ(tncTimerStop(static_cast<uint16_t>(a + 100)), 2);
  ticks(1);
  EXPECT_EQ(fired.ids.size(), 2u);
}

TEST_F(Timers, OneThreadForTheListAndARetryAfterAFailedStart) {
  Fired fired;
  g_startFails = true;
  start(1, record, &fired);
  EXPECT_EQ(g_starts, 1);
  g_startFails = false;
  start(1, record, &fired);  // the list has timers but no thread: try again
  EXPECT_EQ(g_starts, 2);
  start(1, record, &fired);  // a thread runs now
  EXPECT_EQ(g_starts, 2);
}

TEST_F(Timers, IdentifiersWrapFrom0xFFFETo1) {
  uint16_t first = tncTimerStart(1, record, nullptr);
  tncTimerStop(first);
  uint16_t last = first;
  while (last != 0xFFFE) {
    last = tncTimerStart(1, record, nullptr);
    ASSERT_NE(last, 0);
    tncTimerStop(last);
  }
  uint16_t next = tncTimerStart(1, record, nullptr);
  EXPECT_EQ(next, 1);
  tncTimerStop(next);
}

// A callback already running on the tick thread finishes before a stop from
// another thread returns.
TEST_F(Timers, StopReturnsOnlyAfterARunningCallback) {
  struct Shared {
    std::atomic<int> step{0};
    std::atomic<bool> stopping{false};
    int callbackEnd = 0, stopReturn = 0;
  } shared;
  auto slow = [](void *arg, uint16_t) {
    auto *s = static_cast<Shared *>(arg);
    s->step = 1;  // running
    while (!s->stopping) sched_yield();
    for (int i = 0; i < 2000; ++i) sched_yield();  // give the stop every chance to return early
    s->callbackEnd = ++s->step;
    return 0;
  };
  uint16_t id = start(1, slow, &shared);
  std::thread tick([] { tncTimerTick(); });
  while (shared.step != 1) sched_yield();
  std::thread stopper([&] {
    shared.stopping = true;
    tncTimerStop(id);
    shared.stopReturn = ++shared.step;
  });
  stopper.join();
  tick.join();
  EXPECT_LT(shared.callbackEnd, shared.stopReturn);
}

// The real tick thread fires the timer and ends with the last one.
TEST(TimerThread, FiresAndEndsWithTheLastTimer) {
  TempRoot root;
  tncTimerMutexInit();
  static std::atomic<int> calls{0};
  calls = 0;
  auto stopSelf = [](void *, uint16_t id) {
    ++calls;
    tncTimerStop(id);
    return 0;
  };
  ASSERT_NE(tncTimerStart(1, stopSelf, nullptr), 0);
  // Its last act is the "End" line; after it the thread touches nothing.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (root.log().find("tncTimerThread End") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_NE(root.log().find("tncTimerThread Start\n"), std::string::npos);
  EXPECT_NE(root.log().find("tncTimerThread End\n"), std::string::npos);
  EXPECT_EQ(calls, 1);
  tncTimerMutexDestroy();
}
