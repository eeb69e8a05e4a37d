// Reads /proc/<pid>/task/<tid>/schedstat (nanoseconds on a processor and
// waiting to run) and comm for each thread.
#include "thread_times.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>

namespace bench_e2e {

// The kernel lists one numeric directory for each live thread under the task folder. If that
// folder cannot be opened, the map stays empty and addSince then adds nothing from this reading.
ThreadTimes::ThreadTimes(pid_t pid) {
  std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR *d = opendir(dir.c_str());
  if (!d) return;
  while (dirent *e = readdir(d)) {
    char *end = nullptr;
    long tid = strtol(e->d_name, &end, 10);
    // Drops "." and "..": strtol stops before their end, so *end is not zero.
    if (!end || *end || tid <= 0) continue;
    std::string base = dir + "/" + e->d_name;
    unsigned long long cpu = 0, wait = 0;
    std::ifstream stat(base + "/schedstat");
    // A thread can end between the listing and this read; it is then left out.
    if (!(stat >> cpu >> wait)) continue;
    Thread t;
    std::ifstream comm(base + "/comm");
    std::getline(comm, t.name);
    t.cpuMs = static_cast<double>(cpu) / 1e6;
    t.waitMs = static_cast<double>(wait) / 1e6;
    threads_[static_cast<pid_t>(tid)] = t;
  }
  closedir(d);
}

void ThreadTimes::addSince(const ThreadTimes &before, std::map<std::string, Times> &into) const {
  for (const auto &[tid, t] : threads_) {
    Times &sum = into[t.name];
    // Matched by thread id, not name: 12 ms now and 5 ms before adds 7 ms.
    auto was = before.threads_.find(tid);
    sum.cpuMs += t.cpuMs - (was == before.threads_.end() ? 0 : was->second.cpuMs);
    sum.waitMs += t.waitMs - (was == before.threads_.end() ? 0 : was->second.waitMs);
  }
}

}  // namespace bench_e2e
