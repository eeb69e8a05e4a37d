// Port operations: the line-signal ioctls of serial ports. Product code
// calls handset_port_ioctl() where it would call ioctl(); the default table
// calls the kernel, tests install their own.
#ifndef HANDSET_PORTOPS_H
#define HANDSET_PORTOPS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct handset_port_ops {
  // Same contract as ioctl(2): -1 with errno set on failure.
  int (*ioctl)(void *ctx, int fd, unsigned long request, uintptr_t arg);
  void *ctx;
};

int handset_port_ioctl(int fd, unsigned long request, uintptr_t arg);
// Installs `ops` (copied); NULL puts the kernel back.
void handset_set_port_ops(const struct handset_port_ops *ops);

#ifdef __cplusplus
}
#endif

#endif
