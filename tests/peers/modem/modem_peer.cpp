/*
 * Imitates a modem behind two pseudo-terminals and a Unix radio socket. The port thread reads the
 * data port and feeds on_bytes, which treats bytes as AT commands until ATD, then as call data
 * until the +++ escape; the radio thread accepts clients and records their OEM frames. Both
 * threads and the test's calls share state under lock_, and changed_ wakes the wait methods.
 * write_lock_ is taken inside lock_, not the other way round, and the threads are joined with
 * lock_ free.
 */
#include "modem_peer.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>

#include "ril_wire.h"

namespace modempeer {

namespace {

long long now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A pseudo-terminal whose slave is linked at `link`; the master, or -1.
int make_pty(const std::string &link, std::string *device, bool raw) {
  int m = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (m < 0) return -1;
  char name[128];
  if (grantpt(m) != 0 || unlockpt(m) != 0 || ptsname_r(m, name, sizeof name) != 0) {
    close(m);
    return -1;
  }
  if (raw) {
    // The data port is no terminal on the phone: bytes cross unchanged.
    struct termios t;
    if (tcgetattr(m, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(m, TCSANOW, &t);
    }
  }
  // Open and close the slave once: from then on the master reports a
  // hang-up exactly while nobody has the slave open.
  int s = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (s < 0) {
    close(m);
    return -1;
  }
  close(s);
  // The link is made under a temporary name and renamed over the old one, so whoever opens an
  // existing link finds a whole one, old or new.
  std::string tmp = link + ".new";
  unlink(tmp.c_str());
  if (symlink(name, tmp.c_str()) != 0 || rename(tmp.c_str(), link.c_str()) != 0) {
    close(m);
    return -1;
  }
  *device = name;
  return m;
}

bool make_pipe(int fds[2]) {
  return pipe2(fds, O_CLOEXEC) == 0;
}

void close_pipe(int fds[2]) {
  for (int i = 0; i < 2; ++i) {
    if (fds[i] >= 0) close(fds[i]);
    fds[i] = -1;
  }
}

// The byte makes the thread's poll return; the pipe is closed only after the join, so the thread
// never polls a closed descriptor. With no pipe and no thread this does nothing, so repeated calls
// are fine. The caller must not hold lock_, which the thread may need to get out.
void stop(int fds[2], std::thread &t) {
  if (fds[1] >= 0) {
    char b = 1;
    ssize_t w = write(fds[1], &b, 1);
    (void)w;
  }
  if (t.joinable()) t.join();
  close_pipe(fds);
}

std::string upper(const std::string &s) {
  std::string r = s;
  for (char &c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string ints(std::initializer_list<int32_t> values) {
  std::string p;
  for (int32_t v : values) rilwire::put_u32(p, static_cast<uint32_t>(v));
  return p;
}

}  // namespace

Modem::Modem(const Options &options) : options_(options) {}

// A failure returns nullptr, and the destructor of m then undoes what was set up so far. The radio
// thread starts last, when listen_ and the stop pipe are ready; an empty radio_socket means no
// thread and no listener.
std::unique_ptr<Modem> Modem::create(const Options &options) {
  std::unique_ptr<Modem> m(new Modem(options));
  if (!m->come_back()) return nullptr;
  if (!options.radio_socket.empty()) {
    std::string path = options.root + options.radio_socket;
    struct sockaddr_un addr;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return nullptr;
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    unlink(path.c_str());
    m->listen_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m->listen_ < 0 || bind(m->listen_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        listen(m->listen_, 8) != 0 || !make_pipe(m->radio_stop_))
      return nullptr;
    m->radio_thread_ = std::thread(&Modem::serve_radio, m.get(), m->radio_stop_[0]);
  }
  return m;
}

// close_ports comes first because its hang_up may still write to clients_; the descriptors are
// closed only once the radio thread, which polls them, has been joined.
Modem::~Modem() {
  close_ports();
  stop(radio_stop_, radio_thread_);
  for (int c : clients_) close(c);
  if (listen_ >= 0) {
    close(listen_);
    unlink((options_.root + options_.radio_socket).c_str());
  }
}

bool Modem::come_back() {
  close_ports();
  std::string data_device;
  control_ = make_pty(options_.root + "/dev/ttySMD0", &control_device_, false);
  data_ = make_pty(options_.root + "/dev/smd0", &data_device, true);
  if (control_ < 0 || data_ < 0 || !make_pipe(port_stop_)) {
    close_ports();
    return false;
  }
  port_thread_ = std::thread(&Modem::serve_ports, this, port_stop_[0]);
  return true;
}

void Modem::go_away() {
  close_ports();
}

void Modem::close_ports() {
  // Joined before lock_ is taken: serve_ports takes lock_ itself, so the other order could wait
  // forever.
  stop(port_stop_, port_thread_);
  std::lock_guard<std::mutex> l(lock_);
  bool had = data_ >= 0;
  if (control_ >= 0) close(control_);
  if (data_ >= 0) close(data_);
  control_ = data_ = -1;
  if (had) {
    unlink((options_.root + "/dev/ttySMD0").c_str());
    unlink((options_.root + "/dev/smd0").c_str());
    // The call is gone with the modem.
    hang_up();
  }
}

int Modem::data_port_opens() const {
  std::lock_guard<std::mutex> l(lock_);
  return opens_;
}

std::string Modem::control_device() const {
  std::lock_guard<std::mutex> l(lock_);
  return control_device_;
}

// f runs with lock_ held, so it reads the fields directly and must not call a method that locks,
// such as data_size.
template <typename F>
bool Modem::wait(int timeout_ms, F f) const {
  std::unique_lock<std::mutex> l(lock_);
  return changed_.wait_for(l, std::chrono::milliseconds(timeout_ms), [&] { return f(); });
}

bool Modem::wait_quiet(int timeout_ms) const {
  long long until = now_ms() + timeout_ms;
  std::unique_lock<std::mutex> l(lock_);
  for (;;) {
    long long now = now_ms();
    // With a guard of 1000 ms and the last byte 300 ms ago, left is 700. A byte during the wait
    // moves last_byte_ms_, so the loop works it out anew; the wait takes the shorter of left and
    // the caller's remaining time.
    long long left = last_byte_ms_ + options_.guard_ms - now;
    if (left <= 0) return true;
    if (now >= until) return false;
    changed_.wait_for(l, std::chrono::milliseconds(left < until - now ? left : until - now));
  }
}

bool Modem::wait_data_port_opens(int count, int timeout_ms) const {
  return wait(timeout_ms, [&] { return opens_ >= count; });
}

void Modem::serve_ports(int stop_fd) {
  bool was_open = false;
  char buf[65536];
  for (;;) {
    int timeout = -1;
    {
      std::lock_guard<std::mutex> l(lock_);
      // Only a possible escape needs a clock: three pluses after a silence wait for the rest of
      // the guard time. Otherwise poll on an open port sleeps until bytes, a hang-up or the stop
      // byte.
      if (pluses_ == 3 && plus_after_guard_) {
        long long left = last_byte_ms_ + options_.guard_ms - now_ms();
        timeout = left > 0 ? static_cast<int>(left) : 0;
      }
    }
    struct pollfd p[2] = {{data_, POLLIN, 0}, {stop_fd, POLLIN, 0}};
    int r = poll(p, 2, was_open ? timeout : 2);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (p[1].revents & POLLIN)) return;
    // The master hangs up while nobody has the slave open.
    bool open_now = !(p[0].revents & POLLHUP);
    if (open_now != was_open) {
      std::lock_guard<std::mutex> l(lock_);
      if (open_now) ++opens_;
      changed_.notify_all();
    }
    was_open = open_now;
    if (!open_now) {
      struct pollfd s {
        stop_fd, POLLIN, 0
      };
      // A hang-up makes the poll above return at once, so this 2 ms wait on the stop pipe alone
      // keeps the loop from spinning while the port is closed.
      if (poll(&s, 1, 2) > 0) return;
      continue;
    }
    if (p[0].revents & POLLIN) {
      ssize_t n = read(data_, buf, sizeof buf);
      if (n > 0) on_bytes(buf, static_cast<size_t>(n));
    } else if (r == 0) {
      on_guard_elapsed();
    }
  }
}

bool Modem::write_data(std::string_view bytes) {
  // Keeps each message whole: the test's thread may send while the port thread answers. lock_ is
  // not taken here, since on_bytes and others call this holding it.
  std::lock_guard<std::mutex> w(write_lock_);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(data_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A data call's bytes: recorded (and looped back) whole; only the trailing
// run of '+' matters for the escape.
void Modem::on_call_bytes(const char *data, size_t n) {
  long long now = now_ms();
  size_t plus_run = 0;
  while (plus_run < n && data[n - 1 - plus_run] == '+') ++plus_run;
  // A chunk of nothing but pluses adds to earlier ones: "+" then "++" makes 3, and the silence is
  // judged before the first. "ab++" sets 2 but clears plus_after_guard_, so one more '+' makes no
  // escape; "++++" passes 3 and resets to 0.
  if (plus_run == n) {
    if (pluses_ == 0) plus_after_guard_ = now - last_byte_ms_ >= options_.guard_ms;
    pluses_ += static_cast<int>(n);
  } else {
    pluses_ = static_cast<int>(plus_run);
    plus_after_guard_ = false;
  }
  if (pluses_ > 3) pluses_ = 0;
  last_byte_ms_ = now;
  received_.append(data, n);
  if (loopback_) write_data(std::string_view(data, n));
}

void Modem::on_bytes(const char *data, size_t n) {
  std::lock_guard<std::mutex> l(lock_);
  std::string echo;
  for (size_t i = 0; i < n; ++i) {
    if (data_mode_) {
      // ATD may turn on data mode in the middle of a chunk; what follows its '\r' is already call
      // data and goes over whole, without echo.
      on_call_bytes(data + i, n - i);
      break;
    }
    char c = data[i];
    if (echo_) echo.push_back(c);
    if (c == '\r') {
      if (!echo.empty()) write_data(echo);
      echo.clear();
      std::string line;
      line.swap(line_);
      on_command(line);
    } else if (!(c == '\n' && line_.empty()) && line_.size() < 1024) {
      // Skips the '\n' of a "\r\n" ending, which would otherwise open the next line; characters
      // past 1024 are dropped, though still echoed.
      line_.push_back(c);
    }
  }
  if (!echo.empty()) write_data(echo);
  changed_.notify_all();
}

// Under lock_.
void Modem::on_command(const std::string &line) {
  if (line.empty()) return;
  // Kept as typed, and wait_command compares exactly, although the matching below ignores case.
  commands_.push_back(line);
  std::string u = upper(line);
  static constexpr char kOk[] = "\r\nOK\r\n";
  if (u == "AT" || u == "ATZ" || u.rfind("AT+CGDCONT=", 0) == 0) {
    write_data(kOk);
  } else if (u == "ATE0" || u == "ATE1") {
    echo_ = u == "ATE1";
    write_data(kOk);
  } else if (u == "ATI") {
    write_data("\r\n" + options_.identity + "\r\n\r\nOK\r\n");
  } else if (u.rfind("ATD", 0) == 0) {
    write_data("\r\nCONNECT 115200\r\n");
    data_mode_ = true;
    call_up_ = true;
    pluses_ = 0;
    // Counts as a byte, so an escape needs the full guard time after CONNECT.
    last_byte_ms_ = now_ms();
    for (int c : clients_) rilwire::write_all(c, rilwire::frame(kDunState, ints({1})));
  } else if (u == "ATH" || u == "ATH0") {
    write_data(kOk);
    hang_up();
  } else {
    write_data("\r\nERROR\r\n");
  }
}

// Under lock_: the carrier drops.
void Modem::hang_up() {
  // data_mode_ and call_up_ part ways after an escape: commands are read again while the call
  // stands. So ATH then still reports the drop to the radio clients, and a second ATH reports
  // nothing.
  data_mode_ = false;
  if (!call_up_) return;
  call_up_ = false;
  for (int c : clients_) rilwire::write_all(c, rilwire::frame(kDunState, ints({0})));
}

void Modem::on_guard_elapsed() {
  std::lock_guard<std::mutex> l(lock_);
  if (!(data_mode_ && pluses_ == 3 && plus_after_guard_)) return;
  if (now_ms() - last_byte_ms_ < options_.guard_ms) return;
  // The escape is no data of the call.
  received_.resize(received_.size() >= 3 ? received_.size() - 3 : 0);
  pluses_ = 0;
  data_mode_ = false;
  write_data("\r\nOK\r\n");
  changed_.notify_all();
}

bool Modem::send_unsolicited(std::string_view line) {
  return write_data("\r\n" + std::string(line) + "\r\n");
}

std::vector<std::string> Modem::commands() const {
  std::lock_guard<std::mutex> l(lock_);
  return commands_;
}

bool Modem::wait_command(std::string_view line, int timeout_ms) const {
  return wait(timeout_ms, [&] {
    for (const std::string &c : commands_)
      if (c == line) return true;
    return false;
  });
}

bool Modem::in_data_mode() const {
  std::lock_guard<std::mutex> l(lock_);
  return data_mode_;
}

bool Modem::wait_data_mode(bool on, int timeout_ms) const {
  return wait(timeout_ms, [&] { return data_mode_ == on; });
}

void Modem::set_loopback(bool on) {
  std::lock_guard<std::mutex> l(lock_);
  loopback_ = on;
}

bool Modem::send_data(std::string_view bytes) {
  return write_data(bytes);
}

std::string Modem::take_data() {
  std::lock_guard<std::mutex> l(lock_);
  std::string d;
  d.swap(received_);
  return d;
}

size_t Modem::data_size() const {
  std::lock_guard<std::mutex> l(lock_);
  return received_.size();
}

bool Modem::wait_data_size(size_t n, int timeout_ms) const {
  return wait(timeout_ms, [&] { return received_.size() >= n; });
}

// The next n connections are accepted and closed without the ready frame; connects_ counts them
// too.
void Modem::refuse_connects(int n) {
  std::lock_guard<std::mutex> l(lock_);
  refuse_ = n;
}

int Modem::connects_seen() const {
  std::lock_guard<std::mutex> l(lock_);
  return connects_;
}

bool Modem::wait_radio_client(int timeout_ms) const {
  return wait(timeout_ms, [&] { return !clients_.empty(); });
}

bool Modem::send_event(uint32_t id, std::string_view payload) {
  std::lock_guard<std::mutex> l(lock_);
  bool ok = !clients_.empty();
  // The write comes before && ok, so a failed client does not keep the others from getting the
  // event.
  for (int c : clients_) ok = rilwire::write_all(c, rilwire::frame(id, payload)) && ok;
  return ok;
}

bool Modem::send_event_ints(uint32_t id, std::initializer_list<int32_t> values) {
  return send_event(id, ints(values));
}

std::vector<std::string> Modem::oem_records() const {
  std::lock_guard<std::mutex> l(lock_);
  return oem_;
}

bool Modem::wait_oem_records(size_t n, int timeout_ms) const {
  return wait(timeout_ms, [&] { return oem_.size() >= n; });
}

void Modem::serve_radio(int stop_fd) {
  for (;;) {
    // Rebuilt each turn: 0 is the stop pipe, 1 the listener, clients from 2 on. A client accepted
    // in this turn is polled in the next.
    std::vector<struct pollfd> p = {{stop_fd, POLLIN, 0}, {listen_, POLLIN, 0}};
    {
      std::lock_guard<std::mutex> l(lock_);
      for (int c : clients_) p.push_back({c, POLLIN, 0});
    }
    int r = poll(p.data(), p.size(), -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (p[0].revents & POLLIN)) return;
    if (p[1].revents & POLLIN) {
      int c = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) {
        std::lock_guard<std::mutex> l(lock_);
        ++connects_;
        if (refuse_ > 0) {
          --refuse_;
          close(c);
        } else if (rilwire::write_all(c, rilwire::frame(rilwire::kReady, ""))) {
          clients_.push_back(c);
        } else {
          close(c);
        }
        changed_.notify_all();
      }
    }
    for (size_t i = 2; i < p.size(); ++i) {
      if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      uint32_t id;
      std::string payload;
      // Read without lock_, as it may wait for the rest of a frame while the test's calls need the
      // lock.
      bool ok = rilwire::read_frame(p[i].fd, &id, &payload);
      std::lock_guard<std::mutex> l(lock_);
      if (ok && id == rilwire::kOemHookRaw) oem_.push_back(payload);
      // Closed and removed under one hold of lock_, so send_event and hang_up can't write to a
      // descriptor closed here.
      if (!ok) {
        close(p[i].fd);
        for (size_t k = 0; k < clients_.size(); ++k)
          if (clients_[k] == p[i].fd) clients_.erase(clients_.begin() + static_cast<long>(k));
      }
      changed_.notify_all();
    }
  }
}

}  // namespace modempeer
