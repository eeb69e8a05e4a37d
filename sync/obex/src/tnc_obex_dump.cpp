// Packet log that shows the framing of every packet and never what the PC or
// the phone puts in it: body data, application parameters (passwords, keys),
// names and authentication digests stay out of the log.
#include <stdio.h>

#include "tnc_log.h"
#include "tnc_obex_be.h"
#include "tnc_obex_engine.h"

namespace {

constexpr uint32_t kMaxHeadersLogged = 32;
constexpr uint32_t kMaxValueShown = 48;

bool valueShown(uint8_t id) {
  switch (id) {
    case TNC_OBEX_HI_TYPE:
    case TNC_OBEX_HI_TARGET:
    case TNC_OBEX_HI_WHO:
    case TNC_OBEX_HI_USER_MODE:
    case TNC_OBEX_HI_LENGTH:
    case TNC_OBEX_HI_CONNECTION_ID:
      return true;
    default:
      return false;
  }
}

void hex(char *out, size_t size, const uint8_t *bytes, uint32_t n) {
  size_t at = 0;
  for (uint32_t i = 0; i < n && at + 4 < size; ++i)
    at += static_cast<size_t>(snprintf(out + at, size - at, "%02X ", bytes[i]));
  if (at < size) out[at] = '\0';
}

}  // namespace

void tncObexLogPacket(const char *title, const uint8_t *bytes, uint32_t n) {
  if (!bytes) return;
  tncLogPrint("%s length:%d", title ? title : "", static_cast<int>(n));
  if (n == 0) return;
  // AT commands from the PC and the agent's own AT results are text lines.
  if (bytes[0] == TNC_OBEX_AT_A || bytes[0] == TNC_OBEX_AT_TILDE || bytes[0] == '\r') {
    tncLogText("AT text");
    return;
  }
  if (n < 3) {
    char line[16];
    hex(line, sizeof line, bytes, n);
    tncLogText(line);
    return;
  }
  uint32_t declared = tncReadU16BE(bytes + 1);
  tncLogPrint("code:%02X len:%d", bytes[0], static_cast<int>(declared));
  uint32_t end = declared < n ? declared : n;
  uint32_t at = 3;
  if (bytes[0] == TNC_OBEX_OP_CONNECT ||
      (bytes[0] == TNC_OBEX_RSP_SUCCESS && end >= 7 && bytes[3] == 0x10)) {
    // CONNECT request and response: version, flags, maximum packet.
    if (end >= 7) {
      tncLogPrint("version:%02X flags:%02X max:%d", bytes[3], bytes[4],
                  static_cast<int>(tncReadU16BE(bytes + 5)));
      at = 7;
    }
  }
  for (uint32_t count = 0; at < end; ++count) {
    uint32_t size = tncObexHeaderSize(bytes + at, end - at);
    if (size == 0) {
      tncLogPrint("hdr:%02X truncated", bytes[at]);
      return;
    }
    if (count == kMaxHeadersLogged) {
      tncLogText("...");
      return;
    }
    uint8_t id = bytes[at];
    if (valueShown(id)) {
      uint32_t offset = (id & 0xC0) >= 0x80 ? 1 : 3;
      uint32_t shown = size - offset < kMaxValueShown ? size - offset : kMaxValueShown;
      char value[kMaxValueShown * 3 + 1];
      hex(value, sizeof value, bytes + at + offset, shown);
      tncLogPrint("hdr:%02X len:%d %s", id, static_cast<int>(size), value);
    } else {
      tncLogPrint("hdr:%02X len:%d", id, static_cast<int>(size));
    }
    at += size;
  }
}
