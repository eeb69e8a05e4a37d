#include "android/log.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace {

constexpr size_t kLogBufSize = 1024;  // longest entry, as the platform truncates

pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
std::string g_path;               // HANDSET_LOG the fd below was opened for
std::atomic<int> g_fd{2};         // read by the signal-safe writer

char priority_letter(int prio) {
  switch (prio) {
    case ANDROID_LOG_VERBOSE: return 'V';
    case ANDROID_LOG_DEBUG: return 'D';
    case ANDROID_LOG_INFO: return 'I';
    case ANDROID_LOG_WARN: return 'W';
    case ANDROID_LOG_ERROR: return 'E';
    case ANDROID_LOG_FATAL: return 'F';
    case ANDROID_LOG_SILENT: return 'S';
    default: return 'I';
  }
}

// Follows HANDSET_LOG as it is now; called under g_lock.
int current_fd() {
  const char *p = getenv("HANDSET_LOG");
  std::string want = (p && *p) ? p : "";
  if (want == g_path) return g_fd.load();
  int fd = 2;
  if (!want.empty()) {
    fd = open(want.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) fd = 2;
  }
  int old = g_fd.exchange(fd);
  if (old != 2) close(old);
  g_path = want;
  return fd;
}

size_t compose(char *line, size_t cap, int prio, const char *tag, const char *text) {
  size_t n = 0;
  auto put = [&](const char *s, size_t len) {
    if (n + len > cap) len = cap - n;
    memcpy(line + n, s, len);
    n += len;
  };
  char head[2] = {priority_letter(prio), '/'};
  put(head, 2);
  if (!tag) tag = "";
  put(tag, strlen(tag));
  put(": ", 2);
  if (!text) text = "";
  size_t tl = strlen(text);
  if (tl > 0 && text[tl - 1] == '\n') --tl;  // one entry is one line
  put(text, tl);
  if (n == cap) --n;
  line[n++] = '\n';
  return n;
}

void write_all(int fd, const char *p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

}  // namespace

extern "C" int __android_log_write(int prio, const char *tag, const char *text) {
  char line[kLogBufSize + 64];
  size_t n = compose(line, sizeof line, prio, tag, text);
  pthread_mutex_lock(&g_lock);
  write_all(current_fd(), line, n);
  pthread_mutex_unlock(&g_lock);
  return static_cast<int>(n);
}

extern "C" int __android_log_vprint(int prio, const char *tag, const char *fmt, va_list ap) {
  if (!fmt) return __android_log_write(prio, tag, "");
  char text[kLogBufSize];
  vsnprintf(text, sizeof text, fmt, ap);
  return __android_log_write(prio, tag, text);
}

extern "C" int __android_log_print(int prio, const char *tag, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int r = __android_log_vprint(prio, tag, fmt, ap);
  va_end(ap);
  return r;
}

extern "C" int handset_log_write_signal_safe(int prio, const char *tag, const char *text) {
  char line[256];
  size_t n = compose(line, sizeof line, prio, tag, text);
  write_all(g_fd.load(), line, n);
  return static_cast<int>(n);
}

extern "C" void handset_log_open(void) {
  pthread_mutex_lock(&g_lock);
  current_fd();
  pthread_mutex_unlock(&g_lock);
}
