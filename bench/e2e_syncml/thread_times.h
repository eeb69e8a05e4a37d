// CPU and run-queue times of a process's threads from the kernel's
// scheduler counters, summed by thread name between two readings: which
// process of the session's chain spent what.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace bench_e2e {

struct Times {
  double cpuMs = 0;   // on a processor
  double waitMs = 0;  // runnable, waiting for one
};

// Per thread of `pid`: its name and counters (threads that end before the
// next reading are not counted).
class ThreadTimes {
 public:
  explicit ThreadTimes(pid_t pid);
  // What each thread name spent since `before` (a thread that was not there
  // counts from its start), added into `into`.
  void addSince(const ThreadTimes &before, std::map<std::string, Times> &into) const;

 private:
  struct Thread {
    std::string name;
    double cpuMs = 0, waitMs = 0;
  };
  std::map<pid_t, Thread> threads_;
};

}  // namespace bench_e2e
