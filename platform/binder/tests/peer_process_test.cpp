// A service in another process: calls, concurrency, and the process dying.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "binder/BpBinder.h"
#include "binder/IServiceManager.h"
#include "binder/Parcel.h"
#include "binder_root.h"
#include "child_process.h"
#include "echo_service.h"

using namespace android;
using handset_test::BinderRoot;
using handset_test::ChildProcess;
using handset_test::EchoService;

namespace {

// The sockets a process holds open.
size_t socketsOf(pid_t pid) {
  std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR *d = opendir(folder.c_str());
  // The folder can't be opened once the process is gone; that counts as no sockets.
  if (!d) return 0;
  size_t n = 0;
  while (dirent *e = readdir(d)) {
    char target[64];
    // readlink adds no terminator, so the string is built from the returned length. Entries that
    // aren't links, such as "." and "..", give -1 and are skipped.
    ssize_t len = readlink((folder + "/" + e->d_name).c_str(), target, sizeof target - 1);
    if (len > 0 && std::string(target, static_cast<size_t>(len)).rfind("socket:", 0) == 0) ++n;
  }
  closedir(d);
  return n;
}

// Waits for `done` to hold, looking every millisecond; false when `limit`
// passed first.
template <typename Done>
bool waitUntil(Done done, std::chrono::seconds limit = std::chrono::seconds(30)) {
  auto end = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the deadline, so it is looked at once even with a limit of
  // zero.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    usleep(1000);
  }
  return true;
}

class PeerProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    peer_ = std::make_unique<ChildProcess>(ECHO_PEER, std::vector<std::string>{"echo"});
    ASSERT_TRUE(peer_->started());
    // The peer prints "ready" only after addService has succeeded, so the lookup below can't come
    // too early.
    ASSERT_GE(peer_->out().waitForLine("ready"), 0);
    sp<IServiceManager> sm = defaultServiceManager();
    ASSERT_NE(sm.get(), nullptr);
    remote_ = sm->getService(String16("echo"));
    ASSERT_NE(remote_.get(), nullptr);
  }

  int32_t echo(int32_t n) {
    Parcel data, reply;
    data.writeInt32(n);
    data.writeString16(String16("x"));
    // -1 can't be mistaken for an answer, as the tests pass only n >= 0 and expect n + 1.
    if (remote_->transact(EchoService::ECHO, data, &reply) != NO_ERROR) return -1;
    return reply.readInt32();
  }

  // Declared first, so it exists before SetUp starts the peer and is destroyed after peer_ and
  // remote_.
  BinderRoot root_;
  std::unique_ptr<ChildProcess> peer_;
  sp<IBinder> remote_;
};

TEST_F(PeerProcess, ServedByTheOtherProcess) {
  EXPECT_NE(remote_->remoteBinder(), nullptr);
  Parcel data, reply;
  ASSERT_EQ(remote_->transact(EchoService::PID, data, &reply), NO_ERROR);
  EXPECT_EQ(reply.readInt32(), peer_->pid());
  EXPECT_EQ(echo(10), 11);
}

TEST_F(PeerProcess, ManyThreadsAllGetTheirAnswers) {
  constexpr int kThreads = 12, kCalls = 40;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        // Unique to each call, since i stays below 1000: thread 3, call 7 sends 3007 and must get
        // 3008. A reply delivered to the wrong thread therefore shows.
        int32_t n = t * 1000 + i;
        if (echo(n) != n + 1) ++wrong;
      }
    });
  }
  for (auto &th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Each BARRIER call holds its serving thread until ten are inside, so a pool that stopped growing
// at nine would keep them there until kBarrierLimit and report 0. Ten is within the pool's default
// mMax of 15.
TEST_F(PeerProcess, PoolGrowsToServeCallersAtOnce) {
  EXPECT_EQ(handset_test::meetAtBarrier(remote_, 10), 10);
}

// Connections the service accepted before its pool started each get a thread
// of their own once it starts, as do those that come later.
TEST(PeerPoolStart, CallersQueuedBeforeTheStartAreServedAtOnce) {
  BinderRoot root;
  ChildProcess peer(ECHO_PEER, {"echo", "--start-on-signal"});
  ASSERT_TRUE(peer.started());
  ASSERT_GE(peer.out().waitForLine("ready"), 0);
  // Baseline taken before any caller connects; each accepted connection then adds one socket to
  // it.
  const size_t listening = socketsOf(peer.pid());
  sp<IBinder> remote = new BpBinder(root.servicePath("echo"));
  constexpr int kCallers = 10;
  int met = 0;
  std::thread callers([&] { met = handset_test::meetAtBarrier(remote, kCallers); });
  // Every caller accepted and waiting: the pool has not started, nothing is served.
  bool queued = waitUntil([&] { return socketsOf(peer.pid()) >= listening + kCallers; });
  // An expectation that lets the test go on: returning here would destroy a joinable thread, which
  // terminates the process, and the callers still need the signal to be served.
  EXPECT_TRUE(queued) << socketsOf(peer.pid()) - listening << " callers accepted";
  kill(peer.pid(), SIGUSR1);
  // `met` is written by that thread, so it may be read only after the join.
  callers.join();
  EXPECT_EQ(met, kCallers);
}

TEST_F(PeerProcess, DeadServiceGivesDeadObject) {
  peer_->kill();
  Parcel data, reply;
  data.writeInt32(1);
  EXPECT_EQ(remote_->transact(EchoService::ECHO, data, &reply), DEAD_OBJECT);
  EXPECT_EQ(reply.dataSize(), 0u);
  // A killed process leaves its socket file behind, so the lookup has to notice that nobody
  // listens there.
  EXPECT_EQ(defaultServiceManager()->getService(String16("echo")).get(), nullptr);
}

// BinderRoot(false) sets up no service folder, so echo_peer gets a null service manager and
// returns 20.
TEST(PeerWithoutServiceManager, Exits20) {
  BinderRoot root(false);
  ChildProcess peer(ECHO_PEER, {"echo"});
  EXPECT_EQ(peer.wait(), 20);
}

}  // namespace
