// The provider's replies as the bridge reads them: the first byte picks the
// command (and so the reply form), the rest is what the provider sends before
// it closes the connection. The adapters' readers of the items follow.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "android_javakvd.h"
#include "javakvd_reader.h"
#include "javakvd_reply.h"
#include "javakvd_settings.h"
#include "javakvd_text.h"
#include "tnc_log.h"

namespace {

// Lines, body, SMS, counted; a list and the SIM list.
constexpr uint32_t kCodes[] = {71, 70, 132, 33, 72, 13, 170};
constexpr size_t kMaxReply = 65536;  // fits the socket's buffer, so one write holds it all

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool quiet = [] {
    setenv("HANDSET_LOG", "/dev/null", 1);
    setenv("HANDSET_SYNC_PROVIDER_BLOCK_MAX", "65536", 1);
    tncLogSetConsole(-1);
    return true;
  }();
  (void)quiet;
  if (size == 0 || size > kMaxReply) return 0;
  uint32_t code = kCodes[data[0] % (sizeof kCodes / sizeof kCodes[0])];
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
  int sndbuf = static_cast<int>(kMaxReply * 2);
  setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
  if (size > 1 && write(fds[1], data + 1, size - 1) != static_cast<ssize_t>(size - 1)) {
    close(fds[0]);
    close(fds[1]);
    return 0;
  }
  shutdown(fds[1], SHUT_WR);

  javakvdReaderReset();
  javakvdReaderStartReply(static_cast<uint32_t>(kMaxReply));
  tJavaCmdResult result{};
  javakvdCollectReply(fds[0], code, &result);
  if (result.count > 2) {
    std::vector<int32_t> ids(8);
    uint32_t said = javakvdReadCount(result.item[1], javakvdCountMax());
    javakvdSplitIdList(result.item[2], ids.data(), static_cast<uint32_t>(ids.size()), said);
  }
  android_javakvd_free_result(&result);
  javakvdReaderReset();
  close(fds[0]);
  close(fds[1]);
  return 0;
}
