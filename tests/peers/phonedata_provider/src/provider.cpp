/*
 * Plays a phone's data service over loopback TCP. One background thread accepts a connection at a
 * time, cuts its byte stream into requests, and answers each with the oldest scripted reply or,
 * when none is queued, from the phone state. The test's own threads queue replies, set faults and
 * read the request log meanwhile, so that shared state is guarded by one mutex. Teardown sets the
 * stop flag first and then shuts the sockets down, which releases the thread from a blocking
 * accept or recv so that it can be joined.
 */
#include "phonedata/provider.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <pthread.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace phonedata {

namespace {

// Three bytes, CR LF LF, which is why readRequest drops end + 3 bytes once it has found them.
constexpr char kEnd[] = "\r\n\n";

bool sendAll(int fd, const std::string &bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    // MSG_NOSIGNAL turns a send to a closed peer into an error return; a SIGPIPE would by default
    // end the whole process.
    ssize_t r = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    at += static_cast<size_t>(r);
  }
  return true;
}

}  // namespace

Provider::Provider(uint16_t port) {
  listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
  if (listenFd_ < 0) throw std::runtime_error("socket");
  int one = 1;
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listenFd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
      listen(listenFd_, 4) != 0) {
    close(listenFd_);
    throw std::runtime_error("bind 127.0.0.1:" + std::to_string(port) + ": " + strerror(errno));
  }
  // With port 0 the kernel picks a free port, so the real number is read back here. The thread
  // starts last, when the socket and port_ are set.
  socklen_t len = sizeof addr;
  getsockname(listenFd_, reinterpret_cast<sockaddr *>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { serve(); });
}

Provider::~Provider() {
  stop_ = true;
  wake_.notify_all();
  shutdown(listenFd_, SHUT_RDWR);
  int fd = connFd_.load();
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
  thread_.join();
  // Closed only after the join, as serve() may still pass this descriptor to accept until then.
  close(listenFd_);
}

std::vector<std::string> Provider::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void Provider::clearRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.clear();
}

void Provider::recordRequests(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  record_ = on;
}

void Provider::setFaults(const Faults &faults) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_ = faults;
}

void Provider::script(const std::string &reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripted_.push_back(reply);
}

bool Provider::waitDelay(uint32_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Returns early when the provider stops, so a long delay does not hold up the destructor.
  wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_.load(); });
  return !stop_;
}

void Provider::serve() {
  pthread_setname_np(pthread_self(), "provider");
  while (!stop_) {
    int fd = accept(listenFd_, nullptr, nullptr);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;  // shut down
    }
    ++connections_;
    connFd_ = fd;
    bool more = serveConnection(fd);
    // Withdrawn before the close, so that a destructor loading it later finds -1 and not a number
    // the system may have reused.
    connFd_ = -1;
    close(fd);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      connectionEnded(phone_);
    }
    changed_.notify_all();
    if (!more) return;
  }
}

// Reads up to CR LF LF, then the raw block of an MMS write ("034<box><length>").
bool Provider::readRequest(int fd, std::string &buffer, Request &request, std::string &raw) {
  size_t end;
  while ((end = buffer.find(kEnd)) == std::string::npos) {
    char chunk[16384];
    ssize_t r = recv(fd, chunk, sizeof chunk, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(r));
  }
  std::string text = buffer.substr(0, end);
  // Bytes after the terminator stay in the buffer: they are the start of the raw block or of the
  // next request.
  buffer.erase(0, end + 3);
  request = Request{};
  request.code = text.size() >= 3 ? static_cast<uint32_t>(atoi(text.substr(0, 3).c_str())) : 0;
  request.arguments = text.size() > 3 ? text.substr(3) : "";
  raw = text + kEnd;
  if (request.code == 34) {
    size_t digits = request.arguments.size();
    while (digits > 0 && request.arguments[digits - 1] >= '0' &&
           request.arguments[digits - 1] <= '9')
      --digits;
    // For "034in12" the arguments are "in12", the scan stops at index 2 and n is 12. Without
    // trailing digits n is 0 and the raw block is empty.
    size_t n = static_cast<size_t>(atol(request.arguments.c_str() + digits));
    while (buffer.size() < n) {
      char chunk[16384];
      ssize_t r = recv(fd, chunk, sizeof chunk, 0);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      buffer.append(chunk, static_cast<size_t>(r));
    }
    request.raw = buffer.substr(0, n);
    buffer.erase(0, n);
    raw += request.raw;
  }
  return true;
}

// Returns false when the provider is stopping.
bool Provider::serveConnection(int fd) {
  std::string buffer;
  for (;;) {
    Request request;
    std::string raw;
    if (!readRequest(fd, buffer, request, raw)) return !stop_;
    std::string reply;
    Faults faults;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (record_) requests_.push_back(raw);
      faults = faults_;
      // The copy above is taken before the countdown, so with a count of 1 this request still gets
      // the faults and the next one does not.
      if (faults_.requests > 0 && --faults_.requests == 0) faults_ = Faults{};
      if (!scripted_.empty()) {
        reply = scripted_.front();
        scripted_.pop_front();
      } else {
        reply = answer(phone_, request);
      }
    }
    changed_.notify_all();
    if (faults.delayMs && !waitDelay(faults.delayMs)) return false;
    if (faults.noReply) continue;
    if (faults.cutBeforeReply) return !stop_;
    if (faults.cutAfterStatus) {
      // Sends through the first newline: "200\nabc" goes out as "200\n". Without a newline, npos +
      // 1 wraps to 0 and nothing is sent.
      sendAll(fd, reply.substr(0, reply.find('\n') + 1));
      return !stop_;
    }
    if (!sendAll(fd, reply)) return !stop_;
  }
}

}  // namespace phonedata
