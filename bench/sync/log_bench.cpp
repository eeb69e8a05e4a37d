// One agent log line as a session writes it: to the Android log's file and
// to the console (a file here, or the null device as for the daemon),
// inside the task loop's burst, so that the lines go out in large writes.
// The files are temporary and removed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "tnc_log.h"

namespace {

class LogFiles {
 public:
  explicit LogFiles(bool nullConsole) {
    char log[] = "/tmp/log_bench_XXXXXX", console[] = "/tmp/log_bench_XXXXXX";
    int fd = mkstemp(log);
    if (fd >= 0) close(fd);
    log_ = log;
    setenv("HANDSET_LOG", log, 1);
    if (nullConsole) {
      console_ = open("/dev/null", O_WRONLY);
    } else {
      console_ = mkstemp(console);
      consolePath_ = console;
    }
    tncLogSetConsole(console_);
  }
  ~LogFiles() {
    tncLogSetConsole(-1);
    close(console_);
    if (!consolePath_.empty()) unlink(consolePath_.c_str());
    setenv("HANDSET_LOG", "/dev/null", 1);
    tncLogText("");  // the log lets go of the file
    unlink(log_.c_str());
  }

 private:
  std::string log_, consolePath_;
  int console_ = -1;
};

void BM_LogTextOfARecordRelease(benchmark::State &state) {
  LogFiles files(state.range(0) != 0);
  TncLogBurst burst;
  for (auto _ : state) tncLogText("tncWbxmlDeleteMeta");
}
BENCHMARK(BM_LogTextOfARecordRelease)->ArgName("null_console")->Arg(0)->Arg(1)->Iterations(200000);

void BM_LogPrintOfAMapEntry(benchmark::State &state) {
  LogFiles files(state.range(0) != 0);
  TncLogBurst burst;
  int i = 0;
  for (auto _ : state) {
    ++i;
    tncLogPrint("nLocalLuid=%x, nPimDBLuid=%x, nTableIndex=%d, nUpdateType=%d", i + 1, i, i, 7);
  }
}
BENCHMARK(BM_LogPrintOfAMapEntry)->ArgName("null_console")->Arg(0)->Arg(1)->Iterations(200000);

// The provider request of an added contact: about 500 bytes on many lines.
void BM_LogPrintOfAProviderRequest(benchmark::State &state) {
  LogFiles files(state.range(0) != 0);
  TncLogBurst burst;
  std::string card =
      "040BEGIN:VCARD\r\nVERSION:2.1\r\nN:Contact 0001;;;;\r\nFN:Contact 0001\r\n"
      "TEL;CELL:+821010000001\r\nNOTE:" +
      std::string(400, 'x') + "\r\nEND:VCARD\r\n";
  for (auto _ : state) tncLogPrint("[android_javakvd_cmd] %s", card.c_str());
}
BENCHMARK(BM_LogPrintOfAProviderRequest)
    ->ArgName("null_console")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(50000);

}  // namespace
