// kvdmobex (or a build of it with test services) as its own process under a
// temporary root, with its log in a file the test reads.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

class AgentProcess {
 public:
  // `env`: extra HANDSET_ settings (name without the prefix, value).
  AgentProcess(const char *program, std::vector<std::pair<std::string, std::string>> env = {});
  ~AgentProcess();
  AgentProcess(const AgentProcess &) = delete;
  AgentProcess &operator=(const AgentProcess &) = delete;

  pid_t pid() const { return pid_; }
  const std::string &root() const { return root_; }
  std::string log() const;
  size_t count(const std::string &text) const;
  // Waits until `text` stands in the log `times` times (10 s at most).
  bool waitFor(const std::string &text, size_t times = 1) const;
  bool running() const;

 private:
  std::string root_;
  pid_t pid_ = -1;
};
