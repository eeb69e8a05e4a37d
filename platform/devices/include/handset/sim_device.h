// Simulated devices behind the device table, for tests.
//
// In the test's own process a device registered at a path answers every
// handset_dev_open() of that path. For a daemon in another process the test
// serves the device on an AF_UNIX socket created at the device's path; with
// HANDSET_DEVICES=sim in the daemon's environment, opening a path that is a
// socket connects to it and the calls travel over the socket. The ioctl
// argument travels by the size and direction encoded in the request.
#ifndef HANDSET_SIM_DEVICE_H
#define HANDSET_SIM_DEVICE_H

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace handset {

// One simulated device. Calls may come from a server thread: an
// implementation guards its own state. Results are >= 0 or -errno.
class SimDevice {
 public:
  virtual ~SimDevice() = default;
  virtual int open() { return 0; }
  virtual void close() {}
  virtual ssize_t read(void *, size_t) { return -38; /* ENOSYS */ }
  virtual ssize_t write(const void *, size_t) { return -38; }
  virtual int ioctl(unsigned long request, void *arg) = 0;
  // Bytes the request's argument really spans; a driver may copy more than
  // the size its request code encodes.
  virtual size_t ioctl_size(unsigned long request);
};

// Registers `dev` (not owned) at `path` in this process; a second register at
// the same path replaces the first. Descriptors already open stay with the
// device they were opened on.
void register_device(const std::string &path, SimDevice *dev);
void unregister_device(const std::string &path);

// Serves `dev` on a socket at `path` from a thread of its own until
// destroyed; every connection is one open of the device.
class DeviceServer {
 public:
  DeviceServer(std::string path, SimDevice &dev);
  ~DeviceServer();
  DeviceServer(const DeviceServer &) = delete;
  DeviceServer &operator=(const DeviceServer &) = delete;
  bool listening() const { return listen_fd_ >= 0; }

 private:
  void run();
  std::string path_;
  SimDevice &dev_;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace handset

#endif
