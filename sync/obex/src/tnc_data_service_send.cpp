// Sends of the data service: paced chunks toward the router, which writes
// them to the USB port.
#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>

#include "handset/settings.h"
#include "tnc_data_service.h"
#include "tnc_log.h"
#include "tnc_obex_engine.h"

namespace {
constexpr int kChunk = 4024;
constexpr int kRetries = 10;
constexpr long kSendTimeoutMs = 30000;

long nowMs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Waits until the socket takes bytes (or has failed, which the send then
// reports); false when it takes none for `timeoutMs`.
bool waitWritable(int socket, long timeoutMs) {
  long deadline = nowMs() + timeoutMs;
  for (;;) {
    struct pollfd p = {socket, POLLOUT, 0};
    long left = deadline - nowMs();
    int r = poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return true;
  }
}
}  // namespace

long tncDataServiceSendTimeoutMs() {
  long ms = handset_setting_long("SYNC_SEND_TIMEOUT_MS", kSendTimeoutMs);
  if (ms <= 0 || ms > 24L * 3600 * 1000) ms = kSendTimeoutMs;
  return static_cast<long>(handset_scale_ms(static_cast<unsigned>(ms)));
}

int tncDataServiceSocketSend(int socket, const uint8_t *bytes, int n) {
  int retries = kRetries;
  int attempt = 0;
  int at = 0;
  long timeoutMs = tncDataServiceSendTimeoutMs();
  while (at < n) {
    int chunk = n - at < kChunk ? n - at : kChunk;
    // A router that takes nothing for the whole time-out has stopped
    // reading: the link is lost, as if it had closed, and the session ends.
    if (!waitWritable(socket, timeoutMs)) {
      tncLogPrint("ERROR:socket send timeout %d ms", static_cast<int>(timeoutMs));
      shutdown(socket, SHUT_RDWR);
      return -1;
    }
    // A peer that has gone fails the send like any other error, never
    // with SIGPIPE.
    ssize_t sent =
        send(socket, bytes + at, static_cast<size_t>(chunk), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;  // no room after all
    if (sent == 0) {
      tncLogText("ERROR:socket send 0");
    } else if (sent < 0) {
      tncLogPrint("ERROR:socket send cnt:%d", ++attempt);
      if (retries-- == 0) return -1;
      handset_sleep_ms(10);
      sent = 0;
    }
    handset_sleep_ms(3);
    at += static_cast<int>(sent);
  }
  tncLogText("sendok");
  return 0;
}

void tncDataServiceSend(TncDataBuffer *packet) {
  uint32_t n = tncBufferGetLength(packet);
  tncLogPrint("OBEX send totallen = %d", static_cast<int>(n));
  tncObexLogPacket("obexsend", tncBufferGetData(packet, 0), n);
  if (g_nDataServiceSocketId < 0) {
    tncLogText("send error. g_nDataServiceSocketId = -1 ");
    return;
  }
  if (tncDataServiceSocketSend(g_nDataServiceSocketId, tncBufferGetData(packet, 0),
                               static_cast<int>(n)) != 0)
    tncLogPrint("send error. g_nDataServiceSocketId = %d , data size=%d", g_nDataServiceSocketId,
                static_cast<int>(n));
}
