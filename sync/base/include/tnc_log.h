// The agent's log: every diagnostic goes to the Android log (tag
// "KVD_MOBEX", priority INFO) and to the console with a running line number.
#pragma once

#include <stdint.h>

#include "tnc_error.h"

void tncLogText(const char *text);  // the text is data, never a format
void tncLogPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));
void tncLogConsole(const char *format, ...) __attribute__((format(printf, 1, 2)));
void tncLogError(TncErrorCode code);
// At most the first 256 bytes, 16 a line, as hex and as characters.
void tncLogDump(const char *title, const uint8_t *bytes, uint32_t n);

// Console destination (standard output by default, off when that is the
// null device; -1 turns it off), for programs that keep their own standard
// output.
void tncLogSetConsole(int fd);

// Lines logged during its lifetime, on the Android log and on the console,
// go out together at its end (a record tree's release logs a line per
// record; the task loop holds one for each message it handles).
class TncLogBurst {
 public:
  TncLogBurst();
  ~TncLogBurst();
  TncLogBurst(const TncLogBurst &) = delete;
  TncLogBurst &operator=(const TncLogBurst &) = delete;
};
