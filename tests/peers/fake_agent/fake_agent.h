// A stand-in sync agent: it takes the router's start and stop signals and
// connects to the router's socket like the agent does, then sends and
// receives what the test says. One per process (it owns SIGUSR1/SIGUSR2).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>
#include <string_view>

namespace fakeagent {

// Writes a process entry under `proc_dir` ("<root>/proc") so that the
// router finds `pid` by `name` and owner `uid`.
bool write_proc_entry(const std::string &proc_dir, pid_t pid, const std::string &name, uid_t uid);

class FakeAgent {
 public:
  FakeAgent();
  ~FakeAgent();
  FakeAgent(const FakeAgent &) = delete;
  FakeAgent &operator=(const FakeAgent &) = delete;

  // SIGUSR1 came (since the last call) within `timeout_ms`.
  bool wait_start(int timeout_ms);
  int starts() const;
  int stops() const;

  // Connects to "/data/.pcsync_stream" under HANDSET_ROOT.
  bool connect();
  // wait_start, connect, and the start result "\r\nOK\r\n".
  bool start_session(int timeout_ms);
  bool send(std::string_view bytes);
  std::string recv_exact(size_t n, int timeout_ms);
  std::string recv_for(int ms);
  // The router closed its end within `timeout_ms` (what arrives before the
  // end goes to `rest`).
  bool wait_closed(int timeout_ms, std::string *rest = nullptr);
  void close();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  int seen_starts_ = 0;
};

}  // namespace fakeagent
