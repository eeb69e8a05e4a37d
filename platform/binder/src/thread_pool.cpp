// The binder stand-in's thread pool: one acceptor per published service and
// the threads that serve its connections.
#include "thread_pool.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <system_error>
#include <thread>

#include "binder/Parcel.h"
#include "handset/settings.h"
#include "transport.h"

namespace handset_binder {

namespace {

// A client that connects and then stalls must not hold a pool thread for
// ever.
constexpr int kRequestTimeoutSeconds = 10;

}  // namespace

ThreadPool &ThreadPool::instance() {
  // Never destroyed: pool threads may still be waiting at exit.
  static ThreadPool *pool = new ThreadPool;
  return *pool;
}

android::status_t ThreadPool::publish(const std::string &path,
                                      const android::sp<android::IBinder> &binder) {
  if (!binder) return android::BAD_VALUE;
  int fd = listen_socket(path);
  if (fd < 0) return android::BAD_VALUE;
  {
    std::lock_guard<std::mutex> l(mLock);
    auto it = mPublished.find(path);
    // Ends its acceptor; the descriptor is still open, as an acceptor
    // closes its own only under the lock and after leaving the table.
    if (it != mPublished.end() && it->second.fd >= 0) shutdown(it->second.fd, SHUT_RDWR);
    mPublished[path] = Published{fd, binder};
  }
  try {
    std::thread(&ThreadPool::acceptLoop, this, path, fd, binder).detach();
  } catch (const std::system_error &) {
    std::lock_guard<std::mutex> l(mLock);
    auto it = mPublished.find(path);
    if (it != mPublished.end() && it->second.fd == fd) mPublished.erase(it);
    close(fd);
    return android::NO_MEMORY;
  }
  return android::NO_ERROR;
}

android::sp<android::IBinder> ThreadPool::local(const std::string &path) {
  std::lock_guard<std::mutex> l(mLock);
  auto it = mPublished.find(path);
  return it == mPublished.end() ? nullptr : it->second.binder;
}

void ThreadPool::acceptLoop(std::string path, int listenFd, android::sp<android::IBinder> target) {
  for (;;) {
    int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        handset_sleep_ms(10);  // out of descriptors: let the pool close some
        continue;
      }
      break;  // shut down by a later publish at the same path
    }
    std::lock_guard<std::mutex> l(mLock);
    mQueue.push_back(Work{fd, target});
    growLocked();
    mWork.notify_one();
  }
  // The table must not keep a number the system may hand out again.
  std::lock_guard<std::mutex> l(mLock);
  auto it = mPublished.find(path);
  if (it != mPublished.end() && it->second.fd == listenFd) it->second.fd = -1;
  close(listenFd);
}

void ThreadPool::start() {
  std::lock_guard<std::mutex> l(mLock);
  if (mStarted) return;
  mStarted = true;
  // Connections accepted before the start wait in the queue: each needs a
  // thread of its own, not just the first.
  spawnLocked();
  growLocked();
}

void ThreadPool::setMaxThreads(size_t n) {
  std::lock_guard<std::mutex> l(mLock);
  mMax = n;
}

void ThreadPool::join() {
  std::unique_lock<std::mutex> l(mLock);
  ++mThreads;
  ++mIdle;
  serveLoop(l);
}

// A thread counts as idle from its creation: it takes work as soon as it
// runs, so the work it will take needs no second thread.
bool ThreadPool::spawnLocked() {
  ++mThreads;
  ++mIdle;
  try {
    std::thread([this] {
      std::unique_lock<std::mutex> l(mLock);
      serveLoop(l);
    }).detach();
  } catch (const std::system_error &) {
    --mThreads;
    --mIdle;
    return false;
  }
  return true;
}

// Every queued connection has an idle thread to take it, up to the maximum.
// Checked whenever the balance may have moved: a new connection, the start,
// and a thread taking work (which makes up for a thread that could not be
// created before).
void ThreadPool::growLocked() {
  if (!mStarted) return;
  while (mQueue.size() > mIdle && mThreads < mMax) {
    if (!spawnLocked()) return;
  }
}

void ThreadPool::serveLoop(std::unique_lock<std::mutex> &lock) {
  for (;;) {
    mWork.wait(lock, [this] { return !mQueue.empty(); });
    Work w = std::move(mQueue.front());
    mQueue.pop_front();
    --mIdle;
    growLocked();
    lock.unlock();
    serve(w);
    w.target.clear();
    lock.lock();
    ++mIdle;
  }
}

void ThreadPool::serve(const Work &w) {
  timeval tv{kRequestTimeoutSeconds, 0};
  setsockopt(w.fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  uint32_t code = 0, flags = 0;
  android::Parcel data;
  if (recv_request(w.fd, &code, &flags, &data)) {
    android::Parcel reply;
    android::status_t status = w.target->transact(code, data, &reply, flags);
    send_reply(w.fd, status, reply);
  }
  close(w.fd);
}

}  // namespace handset_binder
