// Creation, copy, listing and emptying inside the user file area, relative
// to open folders and never through a link.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "smlds_file_internal.h"
#include "smlds_file_path.h"
#include "smlds_pim_adapter.h"

namespace {

constexpr uint32_t kCopyBlock = 8192;

// A write may take fewer bytes than asked, so the rest is offered again. An interrupted call is
// repeated, and a result of 0 counts as a failure so that the loop cannot spin.
bool writeAll(int fd, const uint8_t *p, size_t n) {
  while (n) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

int smldsFsCreateFile(int dir, const char *name) {
  mode_t mode = static_cast<mode_t>(smldsBackupFileMode());
  // O_EXCL makes the call fail when the name exists, even as a link, so no present file is opened
  // or emptied. The caller owns the descriptor, which is negative on failure.
  int fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd >= 0) fchmod(fd, mode);  // the mode as set, whatever the umask
  return fd;
}

bool smldsFsMakeFolder(int dir, const char *name) {
  mode_t mode = static_cast<mode_t>(smldsBackupFolderMode());
  if (mkdirat(dir, name, mode) != 0) return false;
  // Opened only to set the mode regardless of the umask. If that fails the folder still exists,
  // and the result stays true.
  int fd = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    fchmod(fd, mode);
    close(fd);
  }
  return true;
}

bool smldsFsCopyFile(int srcDir, const char *srcName, int dstDir, const char *dstName) {
  // O_NONBLOCK keeps the open from waiting for a writer when the name is a pipe, which the type
  // check then refuses.
  int in = openat(srcDir, srcName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return false;
  }
  // Fails if the target exists. The removal at the end therefore concerns a file made by this
  // call.
  int out = smldsFsCreateFile(dstDir, dstName);
  if (out < 0) {
    close(in);
    return false;
  }
  uint8_t block[kCopyBlock];
  bool ok = true;
  for (;;) {
    ssize_t r = read(in, block, sizeof block);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) ok = false;
    if (r <= 0) break;
    if (!writeAll(out, block, static_cast<size_t>(r))) {
      ok = false;
      break;
    }
  }
  close(in);
  // An error in writing may be reported only at close, so its result counts as well.
  if (close(out) != 0) ok = false;
  if (!ok) unlinkat(dstDir, dstName, 0);
  return ok;
}

bool smldsFsReadFolder(int dir, bool isRoot, std::vector<SmldsFsEntry> *entries) {
  // closedir closes the descriptor it was given, so the stream gets a duplicate and the caller's
  // `dir` stays open.
  int fd = fcntl(dir, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return false;
  DIR *d = fdopendir(fd);
  if (!d) {
    close(fd);
    return false;
  }
  // The duplicate shares its read position with `dir`; without the rewind a second listing would
  // start where the last one ended.
  rewinddir(d);
  while (struct dirent *e = readdir(d)) {
    const char *name = e->d_name;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
    // The upload folder is left out at the root only; the same name deeper down is listed.
    if (isRoot && strcmp(name, SMLDS_FS_UPLOAD_FOLDER) == 0) continue;
    SmldsFsEntry entry;
    if (fstatat(dir, name, &entry.status, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    entry.name = name;
    entries->push_back(std::move(entry));
  }
  closedir(d);
  return true;
}

// Empties the folder but leaves the folder itself. It returns 1 when a sub-folder or file could
// not be removed, and 2 when the folder could not be listed or an entry of another kind remained.
// A failure inside a sub-folder comes back as 1.
int smldsFsEmptyFolder(int dir) {
  std::vector<SmldsFsEntry> entries;
  // The whole list is taken before anything is removed, so the deletions do not disturb the
  // reading.
  if (!smldsFsReadFolder(dir, false, &entries)) return 2;
  // Sub-folders first, then files; a failure there stops the delete.
  for (const SmldsFsEntry &e : entries) {
    if (!S_ISDIR(e.status.st_mode)) continue;
    const char *name = e.name.c_str();
    int sub = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) {
      // No longer a folder (a link put in its place): unlinked, never entered.
      if (unlinkat(dir, name, 0) != 0 && errno != ENOENT) return 1;
      continue;
    }
    // The sub-folder must be empty before it can be removed. One descriptor stays open per level
    // meanwhile.
    int r = smldsFsEmptyFolder(sub);
    close(sub);
    if (r != 0 || unlinkat(dir, name, AT_REMOVEDIR) != 0) return 1;
  }
  // A file that has vanished since the listing counts as removed.
  for (const SmldsFsEntry &e : entries)
    if (S_ISREG(e.status.st_mode) && unlinkat(dir, e.name.c_str(), 0) != 0 && errno != ENOENT)
      return 1;
  // What the listings do not show: links, pipes, sockets, devices.
  for (const SmldsFsEntry &e : entries)
    if (!S_ISDIR(e.status.st_mode) && !S_ISREG(e.status.st_mode) &&
        unlinkat(dir, e.name.c_str(), 0) != 0 && errno != ENOENT)
      return 2;
  return 0;
}
