// Test form of the port operations: answers from a script and a record of
// every call. Installed for its lifetime.
#pragma once

#include <stdint.h>

#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace handset {

struct PortCall {
  int fd;
  unsigned long request;
  // The value passed: for the TIOCM* requests the int the argument points
  // to (after the call for TIOCMGET), else the argument itself.
  long value;
  bool operator==(const PortCall &) const = default;
};

class PortOpsScript {
 public:
  PortOpsScript();
  ~PortOpsScript();
  PortOpsScript(const PortOpsScript &) = delete;
  PortOpsScript &operator=(const PortOpsScript &) = delete;

  // TIOCMGET reports these line bits (default 0).
  void set_lines(int bits);
  // Calls with this request fail with errno `err`.
  void fail(unsigned long request, int err);
  std::vector<PortCall> calls() const;

  int call(int fd, unsigned long request, uintptr_t arg);

 private:
  mutable std::mutex lock_;
  int lines_ = 0;
  std::map<unsigned long, int> failures_;
  std::vector<PortCall> calls_;
};

}  // namespace handset
