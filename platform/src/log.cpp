// The Android log of this build: entries become lines "<priority>/<tag>: <text>"
// on standard error or appended to the file HANDSET_LOG names. The setting is
// read once and again only when the environment has changed; a log that
// discards (/dev/null) formats nothing; lines logged while a hold is open go
// out together in one write when the last hold ends, before a fork, at exit
// and before the signal-safe writer's own line.
#include "android/log.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <string>

extern char **environ;

namespace {

constexpr size_t kLogBufSize = 1024;  // longest entry, as the platform truncates
constexpr size_t kLineCap = kLogBufSize + 64;
constexpr size_t kHeldCap = 16384;  // lines kept while a hold is open
constexpr char kSetting[] = "HANDSET_LOG=";
constexpr size_t kSettingLen = sizeof kSetting - 1;

pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
std::string g_path;             // HANDSET_LOG the fd below was opened for
std::atomic<int> g_fd{2};       // read by the signal-safe writer
bool g_discards = false;        // g_fd is the null device
bool g_known = false;           // the snapshot below is valid
char **g_environ = nullptr;     // environment the setting was read from
size_t g_index = 0;             // where the setting stood, or the entry count
const char *g_entry = nullptr;  // environ[g_index] when the setting was read
char g_held[kHeldCap];
size_t g_heldUsed = 0;
int g_holds = 0;

char priority_letter(int prio) {
  switch (prio) {
    case ANDROID_LOG_VERBOSE:
      return 'V';
    case ANDROID_LOG_DEBUG:
      return 'D';
    case ANDROID_LOG_INFO:
      return 'I';
    case ANDROID_LOG_WARN:
      return 'W';
    case ANDROID_LOG_ERROR:
      return 'E';
    case ANDROID_LOG_FATAL:
      return 'F';
    case ANDROID_LOG_SILENT:
      return 'S';
    default:
      return 'I';
  }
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

// Under g_lock (or in a signal handler that took it).
void flush_held() {
  if (g_heldUsed == 0) return;
  write_all(g_fd.load(), g_held, g_heldUsed);
  g_heldUsed = 0;
}

// True while the environment is the one the setting was read from: the same
// array, the setting's entry still in its place (setenv and unsetenv replace
// or move entries), or, with no setting, no entry added at the end.
bool environment_unchanged() {
  char **env = environ;
  if (!g_known || env != g_environ) return false;
  if (g_entry != nullptr) return env[g_index] == g_entry;
  if (env == nullptr) return true;
  return env[g_index] == nullptr && (g_index == 0 || env[g_index - 1] != nullptr);
}

const char *read_setting() {
  char **env = environ;
  g_environ = env;
  g_entry = nullptr;
  g_index = 0;
  g_known = true;
  if (env == nullptr) return nullptr;
  for (size_t i = 0; env[i] != nullptr; ++i) {
    if (strncmp(env[i], kSetting, kSettingLen) == 0) {
      g_index = i;
      g_entry = env[i];
      return env[i] + kSettingLen;
    }
    g_index = i + 1;
  }
  return nullptr;
}

bool is_null_device(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3);
}

// Follows HANDSET_LOG as it is now; called under g_lock.
int current_fd() {
  if (environment_unchanged()) return g_fd.load();
  const char *p = read_setting();
  std::string want = (p && *p) ? p : "";
  if (want == g_path) return g_fd.load();
  flush_held();  // held lines belong to the log they were written for
  int fd = 2;
  if (!want.empty()) {
    fd = open(want.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) fd = 2;
  }
  int old = g_fd.exchange(fd);
  if (old != 2) close(old);
  g_discards = fd != 2 && is_null_device(fd);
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

// Under g_lock, after current_fd().
void emit(const char *line, size_t n) {
  if (g_holds == 0) {
    flush_held();
    write_all(g_fd.load(), line, n);
    return;
  }
  if (g_heldUsed + n > kHeldCap) flush_held();
  memcpy(g_held + g_heldUsed, line, n);
  g_heldUsed += n;
}

// One entry: `text` as it stands, or formatted from `fmt` when given.
int log_entry(int prio, const char *tag, const char *text, const char *fmt, va_list *ap) {
  pthread_mutex_lock(&g_lock);
  current_fd();
  if (g_discards) {
    pthread_mutex_unlock(&g_lock);
    return 0;
  }
  char formatted[kLogBufSize];
  if (fmt) {
    vsnprintf(formatted, sizeof formatted, fmt, *ap);
    text = formatted;
  }
  char line[kLineCap];
  size_t n = compose(line, sizeof line, prio, tag, text);
  emit(line, n);
  pthread_mutex_unlock(&g_lock);
  return static_cast<int>(n);
}

void before_fork() {
  pthread_mutex_lock(&g_lock);
  flush_held();
}
void after_fork_parent() {
  pthread_mutex_unlock(&g_lock);
}
void after_fork_child() {
  g_holds = 0;
  pthread_mutex_unlock(&g_lock);
}

struct Lifetime {
  Lifetime() { pthread_atfork(before_fork, after_fork_parent, after_fork_child); }
  ~Lifetime() { handset_log_flush(); }
} g_lifetime;

}  // namespace

extern "C" int __android_log_write(int prio, const char *tag, const char *text) {
  return log_entry(prio, tag, text, nullptr, nullptr);
}

extern "C" int __android_log_vprint(int prio, const char *tag, const char *fmt, va_list ap) {
  if (!fmt) return log_entry(prio, tag, "", nullptr, nullptr);
  va_list copy;
  va_copy(copy, ap);
  int r = log_entry(prio, tag, nullptr, fmt, &copy);
  va_end(copy);
  return r;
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
  // Held lines first, unless the interrupted code is in the middle of one.
  if (pthread_mutex_trylock(&g_lock) == 0) {
    flush_held();
    pthread_mutex_unlock(&g_lock);
  }
  write_all(g_fd.load(), line, n);
  return static_cast<int>(n);
}

extern "C" void handset_log_open(void) {
  pthread_mutex_lock(&g_lock);
  current_fd();
  pthread_mutex_unlock(&g_lock);
}

extern "C" int handset_log_writes(int prio) {
  (void)prio;  // every priority is written to a log that keeps lines
  pthread_mutex_lock(&g_lock);
  current_fd();
  bool writes = !g_discards;
  pthread_mutex_unlock(&g_lock);
  return writes ? 1 : 0;
}

extern "C" void handset_log_hold(void) {
  pthread_mutex_lock(&g_lock);
  ++g_holds;
  pthread_mutex_unlock(&g_lock);
}

extern "C" void handset_log_release(void) {
  pthread_mutex_lock(&g_lock);
  if (g_holds > 0 && --g_holds == 0) flush_held();
  pthread_mutex_unlock(&g_lock);
}

extern "C" void handset_log_flush(void) {
  pthread_mutex_lock(&g_lock);
  flush_held();
  pthread_mutex_unlock(&g_lock);
}
