// The agent's log: Android log lines of the tag "KVD_MOBEX", and hex dumps.
#include "tnc_log.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "android/log.h"
#include "tnc_log_format.h"

namespace {

constexpr const char *kTag = "KVD_MOBEX";
constexpr uint32_t kDumpMax = 256;
constexpr uint32_t kDumpLine = 16;
constexpr size_t kEntryMax = 1024;  // an Android log entry's text buffer

constexpr int kConsoleUnknown = -2;  // standard output, not yet looked at

std::atomic<int> g_lineNumber{0};
std::atomic<int> g_consoleFd{kConsoleUnknown};

// Console lines of an open burst, written together when the last burst ends.
constexpr size_t kHeldConsole = 16384;
std::mutex g_consoleLock;
char g_consoleHeld[kHeldConsole];
size_t g_consoleUsed = 0;
int g_consoleHolds = 0;

// Under g_consoleLock.
void flushConsole(int fd) {
  if (g_consoleUsed > 0 && fd >= 0) {
    ssize_t w = write(fd, g_consoleHeld, g_consoleUsed);
    (void)w;  // the console is best effort
  }
  g_consoleUsed = 0;
}

// The console line "%4d:<text>\r\n" as snprintf would write it into `cap`
// bytes (cut at cap - 1), without a format pass over the text.
size_t consoleLine(char *out, size_t cap, int line, const char *text) {
  char digits[12];
  size_t nd = 0;
  uint32_t v = line < 0 ? 0u - static_cast<uint32_t>(line) : static_cast<uint32_t>(line);
  do {
    digits[nd++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  if (line < 0) digits[nd++] = '-';
  size_t n = 0;
  for (size_t width = nd; width < 4; ++width) out[n++] = ' ';
  while (nd) out[n++] = digits[--nd];
  out[n++] = ':';
  size_t room = cap - 1 - n;
  size_t tl = strnlen(text, room);
  memcpy(out + n, text, tl);
  n += tl;
  if (n < cap - 1) out[n++] = '\r';
  if (n < cap - 1) out[n++] = '\n';
  return n;
}

// A console on the null device (a daemon's standard output) is off: its
// lines are neither built nor written, as nobody keeps them.
int kept(int fd) {
  struct stat st;
  if (fd < 0) return -1;
  bool null = fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3);
  return null ? -1 : fd;
}

int consoleFd() {
  int fd = g_consoleFd.load();
  if (fd != kConsoleUnknown) return fd;
  g_consoleFd.compare_exchange_strong(fd, kept(STDOUT_FILENO));
  return g_consoleFd.load();
}

void console(int line, const char *text) {
  int fd = consoleFd();
  if (fd < 0) return;
  char out[1100];
  size_t len = consoleLine(out, sizeof out, line, text);
  std::lock_guard<std::mutex> lock(g_consoleLock);
  if (g_consoleHolds > 0) {
    if (g_consoleUsed + len > kHeldConsole) flushConsole(fd);
    memcpy(g_consoleHeld + g_consoleUsed, out, len);
    g_consoleUsed += len;
    return;
  }
  flushConsole(fd);
  ssize_t w = write(fd, out, len);
  (void)w;
}

}  // namespace

TncLogBurst::TncLogBurst() {
  handset_log_hold();
  std::lock_guard<std::mutex> lock(g_consoleLock);
  ++g_consoleHolds;
}

TncLogBurst::~TncLogBurst() {
  {
    std::lock_guard<std::mutex> lock(g_consoleLock);
    if (--g_consoleHolds == 0) flushConsole(consoleFd());
  }
  handset_log_release();
}

void tncLogSetConsole(int fd) {
  std::lock_guard<std::mutex> lock(g_consoleLock);
  flushConsole(consoleFd());
  g_consoleFd.store(kept(fd));
}

void tncLogText(const char *text) {
  if (!text) text = "";
  int line = ++g_lineNumber;
  // The entry keeps what an entry formatted in kEntryMax bytes keeps.
  size_t n = strnlen(text, kEntryMax);
  if (n < kEntryMax) {
    __android_log_write(ANDROID_LOG_INFO, kTag, text);
  } else {
    char cut[kEntryMax];
    memcpy(cut, text, kEntryMax - 1);
    cut[kEntryMax - 1] = '\0';
    __android_log_write(ANDROID_LOG_INFO, kTag, cut);
  }
  console(line, text);
}

void tncLogPrint(const char *format, ...) {
  if (!format) {
    tncLogText("");
    return;
  }
  if (consoleFd() < 0 && !handset_log_writes(ANDROID_LOG_INFO)) {
    ++g_lineNumber;  // nothing is written, but the line is counted
    return;
  }
  char text[1024];
  va_list ap;
  va_start(ap, format);
  if (!tncLogFormat(text, sizeof text, format, ap)) vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  tncLogText(text);
}

void tncLogConsole(const char *format, ...) {
  if (!format) return;
  if (consoleFd() < 0) {
    ++g_lineNumber;
    return;
  }
  char text[1024];
  va_list ap;
  va_start(ap, format);
  if (!tncLogFormat(text, sizeof text, format, ap)) vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  console(++g_lineNumber, text);
}

void tncLogError(TncErrorCode code) {
  if (code == 0) return;
  struct Class {
    uint32_t base;
    const char *format;
  };
  static const Class kClasses[] = {
      {0x5000, "[Syncml] ERROR : DRM = %x\n"},    {0x4000, "[Syncml] ERROR : FOTA = %x\n"},
      {0x3000, "[Syncml] ERROR : DM = %x\n"},     {0x2000, "[Syncml] ERROR : DS = %x\n"},
      {0x1000, "[Syncml] ERROR : Common = %x\n"},
  };
  for (const Class &c : kClasses) {
    if (code >= c.base) {
      tncLogPrint(c.format, static_cast<unsigned>(code - c.base));
      return;
    }
  }
  tncLogPrint("[Syncml] ERROR : %x\n", static_cast<unsigned>(code));
}

void tncLogDump(const char *title, const uint8_t *bytes, uint32_t n) {
  if (!bytes) return;
  if (title) tncLogConsole("%s length:%d", title, static_cast<int>(n));
  uint32_t total = n < kDumpMax ? n : kDumpMax;
  for (uint32_t at = 0; at < total; at += kDumpLine) {
    uint32_t count = total - at < kDumpLine ? total - at : kDumpLine;
    char line[kDumpLine * 3 + 3 + kDumpLine + 1];
    char *p = line;
    for (uint32_t i = 0; i < count; ++i) {
      static const char kHex[] = "0123456789ABCDEF";
      *p++ = kHex[bytes[at + i] >> 4];
      *p++ = kHex[bytes[at + i] & 0x0F];
      *p++ = ' ';
    }
    memcpy(p, "   ", 3);
    p += 3;
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t b = bytes[at + i];
      bool plain = b >= 0x20 && b <= 0x7E && b != '%' && b != '\\';
      *p++ = plain ? static_cast<char>(b) : '.';
    }
    *p = '\0';
    tncLogText(line);
  }
}
