// The file store's start and end, its size and free space, and the upload
// bounds.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "handset/settings.h"
#include "smlds_file_adapter.h"
#include "smlds_file_internal.h"
#include "smlds_file_path.h"
#include "smlds_pim_adapter.h"
#include "tnc_log.h"
#include "tnc_mem.h"

int g_bFileDBOpen = 0;

namespace {

// Rounds down to whole KB and stops at the largest 32-bit value instead of wrapping: 1000 blocks
// of 512 bytes give 500.
uint32_t kb(uint64_t blocks, uint64_t blockSize) {
  uint64_t v = blocks * blockSize / 1024;
  return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

// statvfs counts blocks in f_frsize units; f_bsize stands in only when that field is 0.
uint64_t blockSize(const struct statvfs &s) {
  return s.f_frsize ? s.f_frsize : s.f_bsize;
}

// An existing folder keeps its mode. A failure is only logged, and the later attempts to open the
// root then report it.
void makeRoot() {
  std::string root = handset::path(SMLDS_FS_ROOT);
  struct stat st;
  if (stat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  mode_t mode = static_cast<mode_t>(smldsBackupFolderMode());
  if (mkdir(root.c_str(), mode) != 0) {
    tncLogPrint("ERROR : mkdir error=%d", errno);
    return;
  }
  // mkdir takes the umask's bits away from the mode, so it is set again in full.
  chmod(root.c_str(), mode);
}

// Leftovers of an agent that was killed in the middle of an upload.
void emptyUploadFolder() {
  int root = smldsFsRootFd();
  if (root < 0) return;
  int up = openat(root, SMLDS_FS_UPLOAD_FOLDER, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (up < 0) {
    unlinkat(root, SMLDS_FS_UPLOAD_FOLDER, 0);  // anything but a folder by that name
    return;
  }
  if (smldsFsEmptyFolder(up) != 0) tncLogText("ERROR : upload folder not emptied");
  close(up);
}

// A 64-bit count, also on the 32-bit phone (a long holds only 31 bits there).
uint64_t setting(const char *name, uint64_t fallback) {
  const char *v = handset_setting(name, nullptr);
  // strtoull would accept leading blanks and a sign, turning "-1" into a huge number, so the first
  // character must be a digit.
  if (!v || *v < '0' || *v > '9') return fallback;
  errno = 0;
  char *end = nullptr;
  unsigned long long n = strtoull(v, &end, 10);
  // Overflow sets errno, and text after the digits, as in "10M", leaves end before the terminator;
  // both give the fallback.
  if (errno || *end) return fallback;
  return n;
}

}  // namespace

uint64_t smldsFileUploadMax() {
  // In bytes; the default is 1 GiB.
  return setting("SYNC_UPLOAD_MAX", 1u << 30);
}

uint64_t smldsFileUploadReserveKb() {
  // In KB, so the default keeps 1 MiB free.
  return setting("SYNC_UPLOAD_RESERVE_KB", 1024);
}

tPimResult smldsPhoneFileAdapterFileDBStart() {
  // The root is made before the cached descriptor is dropped, so the next use opens the folder
  // that now stands at that path. These steps also run when the store is already open and the call
  // returns a failure.
  makeRoot();
  smldsFsRootClose();  // the root as it stands now
  // An upload in progress has its temporary file in that folder, which emptying would remove.
  if (!smldsMultimediaFileAdapterUploadActive()) emptyUploadFolder();
  if (g_bFileDBOpen) return SMLDS_PIM_FAIL;
  g_bFileDBOpen = 1;
  return SMLDS_PIM_OK;
}

tPimResult smldsPhoneFileAdapterFileDBEnd() {
  // Drops an unfinished upload and its temporary file; the argument is ignored.
  smldsMultimediaFileAdapterLocalFileDelete(nullptr);
  smldsFsRootClose();
  return g_bFileDBOpen ? 3 : SMLDS_PIM_NOT_FOUND;
}

tPimResult smldsMultimediaFileAdapterGetInfo(tFileInfo *info) {
  if (!info) {
    tncLogText("ptFileInfo = NULL");
    return SMLDS_PIM_FAIL;
  }
  tncMemClear(info, sizeof *info);
  struct statvfs s;
  int root = smldsFsRootFd();
  // If the root cannot be read the total stays at the 0 set by the clear above, and the call still
  // succeeds.
  if (root >= 0 && fstatvfs(root, &s) == 0) info->nTotalKb = kb(s.f_blocks, blockSize(s));
  info->nNumber1 = 255;
  strcpy(info->szText1, " (),");
  info->nByte1 = 1;
  info->nByte2 = 0;
  info->nByte3 = 200;
  info->nNumber2 = 255;
  strcpy(info->szText2, " (),");
  return SMLDS_PIM_OK;
}

tPimResult smldsMultimediaFileAdapterGetMemSize(int32_t storage, uint32_t *sizeKb) {
  struct statvfs s;
  bool ok;
  // Storage 2 asks for the card and every other value for the file area. A failed query gives a
  // size of 0, not an error result.
  if (storage == 2) {
    ok = statvfs(handset::path("/sdcard").c_str(), &s) == 0;
  } else {
    int root = smldsFsRootFd();
    ok = root >= 0 && fstatvfs(root, &s) == 0;
  }
  if (sizeKb) *sizeKb = ok ? kb(s.f_bfree, blockSize(s)) : 0;
  return SMLDS_PIM_OK;
}
