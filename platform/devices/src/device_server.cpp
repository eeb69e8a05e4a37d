// The server side of simulated devices: one request at a time from the device table.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "handset/sim_device.h"
#include "sim_wire.h"

namespace handset {

namespace {

// Answers one request on a connection; false when the connection is done.
bool serve_one(int fd, SimDevice &dev) {
  using namespace wire;
  uint8_t h[kRequestHeader];
  // A client that closes its connection shows up here as a failed read, which ends the connection.
  if (!recv_all(fd, h, sizeof h)) return false;
  uint32_t request = get_le32(h + 4);
  uint32_t len = get_le32(h + 8);
  // Checked before the vector is sized, so a bogus length cannot cause a huge allocation.
  if (len > kMaxPayload) return false;
  std::vector<uint8_t> payload(len);
  if (len && !recv_all(fd, payload.data(), len)) return false;
  switch (h[0]) {
    case kRead: {
      std::vector<uint8_t> buf(std::min<uint32_t>(request, kMaxPayload));
      ssize_t r = dev.read(buf.data(), buf.size());
      // An error travels in the result field alone: -5 gives n = 0 and no payload.
      uint32_t n = r > 0 ? static_cast<uint32_t>(r) : 0;
      return send_reply(fd, static_cast<int32_t>(r), buf.data(), n);
    }
    case kWrite: {
      ssize_t r = dev.write(payload.data(), payload.size());
      return send_reply(fd, static_cast<int32_t>(r), nullptr, 0);
    }
    case kIoctl: {
      // Sized by what the device says the argument spans, which may exceed the payload. Bytes the
      // client did not send stay zero: a read-only ioctl of 4 bytes hands the device four zeros to
      // fill.
      std::vector<uint8_t> arg(std::min<size_t>(dev.ioctl_size(request), kMaxPayload));
      size_t in = std::min(arg.size(), payload.size());
      if (in) memcpy(arg.data(), payload.data(), in);
      int r = dev.ioctl(request, arg.empty() ? nullptr : arg.data());
      bool back = r >= 0 && (_IOC_DIR(request) & _IOC_READ);
      return send_reply(fd, r, arg.data(), back ? static_cast<uint32_t>(arg.size()) : 0);
    }
    default:
      // The payload has already been consumed, so the stream stays in step for the next request.
      return send_reply(fd, -EINVAL, nullptr, 0);
  }
}

}  // namespace

// Any failure returns with listen_fd_ still -1 and no thread, which listening() reports. The
// thread starts last because run() uses both listen_fd_ and wake_.
DeviceServer::DeviceServer(std::string path, SimDevice &dev) : path_(std::move(path)), dev_(dev) {
  struct sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  if (path_.size() >= sizeof addr.sun_path) return;
  memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
  // Clears a leftover socket file, which would make bind() fail.
  unlink(path_.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (bind(fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr) != 0 ||
      listen(fd, 8) != 0 || pipe2(wake_, O_CLOEXEC) != 0) {
    close(fd);
    return;
  }
  listen_fd_ = fd;
  thread_ = std::thread([this] { run(); });
}

// The byte in the pipe wakes poll(); the join must come before the descriptors are closed, because
// the thread still polls them.
DeviceServer::~DeviceServer() {
  if (thread_.joinable()) {
    char b = 1;
    (void)!write(wake_[1], &b, 1);
    thread_.join();
  }
  if (listen_fd_ >= 0) {
    close(listen_fd_);
    unlink(path_.c_str());
  }
  for (int fd : wake_)
    if (fd >= 0) close(fd);
}

// One thread makes all the device calls, so connections are served in turn. Slot 0 of the poll set
// is the wake pipe, slot 1 the listener, and clients start at slot 2.
void DeviceServer::run() {
  std::vector<int> clients;
  for (;;) {
    std::vector<struct pollfd> fds;
    fds.push_back({wake_[0], POLLIN, 0});
    fds.push_back({listen_fd_, POLLIN, 0});
    for (int c : clients) fds.push_back({c, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) break;
    if (fds[1].revents & POLLIN) {
      int c = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) {
        int r = dev_.open();
        // The open's result is the first message on a connection. A refused open is reported and
        // then dropped without a matching dev_.close().
        if (wire::send_reply(c, r < 0 ? r : 0, nullptr, 0) && r >= 0)
          clients.push_back(c);
        else
          close(c);
      }
    }
    // Walks the polled snapshot, not `clients`, so erasing is harmless here and a connection
    // accepted in this round waits for the next poll.
    for (size_t i = 2; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      if (!serve_one(fds[i].fd, dev_)) {
        dev_.close();
        close(fds[i].fd);
        clients.erase(std::find(clients.begin(), clients.end(), fds[i].fd));
      }
    }
  }
  // Connections still open at shutdown each get their device close, balancing the successful
  // opens.
  for (int c : clients) {
    dev_.close();
    close(c);
  }
}

}  // namespace handset
