// The router's end of the sync-agent link, for tests: binds and listens on
// "<root>/data/.pcsync_stream", signals the agent, accepts it, reads its AT
// result and then carries the PC's OBEX packets.
#pragma once

#include <sys/types.h>

#include <string>

#include "obex_session.h"

namespace fake_router {

using obex_client::Bytes;

class FakeRouter : public obex_client::Link {
 public:
  explicit FakeRouter(const std::string &root, int timeoutMs = 10000);
  ~FakeRouter() override;
  FakeRouter(const FakeRouter &) = delete;
  FakeRouter &operator=(const FakeRouter &) = delete;

  bool listening() const { return listen_ >= 0; }
  const std::string &socketPath() const { return path_; }
  // SIGUSR1 to the agent, then accept; false when it does not connect.
  bool wake(pid_t agent);
  bool accept();
  // Reads the agent's answer to the start: "\r\nOK\r\n" or "\r\nERROR\r\n"
  // (empty on time-out).
  std::string atResult();
  // wake + accept + atResult == "\r\nOK\r\n".
  bool start(pid_t agent);

  void send(const Bytes &packet) override;
  Bytes receive() override;        // one OBEX packet by its length field
  Bytes receiveAvailable(int ms);  // whatever arrives within ms
  // True when the agent closed its end within the time-out.
  bool waitClosed();
  void closeLink();
  int linkFd() const { return link_; }

 private:
  bool readExact(uint8_t *out, size_t n);
  std::string path_;
  int listen_ = -1;
  int link_ = -1;
  int timeoutMs_;
};

}  // namespace fake_router
