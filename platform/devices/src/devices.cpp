// The device table: kernel devices by default, simulated ones for tests.
#include "handset/devices.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "handset/settings.h"
#include "handset/sim_device.h"
#include "sim_wire.h"

namespace {

// An open descriptor of a simulated device: either a device of this process
// (the descriptor is a reserved /dev/null) or a connection to a served one.
struct OpenSim {
  handset::SimDevice *local = nullptr;
};

std::mutex &table_mutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, handset::SimDevice *> &registry() {
  static std::map<std::string, handset::SimDevice *> r;
  return r;
}
std::map<int, OpenSim> &open_sims() {
  static std::map<int, OpenSim> o;
  return o;
}

bool lookup(int fd, OpenSim *out) {
  std::lock_guard<std::mutex> lock(table_mutex());
  auto it = open_sims().find(fd);
  if (it == open_sims().end()) return false;
  *out = it->second;
  return true;
}

int fail(int err) {
  errno = err;
  return -1;
}

bool sockets_enabled() {
  const char *mode = handset_setting("DEVICES", "");
  return strcmp(mode, "sim") == 0;
}

int open_local(handset::SimDevice *dev) {
  int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (fd < 0) return -1;
  int r = dev->open();
  if (r < 0) {
    close(fd);
    return fail(-r);
  }
  std::lock_guard<std::mutex> lock(table_mutex());
  open_sims()[fd] = OpenSim{dev};
  return fd;
}

int open_served(const char *path) {
  struct sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  if (strlen(path) >= sizeof addr.sun_path) return fail(ENAMETOOLONG);
  strcpy(addr.sun_path, path);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int32_t result = 0;
  std::vector<uint8_t> none;
  if (connect(fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr) != 0 ||
      !handset::wire::recv_reply(fd, &result, &none) || result < 0) {
    int err = result < 0 ? -result : (errno ? errno : EIO);
    close(fd);
    return fail(err);
  }
  std::lock_guard<std::mutex> lock(table_mutex());
  open_sims()[fd] = OpenSim{nullptr};
  return fd;
}

// One request over a served device's connection: the request field, the
// payload sent, the reply's payload back. The device's result, or -1 with
// errno set.
long exchange(int fd, uint8_t op, uint32_t field, const void *out, uint32_t out_len,
              std::vector<uint8_t> *reply) {
  using namespace handset::wire;
  uint8_t h[kRequestHeader] = {op, 0, 0, 0};
  put_le32(h + 4, field);
  put_le32(h + 8, out_len);
  if (!send_all(fd, h, sizeof h) || (out_len && !send_all(fd, out, out_len))) return fail(EIO);
  int32_t result = 0;
  if (!recv_reply(fd, &result, reply)) return fail(EIO);
  if (result < 0) return fail(-result);
  return result;
}

// A device given as C callbacks (handset_dev_register_ops).
class OpsDevice : public handset::SimDevice {
 public:
  OpsDevice(const handset_dev_ops &ops, void *ctx) : ops_(ops), ctx_(ctx) {}
  int open() override { return ops_.open ? ops_.open(ctx_) : 0; }
  void close() override {
    if (ops_.close) ops_.close(ctx_);
  }
  int ioctl(unsigned long request, void *arg) override {
    return ops_.ioctl ? ops_.ioctl(ctx_, request, arg) : -ENOSYS;
  }

 private:
  handset_dev_ops ops_;
  void *ctx_;
};

// Callback devices stay alive for the process: a descriptor opened on one
// may outlive its registration.
std::vector<std::unique_ptr<OpsDevice>> &ops_devices() {
  static std::vector<std::unique_ptr<OpsDevice>> d;
  return d;
}

uint32_t capped(size_t count) {
  return static_cast<uint32_t>(count < handset::wire::kMaxPayload ? count
                                                                  : handset::wire::kMaxPayload);
}

}  // namespace

