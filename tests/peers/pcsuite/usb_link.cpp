/*
 * Plays the PC's end of a serial line over a pseudo-terminal: create() opens the master, points a
 * symlink at the slave and returns the object that owns the descriptor. Port states are sampled
 * repeatedly through wait_for(), while the reads hand a stop condition to read_while(), both
 * against a deadline. at() and dial() send a line and collect the answer through that same loop,
 * so bytes left unread earlier come first in it. The reads do not report a timeout separately:
 * they return what arrived, and the caller has to check it.
 */
#include "usb_link.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace pcsuite {

namespace {

// Monotonic, so setting the system clock does not stretch or cut a timeout.
long long now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The master reports a hang-up while no one has the phone side open.
bool phone_side_open(int master) {
  // No events are asked for because poll reports POLLHUP regardless; the zero timeout makes this a
  // mere sample.
  struct pollfd p {
    master, 0, 0
  };
  poll(&p, 1, 0);
  return !(p.revents & POLLHUP);
}

template <typename F>
bool wait_for(int timeout_ms, F f) {
  // The condition is tested before the deadline, so a timeout of 0 still checks once.
  long long end = now_ms() + timeout_ms;
  for (;;) {
    if (f()) return true;
    if (now_ms() >= end) return false;
    usleep(2000);
  }
}

bool ends_with(const std::string &s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::unique_ptr<UsbLink> UsbLink::create(const std::string &device_path) {
  int m = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (m < 0) return nullptr;
  char name[128];
  // The slave cannot be opened until it is granted and unlocked, so this comes before the link is
  // published.
  if (grantpt(m) != 0 || unlockpt(m) != 0 || ptsname_r(m, name, sizeof name) != 0) {
    ::close(m);
    return nullptr;
  }
  // The result is ignored since there may be no old link; if something stays in the way, symlink()
  // fails.
  unlink(device_path.c_str());
  if (symlink(name, device_path.c_str()) != 0) {
    ::close(m);
    return nullptr;
  }
  return std::unique_ptr<UsbLink>(new UsbLink(m, device_path));
}

// Only the descriptor goes; the symlink at `path_` stays until a later create() replaces it.
UsbLink::~UsbLink() {
  close();
}

void UsbLink::close() {
  if (master_ >= 0) ::close(master_);
  // Makes a second close() harmless and lets the waits and reads see that the link is gone.
  master_ = -1;
}

bool UsbLink::wait_port_open(int timeout_ms) const {
  return wait_for(timeout_ms, [&] { return master_ >= 0 && phone_side_open(master_); });
}

bool UsbLink::wait_port_closed(int timeout_ms) const {
  return wait_for(timeout_ms, [&] { return master_ >= 0 && !phone_side_open(master_); });
}

bool UsbLink::wait_raw(int timeout_ms) const {
  // With ICRNL set, a "\r" from the PC would reach the phone as "\n", and OPOST could alter the
  // phone's line ends.
  return wait_for(timeout_ms, [&] {
    struct termios t;
    // On the master this reads the phone side's settings.
    return master_ >= 0 && tcgetattr(master_, &t) == 0 && !(t.c_lflag & (ECHO | ICANON)) &&
           !(t.c_iflag & ICRNL) && !(t.c_oflag & OPOST);
  });
}

// A write may take only part of the bytes, so the rest is retried. After false, some may already
// have gone out.
bool UsbLink::send(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = write(master_, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<size_t>(w);
  }
  return true;
}

std::string UsbLink::read_while(int timeout_ms, bool (*done)(const std::string &, const void *),
                                const void *arg, size_t limit) {
  std::string got;
  long long end = now_ms() + timeout_ms;
  char buf[65536];
  // Tested before any reading, so a condition that already holds, such as zero bytes wanted,
  // leaves the port untouched.
  while (!done(got, arg)) {
    long long left = end - now_ms();
    if (left <= 0 || master_ < 0) break;
    struct pollfd p {
      master_, POLLIN, 0
    };
    // Waits in slices of at most 20 ms, so the deadline and `master_` are looked at again in
    // between.
    int r = poll(&p, 1, static_cast<int>(left < 20 ? left : 20));
    if (r <= 0 || !(p.revents & POLLIN)) continue;
    // Never asks for more than the limit leaves: with a limit of 10 and 4 bytes read, room is 6
    // and later bytes stay in the port.
    size_t room = limit - got.size() < sizeof buf ? limit - got.size() : sizeof buf;
    ssize_t n = read(master_, buf, room);
    if (n > 0) got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

std::string UsbLink::read_exact(size_t n, int timeout_ms) {
  // The conditions are plain function pointers and cannot capture, so `n` travels as `arg`; here
  // it is the limit as well.
  return read_while(
      timeout_ms,
      [](const std::string &s, const void *a) {
        return s.size() >= *static_cast<const size_t *>(a);
      },
      &n, n);
}

std::string UsbLink::read_at_least(size_t n, int timeout_ms) {
  return read_while(
      timeout_ms,
      [](const std::string &s, const void *a) {
        return s.size() >= *static_cast<const size_t *>(a);
      },
      &n);
}

// The suffix counts only at the very end of what was read; bytes arriving behind it in the same
// read keep the loop going.
std::string UsbLink::read_until(std::string_view suffix, int timeout_ms) {
  return read_while(
      timeout_ms,
      [](const std::string &s, const void *a) {
        return ends_with(s, *static_cast<const std::string_view *>(a));
      },
      &suffix);
}

std::string UsbLink::read_for(int ms) {
  return read_while(
      ms, [](const std::string &, const void *) { return false; }, nullptr);
}

std::string UsbLink::at(std::string_view command, int timeout_ms) {
  std::string line(command);
  line += "\r";
  // An empty result means either that sending failed or that nothing came in time.
  if (!send(line)) return "";
  return read_while(
      timeout_ms,
      [](const std::string &s, const void *) {
        return ends_with(s, "\r\nOK\r\n") || ends_with(s, "ERROR\r\n");
      },
      nullptr);
}

bool UsbLink::dial(std::string_view dial, int timeout_ms, std::string *seen) {
  std::string line(dial);
  line += "\r";
  if (!send(line)) return false;
  std::string got = read_while(
      timeout_ms,
      [](const std::string &s, const void *) {
        // CONNECT is searched for anywhere because call data may follow it in the same read; that
        // data then ends up in `seen`. Its line end is awaited so that text behind the word is
        // complete.
        size_t c = s.find("CONNECT");
        return (c != std::string::npos && s.find("\r\n", c) != std::string::npos) ||
               ends_with(s, "ERROR\r\n") || ends_with(s, "NO CARRIER\r\n") ||
               ends_with(s, "BUSY\r\n");
      },
      nullptr);
  if (seen) *seen = got;
  // The loop also ends on refusal or timeout, so success is tested again.
  size_t c = got.find("CONNECT");
  return c != std::string::npos && got.find("\r\n", c) != std::string::npos;
}

std::string printable(std::string_view bytes) {
  std::string r;
  for (unsigned char c : bytes) {
    // The backslash is escaped too, as \x5C, so it cannot be mistaken for the start of an escape.
    // The unsigned type keeps bytes from 0x80 up at two digits.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      r.push_back(static_cast<char>(c));
    } else {
      char b[8];
      snprintf(b, sizeof b, "\\x%02X", c);
      r += b;
    }
  }
  return r;
}

}  // namespace pcsuite
