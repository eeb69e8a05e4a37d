// File watch over inotify.
#include "file_watch.h"

#include <errno.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace handset_test {

// Non-blocking, so that the read loop in drain() ends when the queue is empty instead of hanging.
// Any setup failure leaves fd_ at -1, which ok() and wait() report.
FileWatch::FileWatch(const std::string &path) : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
  if (fd_ >= 0 &&
      inotify_add_watch(fd_, path.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE) < 0) {
    close(fd_);
    fd_ = -1;
  }
}

FileWatch::~FileWatch() {
  if (fd_ >= 0) close(fd_);
}

bool FileWatch::wait(int ms) {
  if (fd_ < 0) return false;
  pollfd p = {fd_, POLLIN, 0};
  int n;
  while ((n = poll(&p, 1, ms)) < 0 && errno == EINTR) {
  }
  if (n <= 0) return false;
  drain();
  return true;
}

void FileWatch::drain() {
  // Aligned for inotify_event; the contents are discarded.
  alignas(inotify_event) char events[4096];
  while (fd_ >= 0 && read(fd_, events, sizeof events) > 0) {
  }
}

}  // namespace handset_test