namespace handset {

size_t SimDevice::ioctl_size(unsigned long request) {
  return _IOC_SIZE(request);
}

void register_device(const std::string &path, SimDevice *dev) {
  std::lock_guard<std::mutex> lock(table_mutex());
  registry()[path] = dev;
}

void unregister_device(const std::string &path) {
  std::lock_guard<std::mutex> lock(table_mutex());
  registry().erase(path);
}

}  // namespace handset

extern "C" int handset_dev_register_ops(const char *path, const handset_dev_ops *ops, void *ctx) {
  if (!path || !ops) return fail(EINVAL);
  std::lock_guard<std::mutex> lock(table_mutex());
  ops_devices().push_back(std::make_unique<OpsDevice>(*ops, ctx));
  registry()[path] = ops_devices().back().get();
  return 0;
}

extern "C" void handset_dev_unregister_ops(const char *path) {
  if (path) handset::unregister_device(path);
}

extern "C" int handset_dev_open(const char *path, int flags) {
  if (!path) return fail(EFAULT);
  handset::SimDevice *dev = nullptr;
  {
    std::lock_guard<std::mutex> lock(table_mutex());
    auto it = registry().find(path);
    if (it != registry().end()) dev = it->second;
  }
  if (dev) return open_local(dev);
  struct stat st;
  if (sockets_enabled() && stat(path, &st) == 0 && S_ISSOCK(st.st_mode)) return open_served(path);
  // Devices exist already: the table never creates a file.
  return open(path, (flags & ~O_CREAT) | O_CLOEXEC);
}

extern "C" int handset_dev_close(int fd) {
  OpenSim sim;
  if (lookup(fd, &sim)) {
    {
      std::lock_guard<std::mutex> lock(table_mutex());
      open_sims().erase(fd);
    }
    if (sim.local) sim.local->close();
  }
  return close(fd);
}

extern "C" ssize_t handset_dev_read(int fd, void *buf, size_t count) {
  OpenSim sim;
  if (!lookup(fd, &sim)) return read(fd, buf, count);
  if (sim.local) {
    ssize_t r = sim.local->read(buf, count);
    return r < 0 ? fail(static_cast<int>(-r)) : r;
  }
  // A read's request field carries the count wanted; no payload follows.
  std::vector<uint8_t> reply;
  long r = exchange(fd, handset::wire::kRead, capped(count), nullptr, 0, &reply);
  if (r < 0) return -1;
  size_t got = reply.size() < count ? reply.size() : count;
  if (got) memcpy(buf, reply.data(), got);
  return static_cast<ssize_t>(got);
}

extern "C" ssize_t handset_dev_write(int fd, const void *buf, size_t count) {
  OpenSim sim;
  if (!lookup(fd, &sim)) return write(fd, buf, count);
  if (sim.local) {
    ssize_t r = sim.local->write(buf, count);
    return r < 0 ? fail(static_cast<int>(-r)) : r;
  }
  std::vector<uint8_t> reply;
  return exchange(fd, handset::wire::kWrite, 0, buf, capped(count), &reply);
}

extern "C" int handset_dev_ioctl(int fd, unsigned long request, void *arg) {
  OpenSim sim;
  if (!lookup(fd, &sim)) return ioctl(fd, request, arg);
  if (sim.local) {
    int r = sim.local->ioctl(request, arg);
    return r < 0 ? fail(-r) : r;
  }
  // The reply carries as many bytes as the device's driver copies back, which
  // may be more than the request code encodes (as with the kernel).
  uint32_t size = _IOC_SIZE(request), dir = _IOC_DIR(request);
  if (size && !arg) return fail(EFAULT);
  std::vector<uint8_t> reply;
  long r = exchange(fd, handset::wire::kIoctl, static_cast<uint32_t>(request), arg,
                    (dir & _IOC_WRITE) ? size : 0, &reply);
  if (r >= 0 && (dir & _IOC_READ) && arg && !reply.empty()) memcpy(arg, reply.data(), reply.size());
  return static_cast<int>(r);
}
