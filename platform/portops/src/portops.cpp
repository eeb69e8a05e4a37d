// Port operations as the product uses them: the line-signal ioctls of serial ports.
#include "handset/portops.h"

#include <sys/ioctl.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

int kernel_ioctl(void *, int fd, unsigned long request, uintptr_t arg) {
  return ioctl(fd, request, arg);
}

struct Table {
  handset_port_ops ops;
};

// Tables are kept to the end: a caller may still be inside an earlier one.
std::mutex g_lock;
std::vector<std::unique_ptr<Table>> g_installed;
std::atomic<const Table *> g_table{nullptr};

}  // namespace

extern "C" int handset_port_ioctl(int fd, unsigned long request, uintptr_t arg) {
  const Table *t = g_table.load(std::memory_order_acquire);
  if (!t) return kernel_ioctl(nullptr, fd, request, arg);
  return t->ops.ioctl(t->ops.ctx, fd, request, arg);
}

extern "C" void handset_set_port_ops(const struct handset_port_ops *ops) {
  if (!ops) {
    g_table.store(nullptr, std::memory_order_release);
    return;
  }
  std::lock_guard<std::mutex> lock(g_lock);
  g_installed.push_back(std::make_unique<Table>(Table{*ops}));
  g_table.store(g_installed.back().get(), std::memory_order_release);
}
