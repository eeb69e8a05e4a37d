// File layer: whole-file and offset reads and writes of small files.
#include "tnc_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "handset/settings.h"
#include "tnc_log.h"

namespace {

// Turns a store number or a path into a real path through resolve and does small blocking reads
// and writes on it. The whole-file and offset calls meet in transfer, which opens, seeks, copies
// and closes each time, unless tncFileKeepOpen has marked the number; then keptTransfer works on a
// descriptor that stays open. These descriptors are shared between threads in g_kept, under
// g_keptLock. Creating or deleting a numbered file drops its descriptor first.
constexpr uint32_t kFreeSpace = INT32_MAX;  // what the free-space query reports

// The text may be used only when ok is true.
struct Path {
  char text[PATH_MAX];
  bool ok;
};

// The store file number `id` when `path` is NULL, else the path, under HANDSET_ROOT.
Path resolve(uint16_t id, const char *path) {
  Path p{};
  char fixed[PATH_MAX];
  // The number counts only without a path, which is why calls that give a path can pass 0. Number
  // 8 ends in "/SyncML8.dat".
  if (!path) {
    snprintf(fixed, sizeof fixed, "%s/SyncML%d%s", TNC_STORE_FOLDER, id, ".dat");
    path = fixed;
  }
  p.ok = handset_path(path, p.text, sizeof p.text) >= 0;
  return p;
}

TncErrorCode fail(TncErrorCode code) {
  tncLogError(code);
  return code;
}

// The setting is read as octal. Empty text, trailing characters or a value above 0777 select the
// fallback: "0640" is accepted, but "0648" is not, since 8 is no octal digit.
uint32_t modeSetting(const char *name, const char *fallback) {
  const char *text = handset_setting(name, fallback);
  char *end = nullptr;
  unsigned long mode = strtoul(text, &end, 8);
  if (end == text || *end != '\0' || mode > 0777) mode = strtoul(fallback, nullptr, 8);
  return static_cast<uint32_t>(mode);
}

// Opens an existing file for reading and writing; never creates it.
TncErrorCode openExisting(uint16_t id, const char *path, int *fd) {
  Path p = resolve(id, path);
  if (!p.ok) return TNC_ERROR_FILE_NOT_EXIST;
  *fd = open(p.text, O_RDWR | O_CLOEXEC);
  if (*fd >= 0) return TNC_SUCCESS;
  // A path that runs through something other than a folder counts as a missing file, as no such
  // file can exist.
  return errno == ENOENT || errno == ENOTDIR ? TNC_ERROR_FILE_NOT_EXIST : TNC_ERROR_FILE_OPEN;
}

// A short write is retried until every byte is written.
bool writeFully(int fd, const uint8_t *bytes, uint32_t n) {
  while (n > 0) {
    ssize_t w = write(fd, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    // A result of 0 counts as failure, since retrying it could loop for ever.
    if (w <= 0) return false;
    bytes += w;
    n -= static_cast<uint32_t>(w);
  }
  return true;
}

// Reads up to n bytes; a shorter file leaves the rest of `out` as it was.
bool readFully(int fd, uint8_t *out, uint32_t n) {
  while (n > 0) {
    ssize_t r = read(fd, out, n);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) return true;
    out += r;
    n -= static_cast<uint32_t>(r);
  }
  return true;
}

// Closes in either case, but an earlier error is kept, because it tells more than a close error
// that follows it.
TncErrorCode closeFile(int fd, TncErrorCode result) {
  if (close(fd) != 0 && result == TNC_SUCCESS) result = TNC_ERROR_FILE_CLOSE;
  return result;
}

// Store files kept open: the descriptor and the path it was opened for (a
// changed HANDSET_ROOT opens the file again).
constexpr uint16_t kKeptFiles = 16;
// wanted is the standing request, while open tells whether fd and path are valid. Closing clears
// only open, so the next transfer opens the file again. All entries start zeroed, thus unwanted
// and closed.
struct Kept {
  bool wanted;
  bool open;
  int fd;
  char path[PATH_MAX];
};
Kept g_kept[kKeptFiles];
// Held for a whole kept transfer, so another thread cannot close the descriptor in the middle of
// it.
std::mutex g_keptLock;

// Under g_keptLock.
void closeKept(Kept &k) {
  if (k.open) close(k.fd);
  k.open = false;
}

// pread and pwrite at the offset, as the opened, sought and closed transfer
// would read and write.
TncErrorCode keptTransfer(Kept &k, uint16_t id, uint32_t offset, uint32_t n, uint8_t *in,
                          const uint8_t *out) {
  Path p = resolve(id, nullptr);
  if (!p.ok) return TNC_ERROR_FILE_NOT_EXIST;
  // The path is resolved on each call for this comparison; without it, a changed root would leave
  // transfers going to the old file.
  if (k.open && strcmp(k.path, p.text) != 0) closeKept(k);
  if (!k.open) {
    int fd = -1;
    TncErrorCode r = openExisting(id, nullptr, &fd);
    if (r != TNC_SUCCESS) return r;
    k.fd = fd;
    k.open = true;
    memcpy(k.path, p.text, sizeof k.path);
  }
  off_t at = static_cast<off_t>(offset);
  while (n > 0) {
    ssize_t done = in ? pread(k.fd, in, n, at) : pwrite(k.fd, out, n, at);
    if (done < 0 && errno == EINTR) continue;
    // Zero bytes mean end of file when reading, but an error when writing.
    if (done < 0 || (done == 0 && !in)) return in ? TNC_ERROR_FILE_READ : TNC_ERROR_FILE_WRITE;
    if (done == 0) break;  // a shorter file leaves the rest of `in` as it was
    if (in)
      in += done;
    else
      out += done;
    at += done;
    n -= static_cast<uint32_t>(done);
  }
  return TNC_SUCCESS;
}

// Exactly one of `in` and `out` is given, and it sets the direction: `in` receives bytes from the
// file, `out` supplies bytes for it.
TncErrorCode transfer(const char *name, uint16_t id, const char *path, uint32_t offset, uint32_t n,
                      uint8_t *in, const uint8_t *out) {
  tncLogText(name);
  // The flag is read under the lock. If the file is not wanted, the lock is released at the end of
  // this block, so ordinary transfers do not wait for each other.
  if (!path && id < kKeptFiles) {
    std::lock_guard<std::mutex> lock(g_keptLock);
    if (g_kept[id].wanted) {
      TncErrorCode r = keptTransfer(g_kept[id], id, offset, n, in, out);
      return r == TNC_SUCCESS ? r : fail(r);
    }
  }
  int fd = -1;
  TncErrorCode r = openExisting(id, path, &fd);
  if (r != TNC_SUCCESS) return fail(r);
  if (lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(-1)) {
    r = TNC_ERROR_FILE_CLOSE;
  } else if (in) {
    if (!readFully(fd, in, n)) r = TNC_ERROR_FILE_READ;
  } else if (!writeFully(fd, out, n)) {
    r = TNC_ERROR_FILE_WRITE;
  }
  r = closeFile(fd, r);
  return r == TNC_SUCCESS ? r : fail(r);
}

// A file replaced or deleted through this layer is opened again when next used.
void dropKept(uint16_t id, const char *path) {
  // Only files addressed by number can be kept open, and only numbers 0 to 15.
  if (path || id >= kKeptFiles) return;
  std::lock_guard<std::mutex> lock(g_keptLock);
  closeKept(g_kept[id]);
}

}  // namespace

