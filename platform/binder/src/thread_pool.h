// The objects this process publishes and the threads that serve them. One
// acceptor thread per published object queues each incoming connection;
// pool threads take connections from the queue and run their transaction.
#pragma once

#include <stddef.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "binder/IBinder.h"

namespace handset_binder {

class ThreadPool {
 public:
  static ThreadPool &instance();

  // Listens at `path` for `binder`; an object published earlier at the same
  // path stops being served.
  android::status_t publish(const std::string &path, const android::sp<android::IBinder> &binder);
  // The local object published at `path`, if any.
  android::sp<android::IBinder> local(const std::string &path);

  void start();
  void setMaxThreads(size_t n);
  void join();

 private:
  struct Work {
    int fd;
    android::sp<android::IBinder> target;
  };
  struct Published {
    int fd;
    android::sp<android::IBinder> binder;
  };

  ThreadPool() = default;
  void acceptLoop(std::string path, int listenFd, android::sp<android::IBinder> target);
  void serveLoop(std::unique_lock<std::mutex> &lock);
  bool spawnLocked();
  void growLocked();
  static void serve(const Work &w);

  std::mutex mLock;
  std::condition_variable mWork;
  std::deque<Work> mQueue;
  std::map<std::string, Published> mPublished;
  size_t mThreads = 0;
  size_t mIdle = 0;
  size_t mMax = 15;
  bool mStarted = false;
};

}  // namespace handset_binder
