// The agent logs every message it takes; the benchmarks measure the queue
// and the buffer with that log going nowhere, and keep standard output for
// their report.
#include <stdlib.h>

#include "tnc_log.h"

namespace {
struct QuietLog {
  QuietLog() {
    setenv("HANDSET_LOG", "/dev/null", 1);
    tncLogSetConsole(-1);
  }
} g_quiet;
}  // namespace