// Asking to keep a file opens nothing yet; the first transfer does. Withdrawing the request closes
// at once. Numbers from 16 up are ignored and go on being opened for each call.
void tncFileKeepOpen(uint16_t id, bool keep) {
  if (id >= kKeptFiles) return;
  std::lock_guard<std::mutex> lock(g_keptLock);
  if (!keep) closeKept(g_kept[id]);
  g_kept[id].wanted = keep;
}

uint32_t tncFileCreateMode() {
  return modeSetting("SYNC_FILE_MODE", "0600");
}
uint32_t tncFolderCreateMode() {
  return modeSetting("SYNC_FOLDER_MODE", "0700");
}

// Tests by opening for writing, so a folder or a file without write permission gives false.
bool tncFileExistPath(uint16_t id, const char *path) {
  Path p = resolve(id, path);
  if (!p.ok) return false;
  int fd = open(p.text, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool tncFolderExist(const char *path) {
  Path p = resolve(0, path);
  // A null path resolves to store file 0, so it has to be refused here and not tested as a folder.
  if (!path || !p.ok) return false;
  DIR *d = opendir(p.text);
  if (!d) return false;
  closedir(d);
  return true;
}

TncErrorCode tncFileExist(uint16_t id, const char *path) {
  tncLogText("tncFileExist");
  // The file itself decides; whether the backup folder exists says nothing
  // about the store files.
  if (!tncFileExistPath(id, path)) return fail(TNC_ERROR_FILE_NOT_EXIST);
  return TNC_SUCCESS;
}

// On failure *size is not written, so a caller that ignores the result must preset it.
TncErrorCode tncFileGetSize(uint16_t id, const char *path, uint32_t *size) {
  Path p = resolve(id, path);
  struct stat st;
  if (!p.ok || stat(p.text, &st) != 0) {
    if (path)
      tncLogPrint("tncFileGetSize : ID[%s]", path);
    else
      tncLogPrint("tncFileGetSize : ID[%d] Size[%d]", id, 0);
    return fail(TNC_ERROR_FILE_NOT_EXIST);
  }
  // off_t is 32 bits on the phone: compare in 64 bits.
  uint64_t bytes = static_cast<uint64_t>(st.st_size);
  // Larger files report the highest 32-bit value instead of a wrapped, small one.
  uint32_t n = bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
  if (size) *size = n;
  if (path) {
    tncLogPrint("tncFileGetSize : ID[%s]", path);
    tncLogPrint("tncFileGetSize : Size[%d]", static_cast<int>(n));
  } else {
    tncLogPrint("tncFileGetSize : ID[%d] Size[%d]", id, static_cast<int>(n));
  }
  return TNC_SUCCESS;
}

// No query is made to the system; n is only compared with the fixed limit, and a value equal to it
// is refused.
TncErrorCode tncFileCheckFreeSpace(uint32_t n) {
  return n < kFreeSpace ? TNC_SUCCESS : fail(TNC_ERROR_FILE_NO_SPACE);
}

TncErrorCode tncFileCreate(uint16_t id, const char *path, uint32_t n, const void *bytes) {
  tncLogText("tncFileCreate");
  if (tncFileCheckFreeSpace(n) != TNC_SUCCESS) return TNC_ERROR_FILE_NO_SPACE;
  Path p = resolve(id, path);
  if (!p.ok) return fail(TNC_ERROR_FILE_OPEN);
  // Must come before the unlink: a descriptor left open would go on reading and writing the
  // removed file, and the new one would never see those writes.
  dropKept(id, path);
  // Truncating alone would keep the permissions of an old file; removing it makes the create mode
  // apply. The result is ignored because there is often nothing to remove.
  unlink(p.text);
  int fd = open(p.text, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                static_cast<mode_t>(tncFileCreateMode()));
  if (fd < 0) return fail(TNC_ERROR_FILE_OPEN);
  TncErrorCode r = TNC_SUCCESS;
  // With n = 0 an empty file is created and `bytes` is not looked at.
  if (n && !writeFully(fd, static_cast<const uint8_t *>(bytes), n)) r = TNC_ERROR_FILE_WRITE;
  r = closeFile(fd, r);
  return r == TNC_SUCCESS ? r : fail(r);
}

TncErrorCode tncFileReadAll(uint16_t id, const char *path, uint32_t n, void *out) {
  return transfer("tncFileReadAll", id, path, 0, n, static_cast<uint8_t *>(out), nullptr);
}

TncErrorCode tncFileReadOffset(uint16_t id, const char *path, uint32_t offset, uint32_t n,
                               void *out) {
  return transfer("tncFileReadOffset", id, path, offset, n, static_cast<uint8_t *>(out), nullptr);
}

// Starts at offset 0 but does not truncate, so a longer file keeps its tail. tncFileCreate is the
// call that replaces the whole content.
TncErrorCode tncFileWriteAll(uint16_t id, const char *path, uint32_t n, const void *bytes) {
  return transfer("tncFileWriteAll", id, path, 0, n, nullptr, static_cast<const uint8_t *>(bytes));
}

TncErrorCode tncFileWriteOffset(uint16_t id, const char *path, uint32_t offset, uint32_t n,
                                const void *bytes) {
  return transfer("tncFileWriteOffset", id, path, offset, n, nullptr,
                  static_cast<const uint8_t *>(bytes));
}

// Creates the file if it is missing, unlike the write calls. It uses its own descriptor even for a
// kept file; that does no harm to kept transfers, as they give their offset each time.
TncErrorCode tncFileAppend(uint16_t id, const char *path, const void *bytes, uint32_t n) {
  Path p = resolve(id, path);
  if (!p.ok) return fail(TNC_ERROR_FILE_CLOSE);
  int fd = open(p.text, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                static_cast<mode_t>(tncFileCreateMode()));
  if (fd < 0) return fail(TNC_ERROR_FILE_CLOSE);
  bool ok = n == 0 || writeFully(fd, static_cast<const uint8_t *>(bytes), n);
  if (close(fd) != 0) ok = false;
  return ok ? TNC_SUCCESS : fail(TNC_ERROR_FILE_CLOSE);
}

// Deleting a file that is not there is reported as an error, so callers for whom that is normal
// ignore the result.
TncErrorCode tncFileDelete(uint16_t id, const char *path) {
  dropKept(id, path);
  Path p = resolve(id, path);
  if (!p.ok || unlink(p.text) != 0) return fail(TNC_ERROR_FILE_NOT_EXIST);
  return TNC_SUCCESS;
}

// A folder that already exists counts as success. Only the last part of the path is created, so
// its parent must exist.
bool tncFolderMake(const char *path) {
  if (tncFolderExist(path)) return true;
  Path p = resolve(0, path);
  return path && p.ok && mkdir(p.text, static_cast<mode_t>(tncFolderCreateMode())) == 0;
}

void tncFileMakeBackupFolder() {
  tncFolderMake(TNC_BACKUP_FOLDER);
}
