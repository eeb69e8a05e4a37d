// Uploads that land whole or not at all: the parts collect in a temporary
// file in the upload folder, and the final part puts it in place of the
// named file in one rename. Until then an earlier file of that name stays
// exactly as it was; a failure, abort or disconnect removes the temporary
// file.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>

#include "smlds_file_adapter.h"
#include "smlds_file_internal.h"
#include "smlds_file_path.h"
#include "tnc_log.h"

namespace {

struct Upload {
  int folder = -1;  // the upload folder
  int fd = -1;      // the temporary file
  std::string temp;
  std::string path;  // the client path it goes to
  uint64_t written = 0;
};

Upload g_upload;
uint32_t g_uploadSerial = 0;

void drop() {
  if (g_upload.fd >= 0) close(g_upload.fd);
  if (g_upload.folder >= 0) {
    if (!g_upload.temp.empty()) unlinkat(g_upload.folder, g_upload.temp.c_str(), 0);
    close(g_upload.folder);
  }
  g_upload = Upload();
}

int openUploadFolder() {
  int root = smldsFsRootFd();
  if (root < 0) return -1;
  int fd = openat(root, SMLDS_FS_UPLOAD_FOLDER, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0 || errno != ENOENT) return fd;
  if (!smldsFsMakeFolder(root, SMLDS_FS_UPLOAD_FOLDER) && errno != EEXIST) return -1;
  return openat(root, SMLDS_FS_UPLOAD_FOLDER, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The target must be a place a file can go: inside the area, its folder
// there, and no folder or link by that name.
bool targetUsable(const char *path) {
  SmldsFsPath p;
  if (p.open(path) != SMLDS_FS_OK || p.isRoot()) return false;
  return !p.exists() || S_ISREG(p.status().st_mode);
}

bool begin(const char *path) {
  if (!targetUsable(path)) return false;
  g_upload.folder = openUploadFolder();
  if (g_upload.folder < 0) return false;
  for (int attempt = 0; attempt < 100 && g_upload.fd < 0; ++attempt) {
    char name[40];
    snprintf(name, sizeof name, "up-%ld-%u", static_cast<long>(getpid()), ++g_uploadSerial);
    g_upload.fd = smldsFsCreateFile(g_upload.folder, name);
    if (g_upload.fd >= 0)
      g_upload.temp = name;
    else if (errno != EEXIST)
      break;
  }
  g_upload.path = path;
  return g_upload.fd >= 0;
}

bool roomFor(uint32_t length) {
  if (g_upload.written + length > smldsFileUploadMax()) {
    tncLogPrint("ERROR : upload passes %llu bytes",
                static_cast<unsigned long long>(smldsFileUploadMax()));
    return false;
  }
  struct statvfs s;
  if (fstatvfs(g_upload.fd, &s) != 0) return false;
  uint64_t freeBytes = static_cast<uint64_t>(s.f_bavail) * (s.f_frsize ? s.f_frsize : s.f_bsize);
  uint64_t reserveKb = smldsFileUploadReserveKb();
  uint64_t reserve = reserveKb > (UINT64_MAX >> 10) ? UINT64_MAX : reserveKb << 10;
  if (freeBytes < reserve || freeBytes - reserve < length) {
    tncLogText("ERROR : upload would leave too little free space");
    return false;
  }
  return true;
}

bool append(const uint8_t *data, uint32_t length) {
  while (length) {
    ssize_t w = write(g_upload.fd, data, length);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    length -= static_cast<uint32_t>(w);
    g_upload.written += static_cast<uint64_t>(w);
  }
  return true;
}

bool finish() {
  if (fsync(g_upload.fd) != 0) return false;
  SmldsFsPath p;
  if (p.open(g_upload.path.c_str()) != SMLDS_FS_OK || p.isRoot()) return false;
  if (p.exists() && !S_ISREG(p.status().st_mode)) return false;
  if (renameat(g_upload.folder, g_upload.temp.c_str(), p.parent(), p.leaf()) != 0) return false;
  g_upload.temp.clear();  // it is the named file now
  return true;
}

}  // namespace

tPimResult smldsMultimediaFileAdapterFileWrite(const char *path, int final, uint32_t length,
                                               const uint8_t *data) {
  if (!path || !data) return SMLDS_PIM_FAIL;
  // Parts that name another file start a new upload.
  if (g_upload.fd >= 0 && g_upload.path != path) drop();
  bool ok = (g_upload.fd >= 0 || begin(path)) && roomFor(length) && append(data, length);
  if (ok && final) ok = finish();
  if (!ok) tncLogPrint("ERROR : upload of %s failed (errno %d)", path, errno);
  if (!ok || final) drop();
  return ok ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;
}

tPimResult smldsMultimediaFileAdapterLocalFileDelete(const char *) {
  drop();
  return SMLDS_PIM_OK;
}

bool smldsMultimediaFileAdapterUploadActive() {
  return g_upload.fd >= 0;
}
