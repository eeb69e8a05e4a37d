// Sends of the data service: paced chunks toward the router, which writes
// them to the USB port.
#include <errno.h>
#include <sys/socket.h>

#include "handset/settings.h"
#include "tnc_data_service.h"
#include "tnc_log.h"
#include "tnc_obex_engine.h"

namespace {
constexpr int kChunk = 4024;
constexpr int kRetries = 10;
}  // namespace

int tncDataServiceSocketSend(int socket, const uint8_t *bytes, int n) {
  int retries = kRetries;
  int attempt = 0;
  int at = 0;
  while (at < n) {
    int chunk = n - at < kChunk ? n - at : kChunk;
    // A peer that has gone fails the send like any other error, never
    // with SIGPIPE.
    ssize_t sent = send(socket, bytes + at, static_cast<size_t>(chunk), MSG_NOSIGNAL);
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
