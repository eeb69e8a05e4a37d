// Window reads of the user file area (m-obex file_read and profile/read):
// a regular file, opened read-only and never through a link.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "smlds_file_adapter.h"
#include "smlds_file_path.h"
#include "tnc_log.h"

namespace {

tPimResult readWindow(const char *path, uint32_t offset, uint32_t window, uint32_t *length,
                      uint8_t *buffer, uint32_t *total) {
  if (length) *length = 0;
  if (!path || !buffer || !length || !total) return SMLDS_PIM_FAIL;
  SmldsFsPath p;
  tFsWalk w = p.open(path);
  if (w == SMLDS_FS_MISSING || (w == SMLDS_FS_OK && !p.exists())) return SMLDS_PIM_NOT_FOUND;
  if (w != SMLDS_FS_OK || p.isRoot()) return SMLDS_PIM_FAIL;
  int fd = openat(p.parent(), p.leaf(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? SMLDS_PIM_NOT_FOUND : SMLDS_PIM_FAIL;
  struct stat st;
  // The GET's length is 32 bits: a file of 4 GiB or more cannot be announced.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) > 0xFFFFFFFFull) {
    close(fd);
    return SMLDS_PIM_FAIL;
  }
  uint32_t size = static_cast<uint32_t>(st.st_size);
  *total = size;
  uint32_t n = offset < size ? size - offset : 0;
  if (n > window) n = window;
  uint32_t got = 0;
  while (got < n) {
    ssize_t r = pread(fd, buffer + got, n - got, static_cast<off_t>(offset) + got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      close(fd);
      tncLogText("ERROR : tncFileReadOffset");
      return SMLDS_PIM_FAIL;
    }
    if (r == 0) break;  // the file became shorter: the window ends here
    got += static_cast<uint32_t>(r);
  }
  close(fd);
  *length = got;
  return SMLDS_PIM_OK;
}

}  // namespace

tPimResult smldsMultimediaFileAdapterFileRead(const char *path, uint32_t offset, uint32_t window,
                                              uint32_t *length, uint8_t *buffer, uint32_t *total) {
  return readWindow(path, offset, window, length, buffer, total);
}

tPimResult smldsMultimediaFileAdapterMobexProfileRead(const char *path, uint32_t offset,
                                                      uint32_t window, uint32_t *length,
                                                      uint8_t *buffer, uint32_t *total) {
  return readWindow(path, offset, window, length, buffer, total);
}
