// The real kvdmobex as the router sees it: a process that starts, prepares
// its store and answers the router's signals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "spawn_tied.h"

namespace {

// Runs the real program as a child process under its own temporary root and judges it from
// outside: by its log, its store files and its exit status. The constructor makes the root and
// starts the child; the destructor kills a child that wait() has not collected and removes the
// root. The child runs alongside the test, so tests wait for a log line before they send a signal
// or check its effect. After wait() the process is gone, so signal() and running() belong before
// it.
class Agent {
 public:
  Agent() {
    // mkdtemp writes the final name into this array, so it cannot be a string literal.
    char pattern[] = "/tmp/kvdmobex_XXXXXX";
    root_ = mkdtemp(pattern);
    std::filesystem::create_directories(root_ + "/data");
    const handset_test::Environment envp({{"HANDSET_ROOT", root_}, {"HANDSET_LOG", log_path()}});
    char name[] = "kvdmobex";
    char *argv[] = {name, nullptr};
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_ = handset_test::spawn_tied(KVDMOBEX_PATH, argv, envp.envp(), null, -1);
    if (null >= 0) close(null);
  }
  ~Agent() {
    // Once wait() has collected the child, its process number may belong to another process, which
    // must not be killed.
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove_all(root_);
  }
  std::string log_path() const { return root_ + "/log"; }
  std::string log() const {
    std::ifstream in(log_path());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  size_t count(const std::string &line) const {
    std::string text = log();
    size_t n = 0;
    // Counts in the whole log, and a part of a line matches too, as with "param1:10".
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  }
  // Waits until `line` stands in the log `times` times (10 s at most).
  bool waitFor(const std::string &line, size_t times = 1) const {
    // The steady clock keeps the limit at 10 s even if the system time is changed meanwhile.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (count(line) >= times) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  void signal(int s) const { kill(pid_, s); }
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    ended_ = true;
    return status;
  }
  // With WNOHANG, waitpid returns 0 while the child has not ended, and does not block.
  bool running() const { return waitpid(pid_, nullptr, WNOHANG) == 0; }
  const std::string &root() const { return root_; }

 private:
  std::string root_;
  pid_t pid_ = -1;
  bool ended_ = false;
};

}  // namespace

TEST(Kvdmobex, StartsWithItsStoreAndTakesTheRoutersSignals) {
  Agent agent;
  ASSERT_TRUE(agent.waitFor("I/KVD_MOBEX: task Start\n")) << agent.log();
  for (int id = 1; id <= 9; ++id) {
    std::string file = agent.root() + "/data/Syncml/SyncML" + std::to_string(id) + ".dat";
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
  }

  // The second round shows that the handler stays in place after its first signal. Waiting for the
  // effect of one signal before sending the next matters, because equal pending signals merge into
  // one.
  for (size_t start = 1; start <= 2; ++start) {
    agent.signal(SIGUSR1);
    ASSERT_TRUE(
        agent.waitFor("I/KVD_MOBEX: tncObexAdapterEventHandler param1:10 param2:0\n", start))
        << agent.log();
    EXPECT_EQ(agent.count("I/KVD_MOBEX: ok......SIGUSR1\n"), start);
  }
  agent.signal(SIGUSR2);
  ASSERT_TRUE(agent.waitFor("I/KVD_MOBEX: ok......SIGUSR2\n")) << agent.log();
  EXPECT_TRUE(agent.running());
  EXPECT_EQ(agent.count("param1:10"), 2u);  // SIGUSR2 starts nothing

  agent.signal(SIGTERM);
  int status = agent.wait();
  // The agent leaves SIGTERM fatal: the status reports an end by signal, not an ordinary exit.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

TEST(Kvdmobex, FatalSignalsEndWithStatusOneAndOneLogLine) {
  for (int s : {SIGSEGV, SIGFPE, SIGABRT}) {
    SCOPED_TRACE(s);
    // Each of these signals ends the process, so each round needs a fresh agent.
    Agent agent;
    ASSERT_TRUE(agent.waitFor("task Start")) << agent.log();
    agent.signal(s);
    int status = agent.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::string line = "I/KVD_MOBEX: signal(" + std::to_string(s) + ")\n";
    EXPECT_EQ(agent.count(line), 1u) << agent.log();
    // The wider text also counts lines for other signals, so a second fatal signal raised while
    // the first is handled would show up here.
    EXPECT_EQ(agent.count("signal("), 1u);
  }
}
