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

#ifdef __cplusplus
}
#endif

#endif
