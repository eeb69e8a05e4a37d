// A system root of its own for one test: the directories the router uses,
// the settings pointing at it, and in-process ends for the router's
// descriptors.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "env_guard.h"

class TestRoot {
 public:
  TestRoot() {
    char tmpl[] = "/tmp/atrouter-XXXXXX";
    dir_ = mkdtemp(tmpl);
    for (const char *d : {"/data", "/dev", "/proc", "/sys/devices/platform/android_usb",
                          "/sys/devices/platform/ltq_hsusb/gadget"})
      std::filesystem::create_directories(dir_ + d);
    env_.set("HANDSET_ROOT", dir_);
    env_.set("HANDSET_PROPS", dir_ + "/props");
    env_.set("HANDSET_QL_SYSTEM_RECORD", dir_ + "/system.record");
    env_.set("HANDSET_QL_UID", std::to_string(getuid()));
    env_.set("HANDSET_QL_AGENT_UID", std::to_string(getuid()));
    env_.set("HANDSET_TIME_SCALE", "100");
  }
  ~TestRoot() { std::filesystem::remove_all(dir_); }
  TestRoot(const TestRoot &) = delete;
  TestRoot &operator=(const TestRoot &) = delete;

  std::string path(const std::string &fixed) const { return dir_ + fixed; }
  void write(const std::string &fixed, const std::string &text) const {
    std::string tmp = path(fixed) + ".new";
    std::ofstream(tmp, std::ios::binary) << text;
    std::filesystem::rename(tmp, path(fixed));  // whole, as sysfs shows it
  }
  std::string read(const std::string &fixed) const {
    std::ifstream f(path(fixed), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  void set_composition(const char *id) const {
    write("/sys/devices/platform/android_usb/composition",
          std::string("composition product id = ") + id + "\n");
  }
  void set_gadget(const char *state) const {
    write("/sys/devices/platform/ltq_hsusb/gadget/usb_state", state);
  }
  EnvGuard &env() { return env_; }

 private:
  std::string dir_;
  EnvGuard env_;
};

// A connected pair: `near` goes into the router's record, the test reads
// and writes `far`.
struct Pair {
  int near = -1, far = -1;
  Pair() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
      near = fds[0];
      far = fds[1];
      fcntl(far, F_SETFL, O_NONBLOCK);
    }
  }
  ~Pair() {
    if (near >= 0) close(near);
    if (far >= 0) close(far);
  }
  Pair(const Pair &) = delete;
  Pair &operator=(const Pair &) = delete;
  // Everything the router side has written so far.
  std::string drain() const {
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = read(far, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
    return got;
  }
  // The router side has been shut down: reads give end of file.
  bool ended() const {
    char b;
    return recv(far, &b, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
  }
};
