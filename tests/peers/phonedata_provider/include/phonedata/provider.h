// The stand-in phone-data provider: a TCP server on loopback that answers the
// provider's numbered commands over an in-memory phone, records every raw
// request and can be scripted for faults. One connection is served at a
// time, as the agent keeps one.
#pragma once

#include <stdint.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "phonedata/phone.h"

namespace phonedata {

struct Faults {
  uint32_t delayMs = 0;         // before every answer
  bool noReply = false;         // take requests, answer nothing
  bool cutBeforeReply = false;  // close the connection instead of answering
  bool cutAfterStatus = false;  // send the status line, then close
  uint32_t requests = 0;        // apply to this many requests only (0: until changed)
};

class Provider {
 public:
  // Port 0 takes a free port.
  explicit Provider(uint16_t port = 0);
  ~Provider();
  Provider(const Provider &) = delete;
  Provider &operator=(const Provider &) = delete;

  uint16_t port() const { return port_; }

  // Runs `fn` on the phone under the lock the serving thread holds while it
  // answers, so a test may fill, change and inspect the phone from any
  // thread while the agent talks to the provider. Returns what `fn` returns;
  // `fn` must not wait for a reply from the provider.
  template <typename Fn>
  auto withPhone(Fn &&fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    return fn(phone_);
  }
  // A copy of the phone, taken under that lock.
  Phone snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return phone_;
  }

  // Waits until `done(phone)` holds, checked under that lock now and after
  // every request answered and every connection ended; false when it still
  // does not hold after `limit`, a bound for a hung peer only.
  template <typename Pred>
  bool waitPhone(Pred &&done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return done(static_cast<const Phone &>(phone_)); });
  }

  // Every request as received: the text with CR LF LF, then any raw block.
  std::vector<std::string> requests() const;
  void clearRequests();
  // Whether requests are recorded (on from the start). A long-running user
  // such as a fuzz target turns it off, so the record does not grow without end.
  void recordRequests(bool on);
  size_t connections() const { return connections_.load(); }

  void setFaults(const Faults &faults);
  // The next requests get these bytes as they stand, one reply per request.
  void script(const std::string &reply);

 private:
  void serve();
  bool serveConnection(int fd);
  bool readRequest(int fd, std::string &buffer, Request &request, std::string &raw);
  bool waitDelay(uint32_t ms);

  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connFd_{-1};
  std::atomic<size_t> connections_{0};
  mutable std::mutex mutex_;  // the phone, faults, script and requests
  std::condition_variable wake_;
  std::condition_variable changed_;  // a request answered or a connection ended
  Phone phone_;
  Faults faults_;
  std::deque<std::string> scripted_;
  std::vector<std::string> requests_;
  bool record_ = true;
  std::thread thread_;
};

}  // namespace phonedata
