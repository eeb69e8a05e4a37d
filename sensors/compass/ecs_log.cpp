// The daemon's own log "/var/log/vantord.log": one time-stamped line a call.
#include <errno.h>
#include <fcntl.h>
#include <handset/settings.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "ecs_daemon.h"

// Builds one line in a 256-byte buffer, a local time stamp followed by the caller's text, cut at
// 255 characters, and appends it with one write whose failure is ignored. No newline is added, so
// the format must carry its own. errno is unchanged on return.
extern "C" void ecs_log(const char *format, ...) {
  int saved = errno;
  char line[256];
  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  int n = snprintf(line, sizeof line, "%02d/%02d %02d:%02d:%02d ", tm.tm_mon + 1, tm.tm_mday,
                   tm.tm_hour, tm.tm_min, tm.tm_sec);
  va_list ap;
  va_start(ap, format);
  if (n > 0 && static_cast<size_t>(n) < sizeof line)
    vsnprintf(line + n, sizeof line - n, format, ap);
  va_end(ap);
  std::string path = handset::path("/var/log/vantord.log");
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0664);
  if (fd >= 0) {
    (void)!write(fd, line, strlen(line));
    close(fd);
  }
  errno = saved;
}
