// The modem side of the router: its ports, the relay to and from the modem.
#include "ql_modem.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "handset/portops.h"
#include "handset/settings.h"
#include "ql_info.h"

namespace {

constexpr char kControlPort[] = "/dev/ttySMD0";
constexpr char kDataPort[] = "/dev/smd0";
constexpr size_t kModemRead = 65536;

// The control port, configured once per device; only the modem thread
// opens the modem.
int g_control = -1;

// Whether `fd` still is the device at `path` (a modem that came back may
// have new ports there).
bool same_device(int fd, const std::string &path) {
  struct stat a, b;
  return fstat(fd, &a) == 0 && stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino && a.st_rdev == b.st_rdev;
}

void configure_control(int fd) {
  struct termios t;
  memset(&t, 0, sizeof t);
  t.c_cflag = CS8 | CREAD | CLOCAL;
  t.c_iflag = IGNBRK;
  t.c_oflag = 0;
  t.c_lflag = 0;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 1;
  cfsetispeed(&t, B115200);
  cfsetospeed(&t, B115200);
  tcsetattr(fd, TCSANOW, &t);
  int lines = 0;
  if (handset_port_ioctl(fd, TIOCMGET, reinterpret_cast<uintptr_t>(&lines)) == 0) {
    lines |= TIOCM_RTS;
    handset_port_ioctl(fd, TIOCMSET, reinterpret_cast<uintptr_t>(&lines));
  }
  if (tcgetattr(fd, &t) == 0) {
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    tcsetattr(fd, TCSANOW, &t);
  }
}

void ensure_control_port() {
  std::string path = handset::path(kControlPort);
  if (g_control >= 0) {
    if (same_device(g_control, path)) return;
    close(g_control);
    g_control = -1;
  }
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  configure_control(fd);
  g_control = fd;
}

void close_data_port(std::atomic<int> *modemFd) {
  std::lock_guard<std::mutex> lock(ql_info.modemLock);
  int fd = modemFd->exchange(-1);
  if (fd >= 0) close(fd);
}

}  // namespace

int ql_write_all(int fd, const uint8_t *data, int n) {
  int done = 0;
  while (done < n) {
    ssize_t w = write(fd, data + done, static_cast<size_t>(n - done));
    if (w > 0) {
      done += static_cast<int>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) {
      struct pollfd p {
        fd, POLLOUT, 0
      };
      poll(&p, 1, -1);
      continue;
    }
    if (w == 0) return done;
    perror("write() failed ");
    return -1;
  }
  return done;
}

int ql_write_usb(const uint8_t *data, size_t n) {
  std::lock_guard<std::mutex> lock(ql_info.usbLock);
  int fd = ql_info.usbFd;
  if (ql_info.usbOpen != QL_USB_OPEN || fd < 0) return -1;
  return ql_write_all(fd, data, static_cast<int>(n));
}

bool ql_modem_present() {
  return ql_info.modemFd >= 0;
}

bool ql_write_modem(const uint8_t *data, int n) {
  if (!data || n <= 0) return false;
  // The reader closes the port only under the same lock, so the chunk never
  // lands on a reused descriptor number.
  std::lock_guard<std::mutex> lock(ql_info.modemLock);
  int fd = ql_info.modemFd;
  if (fd < 0) return false;
  return ql_write_all(fd, data, n) == n;
}

int ql_open_modem() {
  std::string path = handset::path(kDataPort);
  for (;;) {
    ensure_control_port();
    int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      // A control port that came with the data port.
      ensure_control_port();
      return fd;
    }
    perror("open failed()");
    handset_sleep_ms(1000);
  }
}

void ql_modem_reader_pass(std::atomic<int> *modemFd) {
  static uint8_t buf[kModemRead];
  int fd = *modemFd;
  if (fd >= 0) {
    struct pollfd p {
      fd, POLLIN, 0
    };
    int r = poll(&p, 1, -1);
    if (r < 0) {
      if (errno != EINTR) perror("select error: inside modem thread");
      return;
    }
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n > 0) {
      // To the PC whatever the line state.
      ql_write_usb(buf, static_cast<size_t>(n));
      return;
    }
    // End of file, or a port whose reads fail: the modem is opened again.
    close_data_port(modemFd);
  }
  int nfd = ql_open_modem();
  std::lock_guard<std::mutex> lock(ql_info.modemLock);
  *modemFd = nfd;
}

void ql_modem_reader_thread(std::atomic<int> *modemFd) {
  for (;;) ql_modem_reader_pass(modemFd);
}

void ql_modem_thread() {
  int fd = ql_open_modem();
  {
    std::lock_guard<std::mutex> lock(ql_info.modemLock);
    ql_info.modemFd = fd;
  }
  ql_modem_reader_thread(&ql_info.modemFd);
}
