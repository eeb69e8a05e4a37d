// Framing of the radio socket between the RIL client stand-in and its radio.
#include "ril_wire.h"

#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rilwire {

namespace {

// Moves whole frames over a stream socket: an id word, a length word, then the payload. One read
// or send may carry only part of the bytes, so both directions loop until the full count has
// passed.
bool read_exact(int fd, void *buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = read(fd, static_cast<char *>(buf) + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

}  // namespace

bool read_frame(int fd, uint32_t *id, std::string *payload) {
  unsigned char h[kHeader];
  if (!read_exact(fd, h, sizeof h)) return false;
  uint32_t len = get_u32(h + 4);
  // Checked before the allocation, so the peer's length word cannot grow the string past
  // kMaxPayload.
  if (len > kMaxPayload) return false;
  payload->assign(len, '\0');
  if (len && !read_exact(fd, payload->data(), len)) return false;
  *id = get_u32(h);
  return true;
}

bool write_all(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL makes a closed peer a plain failure here instead of a SIGPIPE.
    ssize_t w = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<size_t>(w);
  }
  return true;
}

}  // namespace rilwire
