// The path table: one descriptor per handle, opened on the path kept in slot 13.
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "mem.h"
#include "sthmb/sthmb.h"

namespace {
struct path_handle {
  int fd;
};

// A null handle becomes -1, so the fd < 0 test in the functions below covers it as well.
int fd_of(void *handle) {
  return handle == nullptr ? -1 : static_cast<path_handle *>(handle)->fd;
}

// 64-bit positions on the 32-bit phone too.
int64_t seek64(int fd, int64_t pos, int whence) {
  return static_cast<int64_t>(lseek64(fd, static_cast<off64_t>(pos), whence));
}
}  // namespace

extern "C" {

// Each call makes its own handle with its own descriptor and file position. The caller releases it
// with sthmb_file_close; null means no path, no memory or a failed open.
void *sthmb_file_open(const mfal_ops *table, int mode) {
  if (table == nullptr || table->priv == nullptr) return nullptr;
  auto *h = static_cast<path_handle *>(sthmb_malloc(sizeof(path_handle)));
  if (h == nullptr) return nullptr;
  h->fd = -1;
  const char *path = static_cast<const char *>(table->priv);
  if (mode & MFAL_MODE_RDWR) {
    // Creates a missing file, readable and writable by its owner alone. There is no O_TRUNC, so
    // existing content stays.
    h->fd = open(path, O_RDWR | O_CREAT | O_LARGEFILE | O_CLOEXEC, 0600);
  } else {
    h->fd = open(path, O_RDONLY | O_LARGEFILE | O_CLOEXEC);
  }
  if (h->fd < 0) {
    sthmb_free(h);
    return nullptr;
  }
  return h;
}

void sthmb_file_close(void *handle) {
  if (handle == nullptr) return;
  int fd = fd_of(handle);
  if (fd != -1) close(fd);
  sthmb_free(handle);
}

// One read call: the count can be less than len, 0 means end of file (or len 0), and -1 is an
// error.
int sthmb_file_read(void *handle, void *buf, int len) {
  int fd = fd_of(handle);
  if (fd < 0 || buf == nullptr || len < 0) return -1;
  return static_cast<int>(read(fd, buf, static_cast<size_t>(len)));
}

// Also a single call, so fewer bytes than len may be written and the caller must look at the
// count.
int sthmb_file_write(void *handle, const void *buf, int len) {
  int fd = fd_of(handle);
  if (fd < 0 || buf == nullptr || len < 0) return -1;
  return static_cast<int>(write(fd, buf, static_cast<size_t>(len)));
}

int sthmb_file_tell(void *handle, int64_t *pos) {
  int fd = fd_of(handle);
  if (fd < 0 || pos == nullptr) return -1;
  int64_t at = seek64(fd, 0, SEEK_CUR);
  if (at < 0) return -1;
  *pos = at;
  return 0;
}

// Positions count from the start of the file. One past the end is accepted, as lseek allows it.
int sthmb_file_seek(void *handle, const int64_t *pos) {
  int fd = fd_of(handle);
  if (fd < 0 || pos == nullptr || *pos < 0) return -1;
  return seek64(fd, *pos, SEEK_SET) < 0 ? -1 : 0;
}

// Moves forward from the current position; a count of zero or less is refused.
int sthmb_file_skip(void *handle, const int64_t *count) {
  if (count == nullptr || *count <= 0) return -1;
  int64_t at;
  if (sthmb_file_tell(handle, &at) != 0) return -1;
  // Tested by subtraction because at + *count itself could overflow. At INT64_MAX - 5, a count of
  // 6 is refused.
  if (*count > INT64_MAX - at) return -1;
  int64_t to = at + *count;
  return sthmb_file_seek(handle, &to);
}

// Measures by seeking to the end, then goes back to the kept position so the caller's next read is
// not disturbed. If going back fails, the result is -1 although *size is already set.
int sthmb_file_size(void *handle, int64_t *size) {
  int fd = fd_of(handle);
  if (fd < 0 || size == nullptr) return -1;
  int64_t kept;
  if (sthmb_file_tell(handle, &kept) != 0) return -1;
  int64_t end = seek64(fd, 0, SEEK_END);
  if (end < 0) return -1;
  *size = end;
  return seek64(fd, kept, SEEK_SET) < 0 ? -1 : 0;
}

// Frees the path and clears every entry. Handles already open keep working through the sthmb_file
// functions, since they hold a descriptor and not the path.
void sthmb_file_io_free(mfal_ops *table) {
  if (table == nullptr) return;
  sthmb_free(table->priv);
  table->priv = nullptr;
  table->open = nullptr;
  table->close = nullptr;
  table->read = nullptr;
  table->write = nullptr;
  table->tell = nullptr;
  table->seek = nullptr;
  table->skip = nullptr;
  table->size = nullptr;
}
}
