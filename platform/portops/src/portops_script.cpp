// Test form of the port operations: answers from a script and a record of calls.
#include "handset/portops_script.h"

#include <errno.h>
#include <sys/ioctl.h>

#include "handset/portops.h"

namespace handset {

namespace {

// Routes the process-wide port operations to a PortOpsScript object for as long as it lives. The
// constructor installs this trampoline with the object as context, and each port ioctl then
// reaches call, which answers from the scripted failures or the simulated line bits and records
// it. One mutex guards all of that state.
int trampoline(void *ctx, int fd, unsigned long request, uintptr_t arg) {
  return static_cast<PortOpsScript *>(ctx)->call(fd, request, arg);
}

bool takes_pointer(unsigned long request) {
  return request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
}

}  // namespace

PortOpsScript::PortOpsScript() {
  handset_port_ops ops{trampoline, this};
  handset_set_port_ops(&ops);
}

PortOpsScript::~PortOpsScript() {
  // Restores the kernel table, not an earlier script, so scripts do not nest. No call may still be
  // running in this object.
  handset_set_port_ops(nullptr);
}

void PortOpsScript::set_lines(int bits) {
  std::lock_guard<std::mutex> l(lock_);
  lines_ = bits;
}

void PortOpsScript::fail(unsigned long request, int err) {
  std::lock_guard<std::mutex> l(lock_);
  failures_[request] = err;
}

std::vector<PortCall> PortOpsScript::calls() const {
  std::lock_guard<std::mutex> l(lock_);
  return calls_;
}

int PortOpsScript::call(int fd, unsigned long request, uintptr_t arg) {
  std::lock_guard<std::mutex> l(lock_);
  int *p = takes_pointer(request) ? reinterpret_cast<int *>(arg) : nullptr;
  // Checked before the scripted failures, and recorded as 0 because there is nothing to read.
  if (takes_pointer(request) && !p) {
    calls_.push_back({fd, request, 0});
    errno = EFAULT;
    return -1;
  }
  auto f = failures_.find(request);
  // A scripted failure leaves the line bits as they were.
  if (f != failures_.end()) {
    calls_.push_back({fd, request, p ? *p : static_cast<long>(arg)});
    errno = f->second;
    return -1;
  }
  if (request == TIOCMGET)
    *p = lines_;
  else if (request == TIOCMSET)
    lines_ = *p;
  else if (request == TIOCMBIS)
    lines_ |= *p;
  else if (request == TIOCMBIC)
    lines_ &= ~*p;
  calls_.push_back({fd, request, p ? *p : static_cast<long>(arg)});
  return 0;
}

}  // namespace handset
