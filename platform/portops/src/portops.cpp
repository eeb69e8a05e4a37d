#include "handset/portops.h"

#include <sys/ioctl.h>

#include <atomic>

namespace {

int kernel_ioctl(void *, int fd, unsigned long request, uintptr_t arg) {
  return ioctl(fd, request, arg);
}

struct Table {
  handset_port_ops ops;
};

// Tables are never freed: a caller may still be inside the previous one.
std::atomic<const Table *> g_table{nullptr};

}  // namespace

extern "C" int handset_port_ioctl(int fd, unsigned long request, uintptr_t arg) {
  const Table *t = g_table.load(std::memory_order_acquire);
  if (!t) return kernel_ioctl(nullptr, fd, request, arg);
  return t->ops.ioctl(t->ops.ctx, fd, request, arg);
}

extern "C" void handset_set_port_ops(const struct handset_port_ops *ops) {
  g_table.store(ops ? new Table{*ops} : nullptr, std::memory_order_release);
}
