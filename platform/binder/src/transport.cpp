// How the binder stand-in's transactions travel: framed requests on a stream socket.
#include "transport.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <vector>

namespace handset_binder {

namespace {

// Moves one message over a socket as a 16-byte header of four words followed by the body. The send
// and receive functions for requests and replies differ in magic and header words; they share
// send_frame over write_all and recv_frame over read_all. Sockets come from connect_socket and
// listen_socket, and the caller owns a descriptor they return. After a false result the stream may
// stand in the middle of a frame, so it can't carry another message.
void put_u32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t get_u32(const uint8_t *p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}

bool write_all(int fd, const uint8_t *p, size_t n) {
  while (n > 0) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an EPIPE error here, where SIGPIPE would by default end the process.
    ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool read_all(int fd, uint8_t *p, size_t n) {
  while (n > 0) {
    ssize_t r = recv(fd, p, n, 0);
    if (r < 0 && errno == EINTR) continue;
    // Zero means the peer closed; with bytes still due, that is as much a failure as an error.
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool fill_address(const std::string &path, sockaddr_un *addr) {
  if (!socket_path_fits(path)) return false;
  memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  // The extra byte is the terminating NUL, for which socket_path_fits keeps room by demanding a
  // size strictly below that of sun_path.
  memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool send_frame(int fd, uint32_t magic, uint32_t a, uint32_t b, const android::Parcel &p) {
  if (p.dataSize() > kMaxTransaction) return false;
  std::vector<uint8_t> buf(16 + p.dataSize());
  put_u32(&buf[0], magic);
  put_u32(&buf[4], a);
  put_u32(&buf[8], b);
  put_u32(&buf[12], static_cast<uint32_t>(p.dataSize()));
  if (p.dataSize()) memcpy(&buf[16], p.data(), p.dataSize());
  return write_all(fd, buf.data(), buf.size());
}

bool recv_frame(int fd, uint32_t magic, uint32_t *a, uint32_t *b, android::Parcel *p) {
  uint8_t head[16];
  if (!read_all(fd, head, sizeof head)) return false;
  if (get_u32(head) != magic) return false;
  uint32_t len = get_u32(head + 12);
  // Checked before the buffer is allocated, so a peer's length field can't demand more than
  // kMaxTransaction bytes.
  if (len > kMaxTransaction) return false;
  std::vector<uint8_t> body(len);
  if (len && !read_all(fd, body.data(), len)) return false;
  *a = get_u32(head + 4);
  *b = get_u32(head + 8);
  p->setData(body.data(), body.size());
  return true;
}

}  // namespace

bool socket_path_fits(const std::string &path) {
  return !path.empty() && path.size() < sizeof(sockaddr_un{}.sun_path);
}

int connect_socket(const std::string &path) {
  sockaddr_un addr;
  if (!fill_address(path, &addr)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int r;
  do {
    r = connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
  } while (r < 0 && errno == EINTR);
  if (r < 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int listen_socket(const std::string &path) {
  // Bind under a private name, then rename over the public one, so a client
  // never finds the name missing or half made.
  static std::atomic<unsigned> serial{0};
  size_t slash = path.rfind('/');
  // Same folder as `path`, so the rename stays within one file system: "/run/x/echo" in process 42
  // first gives "/run/x/.42.0". Without a slash, npos + 1 wraps to 0 and the prefix is empty. The
  // serial keeps threads publishing at once apart.
  std::string tmp = path.substr(0, slash + 1) + "." + std::to_string(getpid()) + "." +
                    std::to_string(serial.fetch_add(1));
  sockaddr_un addr;
  if (!socket_path_fits(path) || !fill_address(tmp, &addr)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // A leftover of the same name would make bind fail with EADDRINUSE.
  unlink(tmp.c_str());
  // listen comes before rename, so a client that finds the public name can already connect.
  if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0 || listen(fd, 64) < 0 ||
      rename(tmp.c_str(), path.c_str()) < 0) {
    unlink(tmp.c_str());
    close(fd);
    return -1;
  }
  return fd;
}

bool send_request(int fd, uint32_t code, uint32_t flags, const android::Parcel &data) {
  return send_frame(fd, kRequestMagic, code, flags, data);
}

bool recv_request(int fd, uint32_t *code, uint32_t *flags, android::Parcel *data) {
  return recv_frame(fd, kRequestMagic, code, flags, data);
}

bool send_reply(int fd, android::status_t status, const android::Parcel &reply) {
  // A failed call carries its status alone.
  android::Parcel empty;
  return send_frame(fd, kReplyMagic, static_cast<uint32_t>(status), 0,
                    status == android::NO_ERROR ? reply : empty);
}

bool recv_reply(int fd, android::status_t *status, android::Parcel *reply) {
  uint32_t st = 0, unused = 0;
  if (!recv_frame(fd, kReplyMagic, &st, &unused, reply)) {
    // recv_frame fills the parcel only as its last step, so on failure older content would still
    // be there.
    reply->freeData();
    return false;
  }
  *status = static_cast<android::status_t>(st);
  return true;
}

}  // namespace handset_binder
