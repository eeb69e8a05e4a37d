// Android log interface of this handset build: each entry becomes one line
// "<priority>/<tag>: <text>" on standard error, or appended to the file named
// by HANDSET_LOG (read once, and again when the environment changes).
#ifndef HANDSET_ANDROID_LOG_H
#define HANDSET_ANDROID_LOG_H

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum android_LogPriority {
  ANDROID_LOG_UNKNOWN = 0,
  ANDROID_LOG_DEFAULT,
  ANDROID_LOG_VERBOSE,
  ANDROID_LOG_DEBUG,
  ANDROID_LOG_INFO,
  ANDROID_LOG_WARN,
  ANDROID_LOG_ERROR,
  ANDROID_LOG_FATAL,
  ANDROID_LOG_SILENT,
} android_LogPriority;

// Writes `text` as it stands (never read as a format).
int __android_log_write(int prio, const char *tag, const char *text);
int __android_log_print(int prio, const char *tag, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
int __android_log_vprint(int prio, const char *tag, const char *fmt, va_list ap)
    __attribute__((format(printf, 3, 0)));

// Async-signal-safe form for signal handlers: no allocation, no locks, one
// write(2) to the log opened by an earlier entry or by handset_log_open().
int handset_log_write_signal_safe(int prio, const char *tag, const char *text);
// Opens the log destination now, so that a later signal-safe write finds it.
void handset_log_open(void);
// 0 when nothing of priority `prio` is written (the log discards), so that the
// caller need not format it.
int handset_log_writes(int prio);
// Between hold and release (nestable, any thread) lines are kept and written
// together when the last hold ends; the kept lines also go out before a fork,
// at exit, on handset_log_flush() and before a signal-safe line.
void handset_log_hold(void);
void handset_log_release(void);
void handset_log_flush(void);

#ifdef __cplusplus
}
#endif

#endif
