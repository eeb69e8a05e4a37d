/*
 * Plays the agent's end of the router link. Signal handlers only add to process-wide counters;
 * start_session waits for the start count to move, connects to the socket under the handset root
 * and sends the OK result. The send and receive methods then share fd_, which close() sets to -1,
 * and the receiving ones poll against one monotonic deadline, so an interrupted or partial read
 * does not extend the wait.
 */
#include "fake_agent.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "handset/settings.h"

namespace fakeagent {

namespace {

std::atomic<int> g_starts{0};
std::atomic<int> g_stops{0};

void on_usr1(int) {
  g_starts.fetch_add(1);
}
void on_usr2(int) {
  g_stops.fetch_add(1);
}

long long now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// fclose flushes the buffer, so its result counts too: a full disk may show only there. It runs
// before ok is tested, so a short write still closes the file.
bool write_file(const std::string &path, const std::string &text) {
  FILE *f = fopen(path.c_str(), "we");
  if (!f) return false;
  bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  return fclose(f) == 0 && ok;
}

}  // namespace

// The mkdir results are ignored because the directories may exist already; if one is really
// missing, write_file fails and the result is false. mkdir makes one level, so the parent of
// proc_dir must exist.
bool write_proc_entry(const std::string &proc_dir, pid_t pid, const std::string &name, uid_t uid) {
  mkdir(proc_dir.c_str(), 0755);
  std::string dir = proc_dir + "/" + std::to_string(pid);
  mkdir(dir.c_str(), 0755);
  std::string stat = std::to_string(pid) + " (" + name + ") S 1 1 1 0 -1\n";
  std::string u = std::to_string(uid);
  std::string status = "Name:\t" + name + "\nUid:\t" + u + "\t" + u + "\t" + u + "\t" + u + "\n";
  return write_file(dir + "/stat", stat) && write_file(dir + "/status", status);
}

FakeAgent::FakeAgent() {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sa.sa_handler = on_usr1;
  sigaction(SIGUSR1, &sa, nullptr);
  sa.sa_handler = on_usr2;
  sigaction(SIGUSR2, &sa, nullptr);
  seen_starts_ = g_starts.load();
}

FakeAgent::~FakeAgent() {
  close();
}

int FakeAgent::starts() const {
  return g_starts.load();
}
int FakeAgent::stops() const {
  return g_stops.load();
}

// Compares counts instead of clearing a flag, then catches up with the newest count: two starts
// since the last call, say from 3 to 5, give one true and not two.
bool FakeAgent::wait_start(int timeout_ms) {
  long long end = now_ms() + timeout_ms;
  while (g_starts.load() == seen_starts_) {
    if (now_ms() >= end) return false;
    usleep(1000);
  }
  seen_starts_ = g_starts.load();
  return true;
}

bool FakeAgent::connect() {
  close();
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  struct sockaddr_un addr;
  memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::string path = handset::path("/data/.pcsync_stream");
  if (path.size() >= sizeof addr.sun_path) return false;
  memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return ::connect(fd_, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr) == 0;
}

bool FakeAgent::start_session(int timeout_ms) {
  return wait_start(timeout_ms) && connect() && send("\r\nOK\r\n");
}

bool FakeAgent::send(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t s = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (s < 0 && errno == EINTR) continue;
    if (s <= 0) return false;
    done += static_cast<size_t>(s);
  }
  return true;
}

std::string FakeAgent::recv_exact(size_t n, int timeout_ms) {
  std::string got;
  long long end = now_ms() + timeout_ms;
  char buf[65536];
  while (got.size() < n && fd_ >= 0) {
    long long left = end - now_ms();
    if (left <= 0) break;
    struct pollfd p {
      fd_, POLLIN, 0
    };
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    // Asks for no more than is still missing, so bytes of a following packet stay in the socket
    // for the next call.
    size_t want = n - got.size() < sizeof buf ? n - got.size() : sizeof buf;
    ssize_t r = recv(fd_, buf, want, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got.append(buf, static_cast<size_t>(r));
  }
  return got;
}

std::string FakeAgent::recv_for(int ms) {
  std::string got;
  wait_closed(ms, &got);
  return got;
}

// An end of stream and a receive error both count as closed. False means the time ran out or there
// was no connection to begin with; bytes read until then are still in rest.
bool FakeAgent::wait_closed(int timeout_ms, std::string *rest) {
  long long end = now_ms() + timeout_ms;
  char buf[4096];
  while (fd_ >= 0) {
    long long left = end - now_ms();
    if (left <= 0) return false;
    struct pollfd p {
      fd_, POLLIN, 0
    };
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    ssize_t r = recv(fd_, buf, sizeof buf, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return true;
    if (rest) rest->append(buf, static_cast<size_t>(r));
  }
  return false;
}

void FakeAgent::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace fakeagent
