// The messages between the device table and a simulated device, little-endian.
#include "sim_wire.h"

#include <errno.h>
#include <sys/socket.h>

namespace handset::wire {

// Encodes and moves the messages exchanged by the device table and the device server. Integers are
// written byte by byte, so the layout does not depend on the host: 0x11223344 becomes 44 33 22 11.
// Replies are built on the whole-buffer transfers, which loop over partial sends and receives.
void put_le32(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t get_le32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool send_all(int fd, const void *buf, size_t n) {
  const auto *p = static_cast<const uint8_t *>(buf);
  while (n > 0) {
    // MSG_NOSIGNAL turns a vanished peer into a false return instead of a SIGPIPE that could kill
    // the process.
    ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool recv_all(int fd, void *buf, size_t n) {
  auto *p = static_cast<uint8_t *>(buf);
  while (n > 0) {
    ssize_t r = recv(fd, p, n, 0);
    if (r < 0 && errno == EINTR) continue;
    // Zero means the peer closed; a message cut off midway therefore also counts as failure.
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool send_reply(int fd, int32_t result, const uint8_t *data, uint32_t len) {
  uint8_t h[kReplyHeader];
  // The cast keeps the bit pattern, so -22 travels as 0xFFFFFFEA and recv_reply() casts it back.
  put_le32(h, static_cast<uint32_t>(result));
  put_le32(h + 4, len);
  return send_all(fd, h, sizeof h) && (len == 0 || send_all(fd, data, len));
}

bool recv_reply(int fd, int32_t *result, std::vector<uint8_t> *out) {
  uint8_t h[kReplyHeader];
  if (!recv_all(fd, h, sizeof h)) return false;
  *result = static_cast<int32_t>(get_le32(h));
  uint32_t len = get_le32(h + 4);
  if (len > kMaxPayload) return false;
  out->resize(len);
  return len == 0 || recv_all(fd, out->data(), len);
}

}  // namespace handset::wire
