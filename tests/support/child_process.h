// A program run as a child process by a test: extra environment, standard
// output and error collected line by line, waited for or killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace handset_test {

// Collects the lines written to a pipe, on a thread of its own.
class LineCollector {
 public:
  explicit LineCollector(int fd);
  ~LineCollector();
  LineCollector(const LineCollector &) = delete;
  LineCollector &operator=(const LineCollector &) = delete;

  std::vector<std::string> lines() const;
  size_t count() const;
  // Waits until some line at index >= `from` satisfies `match`, or the pipe
  // closes, or `limit` passes; the index of that line, or -1.
  long waitFor(const std::function<bool(const std::string &)> &match, size_t from = 0,
               std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  long waitForLine(const std::string &line, size_t from = 0) const {
    return waitFor([&](const std::string &l) { return l == line; }, from);
  }
  // Waits until the pipe closes; false when `limit` passed first.
  bool waitClosed(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

 private:
  void run();

  int mFd;
  mutable std::mutex mLock;
  mutable std::condition_variable mChanged;
  std::vector<std::string> mLines;
  bool mClosed = false;
  std::thread mThread;
};

class ChildProcess {
 public:
  // What becomes of the child's standard output: collected line by line, or
  // written to /dev/null as a daemon's is on the phone (out() then holds no
  // line and is closed).
  enum class Stdout { Collect, Discard };
  // Starts `program` with `args` and the test's environment plus `env`.
  ChildProcess(const std::string &program, const std::vector<std::string> &args,
               const std::map<std::string, std::string> &env = {},
               Stdout stdoutTo = Stdout::Collect);
  ~ChildProcess();  // kills a child still running
  ChildProcess(const ChildProcess &) = delete;
  ChildProcess &operator=(const ChildProcess &) = delete;

  pid_t pid() const { return mPid; }
  bool started() const { return mPid > 0; }
  LineCollector &out() { return *mOut; }
  LineCollector &err() { return *mErr; }

  // The exit status, 128 + signal for a killed child, or -1 when it has not
  // ended within `limit` (it is then killed).
  int wait(std::chrono::milliseconds limit = std::chrono::seconds(10));
  void kill();

 private:
  pid_t mPid = -1;
  int mStatus = -1;
  std::unique_ptr<LineCollector> mOut;
  std::unique_ptr<LineCollector> mErr;
};

}  // namespace handset_test
