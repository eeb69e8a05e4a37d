/*
 * Plays the router's end of the link with one listening socket and at most one accepted
 * connection. The constructor binds and listens, so that start can signal the agent, accept its
 * connection and read its AT result; after that send and receive carry OBEX packets. Failures of
 * the waiting calls show as false or an empty result, while send just stops.
 */
#include "fake_router.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>

namespace fake_router {

namespace {
bool waitReadable(int fd, int ms) {
  struct pollfd p = {fd, POLLIN, 0};
  for (;;) {
    int r = poll(&p, 1, ms);
    if (r < 0 && errno == EINTR) continue;
    return r > 0;
  }
}
}  // namespace

FakeRouter::FakeRouter(const std::string &root, int timeoutMs)
    : path_(root + "/data/.pcsync_stream"), timeoutMs_(timeoutMs) {
  listen_ = socket(AF_UNIX, SOCK_STREAM, 0);
  if (listen_ < 0) return;
  // bind fails on a path that exists, even when its socket is dead, so a leftover from an earlier
  // run goes first.
  unlink(path_.c_str());
  struct sockaddr_un address;
  memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  bool ok = path_.size() < sizeof address.sun_path;
  if (ok) {
    memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    ok = bind(listen_, reinterpret_cast<struct sockaddr *>(&address), sizeof address) == 0 &&
         listen(listen_, 1) == 0;
  }
  if (!ok) {
    close(listen_);
    listen_ = -1;
  }
}

FakeRouter::~FakeRouter() {
  closeLink();
  if (listen_ >= 0) close(listen_);
  unlink(path_.c_str());
}

bool FakeRouter::wake(pid_t agent) {
  return kill(agent, SIGUSR1) == 0 && accept();
}

bool FakeRouter::accept() {
  // The old link is closed only when a new one is waiting, so a time-out here leaves it in place.
  if (listen_ < 0 || !waitReadable(listen_, timeoutMs_)) return false;
  closeLink();
  do {
    link_ = ::accept(listen_, nullptr, nullptr);
  } while (link_ < 0 && errno == EINTR);
  return link_ >= 0;
}

std::string FakeRouter::atResult() {
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
  while (std::chrono::steady_clock::now() < deadline) {
    if (text == "\r\nOK\r\n" || text == "\r\nERROR\r\n") return text;
    if (!waitReadable(link_, timeoutMs_)) break;
    // One byte at a time: the loop stops right after the result, and OBEX bytes behind it stay in
    // the socket for receive().
    char c;
    ssize_t r = recv(link_, &c, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r != 1) break;
    text.push_back(c);
  }
  return text == "\r\nOK\r\n" || text == "\r\nERROR\r\n" ? text : std::string();
}

bool FakeRouter::start(pid_t agent) {
  return wake(agent) && atResult() == "\r\nOK\r\n";
}

void FakeRouter::send(const Bytes &packet) {
  size_t at = 0;
  while (at < packet.size()) {
    ssize_t n = ::send(link_, packet.data() + at, packet.size() - at, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    at += static_cast<size_t>(n);
  }
}

bool FakeRouter::readExact(uint8_t *out, size_t n) {
  size_t at = 0;
  while (at < n) {
    if (!waitReadable(link_, timeoutMs_)) return false;
    ssize_t r = recv(link_, out + at, n - at, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    at += static_cast<size_t>(r);
  }
  return true;
}

Bytes FakeRouter::receive() {
  Bytes b(3);
  if (link_ < 0 || !readExact(b.data(), 3)) return {};
  size_t length = static_cast<size_t>((b[1] << 8) | b[2]);
  // The length counts the 3 bytes already read, so 90 00 03 needs no more. A smaller value is
  // returned as it came, since length - 3 would wrap around.
  if (length < 3) return b;
  b.resize(length);
  if (!readExact(b.data() + 3, length - 3)) return {};
  return b;
}

Bytes FakeRouter::receiveAvailable(int ms) {
  Bytes b;
  // ms limits each silence, not the whole call: it starts again after every chunk.
  while (link_ >= 0 && waitReadable(link_, ms)) {
    uint8_t chunk[4096];
    ssize_t r = recv(link_, chunk, sizeof chunk, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    b.insert(b.end(), chunk, chunk + r);
  }
  return b;
}

bool FakeRouter::waitClosed() {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
  while (link_ >= 0 && std::chrono::steady_clock::now() < deadline) {
    if (!waitReadable(link_, timeoutMs_)) return false;
    uint8_t chunk[256];
    ssize_t r = recv(link_, chunk, sizeof chunk, 0);
    if (r == 0) return true;
    // A reset is an end of the link as well; an interrupted call just tries again.
    if (r < 0 && errno != EINTR) return true;
  }
  return false;
}

void FakeRouter::closeLink() {
  if (link_ >= 0) close(link_);
  link_ = -1;
}

}  // namespace fake_router
