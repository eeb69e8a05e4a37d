// The device table: open, close, read, write and ioctl of the kernel devices
// the product drives. By default every call is the kernel's own; simulated
// devices (see handset/sim_device.h) take the place of the paths they are
// registered or served at.
#ifndef HANDSET_DEVICES_H
#define HANDSET_DEVICES_H

#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

// `path` is the device's path as opened (after handset_path()). Results and
// errno as the kernel's calls give them.
int handset_dev_open(const char *path, int flags);
int handset_dev_close(int fd);
ssize_t handset_dev_read(int fd, void *buf, size_t count);
ssize_t handset_dev_write(int fd, const void *buf, size_t count);
int handset_dev_ioctl(int fd, unsigned long request, void *arg);

// A simulated device given as C callbacks, for a stand-in vendor library
// that hosts its chip in the program's process: the library finds this
// function in the program at run time, so program and library share one
// table. Results are >= 0 or -errno; a null callback answers -ENOSYS (open:
// 0). Registering a path again replaces the device; `ctx` is not owned.
struct handset_dev_ops {
  int (*open)(void *ctx);
  void (*close)(void *ctx);
  int (*ioctl)(void *ctx, unsigned long request, void *arg);
};
int handset_dev_register_ops(const char *path, const struct handset_dev_ops *ops, void *ctx);
void handset_dev_unregister_ops(const char *path);

#ifdef __cplusplus
}
#endif

#endif
