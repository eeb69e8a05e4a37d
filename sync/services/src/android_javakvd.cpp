// Client of the phone-data provider: the one loopback connection and its commands.
#include "android_javakvd.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "handset/settings.h"
#include "javakvd_reader.h"
#include "javakvd_reply.h"
#include "javakvd_settings.h"
#include "javakvd_text.h"
#include "tnc_log.h"
#include "tnc_mem.h"

int g_sock = -1;
int g_bReconnect = 0;

namespace {

uint32_t g_nConnection = 0;  // grows with every connection made
uint32_t g_nPinned = 0;      // 0, or the only connection requests may use

int connectCounted() {
  int s = android_javakvd_connect();
  if (s >= 0) ++g_nConnection;
  return s;
}

enum class Form { Lines, Body, Sms, Counted };

Form formOf(uint32_t code) {
  switch (code) {
    case 70:
    case 80:
    case 90:
    case 100:
    case 110:
    case 140:
    case 150:
      return Form::Body;
    case 131:
    case 132:
    case 133:
    case 134:
      return Form::Sms;
    case JAVAKVD_CMD_MMS_READ:
      return Form::Counted;
    default:
      return Form::Lines;
  }
}

// Requests and replies of these carry the privacy-lock password or a cert key.
bool isSecret(uint32_t code) {
  return code == 55 || code == 56 || code == 57;
}

void closeSocket() {
  if (g_sock < 0) return;
  if (close(g_sock) != 0)
    tncLogText("close error");
  else
    tncLogPrint("socket(%d) close", g_sock);
  g_sock = -1;
  javakvdReaderReset();
}

bool sendAll(const uint8_t *bytes, uint32_t n) {
  while (n > 0) {
    // A provider that has gone away must not end the agent with SIGPIPE.
    javakvdCountIoCall();
    ssize_t r = send(g_sock, bytes, n, MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    bytes += r;
    n -= static_cast<uint32_t>(r);
  }
  return true;
}

void store(tJavaCmdResult *result, char *text, uint32_t length) {
  result->item[result->count] = text;
  result->len[result->count] = static_cast<int32_t>(length);
  ++result->count;
}

}  // namespace

int32_t javakvdCollectReply(int sock, uint32_t code, tJavaCmdResult *result) {
  bool secret = isSecret(code);
  uint32_t length = 0;
  int32_t status = 0;
  char *line = android_javakvd_recv_line(sock, &length, &status);
  if (!line) return status;
  if (length == 1 && line[0] == '.') {  // an empty reply: no status item
    tncMemFree(line);
    return 0;
  }
  store(result, line, length);
  if (!secret) tncLogPrint("java receive data : %s", line);

  switch (formOf(code)) {
    case Form::Body: {
      char *body = android_javakvd_recv_body(sock, &length, &status);
      if (status) return status;
      if (body) store(result, body, length);
      return 0;
    }
    case Form::Sms:
      for (int i = 0; i < 4; ++i) {
        char *item = android_javakvd_recv_item(sock, &length, &status);
        if (status) return status;
        if (!item) break;
        store(result, item, length);
      }
      return 0;
    case Form::Counted: {
      bool ok = false;
      int64_t n = javakvdReadNumber(result->item[0], &ok);
      if (n <= 0) return 0;  // nothing follows; a negative length is refused
      if (n > static_cast<int64_t>(javakvdBlockMax())) {
        tncLogPrint("[android_javakvd_cmd] block of %lld bytes refused", static_cast<long long>(n));
        return JAVAKVD_ERR_TOO_LONG;
      }
      uint32_t received = 0;
      char *block = android_javakvd_recv_raw(sock, static_cast<uint32_t>(n), &received, &status);
      if (status) return status;
      if (block) store(result, block, received);
      return 0;
    }
    case Form::Lines:
      break;
  }
  while (result->count < JAVACALL_RESULT_MAX) {
    char *next = android_javakvd_recv_line(sock, &length, &status);
    if (!next) return status;
    if (length == 1 && next[0] == '.') {
      tncMemFree(next);
      return 0;
    }
    if (!secret) tncLogPrint("java receive data : %s", next);
    store(result, next, length);
  }
  return 1;
}

namespace {

int sendAndCollect(uint32_t code, const char *request, const uint8_t *data, uint32_t length,
                   tJavaCmdResult *result, bool resend) {
  if (!result || !request) return JAVAKVD_ERR_ARGUMENT;
  if (isSecret(code))
    tncLogPrint("[android_javakvd_cmd] %03u", static_cast<unsigned>(code));
  else
    tncLogPrint("[android_javakvd_cmd] %s", request);
  memset(result, 0, sizeof *result);

  if (g_nPinned != 0 && (g_sock < 0 || g_bReconnect == 1 || g_nConnection != g_nPinned)) {
    tncLogPrint("[android_javakvd_cmd] connection %u is gone", static_cast<unsigned>(g_nPinned));
    return JAVAKVD_ERR_CONNECT;
  }
  if (g_sock < 0) {
    // The data service may have closed the last connection itself: what was
    // read ahead on it belongs to no reply of the new one.
    javakvdReaderReset();
    g_sock = connectCounted();
    tncLogPrint("[android_javakvd_connect] ### %d ###", g_sock);
  } else if (g_bReconnect == 1) {
    closeSocket();
    g_sock = connectCounted();
    tncLogPrint("[android_javakvd_connect] Reconnect ### %d ### ", g_sock);
    g_bReconnect = 0;
    resend = true;
  }
  if (g_sock < 0) return JAVAKVD_ERR_CONNECT;
  if (!sendAll(reinterpret_cast<const uint8_t *>(request), static_cast<uint32_t>(strlen(request))))
    return JAVAKVD_ERR_SEND;
  if (data && length > 0 && !sendAll(data, length)) return JAVAKVD_ERR_SEND_DATA;

  javakvdReaderStartReply(javakvdTextMax());
  int32_t collected = javakvdCollectReply(g_sock, code, result);
  if (collected < 0) {
    // The rest of the reply is still on the way: the stream can no longer be
    // read in step with the requests.
    tncLogPrint("[android_javakvd_cmd] reply failed %d", collected);
    android_javakvd_free_result(result);
    g_bReconnect = 1;
    return collected;
  }
  if (collected == 1) {
    if (g_nPinned != 0) {
      // The connection is dead, and a resend would go over another one.
      tncLogText("[android_javakvd_connect]  connection lost, not resent");
      android_javakvd_free_result(result);
      g_bReconnect = 1;
      return JAVAKVD_ERR_CONNECT;
    }
    if (!resend) {
      tncLogText("[android_javakvd_connect]  Reconnect !!!");
      android_javakvd_free_result(result);
      g_bReconnect = 1;
      return sendAndCollect(code, request, data, length, result, true);
    }
    tncLogText("[android_javakvd_connect]  JAVACALL_RESULT_MAX !!!");
  }
  tncLogPrint("[android_javakvd_cmd] result=%d par-cnt:%d", 0, result->count);
  return JAVAKVD_OK;
}

}  // namespace

int android_javakvd_connect() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) {
    tncLogText("[android_javakvd_connect] fail socket create");
    return -1;
  }
  struct sockaddr_in addr;
  memset(&addr, 0, sizeof addr);
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(handset_port(JAVAKVD_PORT)));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr) != 0) {
    tncLogText("[android_javakvd_connect] Could not connect");
    close(s);
    return -1;
  }
  // A provider that stops reading must not block a request for ever either.
  uint32_t ms = javakvdReceiveTimeoutMs();
  struct timeval tv;
  tv.tv_sec = static_cast<time_t>(ms / 1000u);
  tv.tv_usec = static_cast<suseconds_t>((ms % 1000u) * 1000u);
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  return s;
}

int android_javakvd_cmd(uint32_t code, const char *request, const uint8_t *data, uint32_t length,
                        tJavaCmdResult *result) {
  // The MMS write is answered in the counted form of the MMS read.
  uint32_t form = code == JAVAKVD_CMD_MMS_WRITE ? JAVAKVD_CMD_MMS_READ : code;
  return sendAndCollect(form, request, data, length, result, false);
}

void android_javakvd_free_result(tJavaCmdResult *result) {
  if (!result) return;
  int32_t n = result->count;
  if (n > JAVACALL_RESULT_MAX) n = JAVACALL_RESULT_MAX;
  for (int32_t i = 0; i < n; ++i) {
    tncMemFree(result->item[i]);
    result->item[i] = nullptr;
    result->len[i] = 0;
  }
  result->count = 0;
}

uint32_t android_javakvd_connection() {
  return g_nConnection;
}

void android_javakvd_pin(uint32_t connection) {
  g_nPinned = connection;
}

void android_javakvd_close() {
  closeSocket();
  g_bReconnect = 0;
}
