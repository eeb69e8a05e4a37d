// The device table in its three forms: kernel, a device of this process, and
// a device served on a socket.
#include "handset/devices.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "handset/sim_device.h"

namespace {

// Runs the device table against an ordinary file, a device registered in this process and one
// served over a socket. A single register-like device backs both simulated forms, and one shared
// sequence of calls drives it, so a difference between the two paths fails a test. The request
// codes are built with the kernel's macros because the table reads the argument's size and
// direction from them.
constexpr unsigned long kGet = _IOR('t', 1, uint32_t);
// The direction bits decide what crosses the socket: kSet sends its four bytes, kGet only receives
// them, and kSwap does both.
constexpr unsigned long kSet = _IOW('t', 2, uint32_t);
constexpr unsigned long kSwap = _IOWR('t', 3, uint32_t);

// Holds one register value; counts opens and closes; echoes writes to reads.
class Register : public handset::SimDevice {
 public:
  int open() override {
    std::lock_guard<std::mutex> l(m);
    // Counted before the refusal, so `opens` includes failed attempts.
    ++opens;
    return refuse_open ? -EACCES : 0;
  }
  void close() override {
    std::lock_guard<std::mutex> l(m);
    ++closes;
  }
  ssize_t write(const void *b, size_t n) override {
    std::lock_guard<std::mutex> l(m);
    auto p = static_cast<const char *>(b);
    text.assign(p, p + n);
    return static_cast<ssize_t>(n);
  }
  ssize_t read(void *b, size_t n) override {
    std::lock_guard<std::mutex> l(m);
    // Hands out the text from its start on every read; nothing is consumed.
    n = std::min(n, text.size());
    memcpy(b, text.data(), n);
    return static_cast<ssize_t>(n);
  }
  int ioctl(unsigned long req, void *arg) override {
    std::lock_guard<std::mutex> l(m);
    uint32_t v;
    switch (req) {
      case kGet:
        memcpy(arg, &value, 4);
        return 0;
      case kSet:
        memcpy(&value, arg, 4);
        // A nonzero success value shows that the result itself reaches the caller, not just 0 or
        // -1.
        return 7;
      case kSwap:
        // The incoming value must be saved first, since the next copy overwrites the argument with
        // the old one.
        memcpy(&v, arg, 4);
        memcpy(arg, &value, 4);
        value = v;
        return 0;
      default:
        return -ENOTTY;
    }
  }
  // With a served device, the server's thread makes the calls while the test owns the object.
  std::mutex m;
  uint32_t value = 0;
  std::string text;
  int opens = 0, closes = 0;
  bool refuse_open = false;
};

std::string temp_dir() {
  // mkdtemp() replaces the X's in place, so this must be a writable array, not a pointer to a
  // literal.
  char tmpl[] = "/tmp/devtestXXXXXX";
  return mkdtemp(tmpl);
}

// The same calls must behave alike on a local and on a served device.
void exercise(const std::string &path, Register &dev) {
  int fd = handset_dev_open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0) << strerror(errno);
  uint32_t v = 0x11223344;
  EXPECT_EQ(handset_dev_ioctl(fd, kSet, &v), 7);
  // Cleared so that the value checked below can only have come from the device.
  v = 0;
  EXPECT_EQ(handset_dev_ioctl(fd, kGet, &v), 0);
  EXPECT_EQ(v, 0x11223344u);
  v = 5;
  EXPECT_EQ(handset_dev_ioctl(fd, kSwap, &v), 0);
  EXPECT_EQ(v, 0x11223344u);
  EXPECT_EQ(dev.value, 5u);
  errno = 0;
  // Command 9 is unknown to the device; its -ENOTTY must arrive as -1 with errno set, as from a
  // kernel call.
  EXPECT_EQ(handset_dev_ioctl(fd, _IOR('t', 9, uint32_t), &v), -1);
  EXPECT_EQ(errno, ENOTTY);
  EXPECT_EQ(handset_dev_write(fd, "abc", 3), 3);
  char buf[8] = {};
  // Asks for 8 bytes and gets the 3 stored; the zeroed buffer supplies the terminator for the
  // string check.
  EXPECT_EQ(handset_dev_read(fd, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(handset_dev_close(fd), 0);
}

TEST(DeviceTable, KernelFormReachesOrdinaryFiles) {
  std::string dir = temp_dir();
  std::string path = dir + "/plain";
  int fd = handset_dev_open(path.c_str(), O_RDWR | O_CREAT);
  ASSERT_LT(fd, 0);  // no O_CREAT mode through the table: devices exist already
  fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(write(fd, "xyz", 3), 3);
  close(fd);
  fd = handset_dev_open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  char buf[4] = {};
  EXPECT_EQ(handset_dev_read(fd, buf, 3), 3);
  EXPECT_STREQ(buf, "xyz");
  errno = 0;
  // The descriptor is not a simulated one, so the request goes to the kernel, which rejects it for
  // a regular file.
  EXPECT_EQ(handset_dev_ioctl(fd, kGet, buf), -1);
  EXPECT_EQ(errno, ENOTTY);
  EXPECT_EQ(handset_dev_close(fd), 0);
  unlink(path.c_str());
  rmdir(dir.c_str());
}

TEST(DeviceTable, RegisteredDeviceAnswersInProcess) {
  Register dev;
  handset::register_device("/dev/sim_register", &dev);
  exercise("/dev/sim_register", dev);
  // The local form calls the device's close before handset_dev_close() returns, so both counts are
  // already final.
  EXPECT_EQ(dev.opens, 1);
  EXPECT_EQ(dev.closes, 1);
  dev.refuse_open = true;
  errno = 0;
  EXPECT_EQ(handset_dev_open("/dev/sim_register", O_RDWR), -1);
  EXPECT_EQ(errno, EACCES);
  handset::unregister_device("/dev/sim_register");
  // With the registration gone, the path falls through to the kernel, where no such device exists.
  EXPECT_EQ(handset_dev_open("/dev/sim_register", O_RDWR), -1);
}

TEST(DeviceTable, ServedDeviceAnswersOverItsSocket) {
  std::string dir = temp_dir();
  std::string path = dir + "/served";
  Register dev;
  setenv("HANDSET_DEVICES", "sim", 1);
  {
    // The inner scope destroys this server, removing its socket file, before a second one takes
    // the same path.
    handset::DeviceServer server(path, dev);
    ASSERT_TRUE(server.listening());
    exercise(path, dev);
    dev.refuse_open = true;
    errno = 0;
    // The refusal crosses the socket as the connection's opening reply, which the client turns
    // back into errno.
    EXPECT_EQ(handset_dev_open(path.c_str(), O_RDWR), -1);
    EXPECT_EQ(errno, EACCES);
  }
  // Without the setting a socket path is the kernel's, which cannot open it.
  unsetenv("HANDSET_DEVICES");
  Register other;
  handset::DeviceServer server(path, other);
  EXPECT_EQ(handset_dev_open(path.c_str(), O_RDWR), -1);
  // Zero opens shows that the failure came from the kernel and the device was never reached.
  EXPECT_EQ(other.opens, 0);
  rmdir(dir.c_str());
}

}  // namespace
