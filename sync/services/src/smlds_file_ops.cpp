// Single-entry operations of the user file area: file delete, folder
// create, file copy, and the renames behind file rename and move and folder
// rename. Existence decides 4 and 5 before anything changes.
#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include "smlds_file_adapter.h"
#include "smlds_file_internal.h"
#include "smlds_file_path.h"
#include "tnc_log.h"

namespace {

// Source and destination resolved; 0 when both are usable leaves inside the
// area, else the failure.
tPimResult resolvePair(SmldsFsPath &dst, const char *destination, SmldsFsPath &src,
                       const char *source) {
  if (!destination || !source) return SMLDS_PIM_FAIL;
  // The root has no leaf name to act on, so it can be neither source nor destination. The source
  // is resolved first, and both objects keep their parent folders open for the caller's later
  // steps.
  if (src.open(source) != SMLDS_FS_OK || src.isRoot()) return SMLDS_PIM_FAIL;
  if (dst.open(destination) != SMLDS_FS_OK || dst.isRoot()) return SMLDS_PIM_FAIL;
  return SMLDS_PIM_OK;
}

// `folder` only chooses the word in the log line; files and folders take the same steps.
tPimResult renameEntry(const char *destination, const char *source, bool folder) {
  SmldsFsPath dst, src;
  tPimResult r = resolvePair(dst, destination, src, source);
  if (r != SMLDS_PIM_OK) return r;
  // This test has to come before renameat, which would silently replace an existing file. It also
  // means that renaming an entry to its own name reports that it exists.
  if (dst.exists()) {
    tncLogPrint("Exist %s = %s", folder ? "folder" : "file", destination);
    return SMLDS_PIM_EXIST;
  }
  // A missing source is a plain failure here, not the "not found" result that a delete gives.
  if (!src.exists()) return SMLDS_PIM_FAIL;
  // Works on the two open parent folders and leaf names, so neither path is walked again. A rename
  // across file systems fails, as there is no fallback to copying.
  if (renameat(src.parent(), src.leaf(), dst.parent(), dst.leaf()) != 0) {
    tncLogPrint("ERROR : rename error=%d", errno);
    return SMLDS_PIM_FAIL;
  }
  return SMLDS_PIM_OK;
}

}  // namespace

tPimResult smldsMultimediaFileAdapterFileDelete(const char *path) {
  SmldsFsPath p;
  tFsWalk w = p.open(path);
  // The root is excepted because open leaves its exists flag false; without that it would be
  // reported as not found instead of failing below.
  if (w == SMLDS_FS_MISSING || (w == SMLDS_FS_OK && !p.exists() && !p.isRoot())) {
    tncLogPrint("not Exist file = %s", path);
    return SMLDS_PIM_NOT_FOUND;
  }
  // A null path ends here too, since open refuses it. Folders have their own delete function.
  if (w != SMLDS_FS_OK || p.isRoot() || S_ISDIR(p.status().st_mode)) return SMLDS_PIM_FAIL;
  if (unlinkat(p.parent(), p.leaf(), 0) != 0) {
    tncLogPrint("ERROR : delete:%s", path);
    return SMLDS_PIM_FAIL;
  }
  return SMLDS_PIM_OK;
}

tPimResult smldsMultimediaFileAdapterFolderCreate(const char *path) {
  SmldsFsPath p;
  // Only the last folder of the path is created: a missing parent makes open return something
  // other than OK, and that is a failure.
  if (p.open(path) != SMLDS_FS_OK) return SMLDS_PIM_FAIL;
  // The root counts as an existing folder although its exists flag is not set.
  if (p.isRoot() || p.exists()) {
    tncLogPrint("Exist folder = %s", path);
    return SMLDS_PIM_EXIST;
  }
  if (!smldsFsMakeFolder(p.parent(), p.leaf())) {
    tncLogPrint("ERROR : mkdir error=%d", errno);
    return SMLDS_PIM_FAIL;
  }
  return SMLDS_PIM_OK;
}

tPimResult smldsMultimediaFileAdapterFileCopy(const char *destination, const char *source) {
  SmldsFsPath dst, src;
  tPimResult r = resolvePair(dst, destination, src, source);
  if (r != SMLDS_PIM_OK) return r;
  if (dst.exists()) {
    tncLogPrint("Exist file = %s", destination);
    return SMLDS_PIM_EXIST;
  }
  // The && chain matters: the status is looked at only once the source is known to exist, and the
  // copy starts only for a regular file.
  if (!src.exists() || !S_ISREG(src.status().st_mode) ||
      !smldsFsCopyFile(src.parent(), src.leaf(), dst.parent(), dst.leaf())) {
    tncLogPrint("ERROR : smlcopyfile src:%s dst:%s", source, destination);
    return SMLDS_PIM_FAIL;
  }
  return SMLDS_PIM_OK;
}

tPimResult smldsMultimediaFileAdapterFileRename(const char *destination, const char *source) {
  return renameEntry(destination, source, false);
}

// A move is the same operation as a rename, because both paths may name different parent folders.
tPimResult smldsMultimediaFileAdapterFileMove(const char *destination, const char *source) {
  return renameEntry(destination, source, false);
}

tPimResult smldsMultimediaFileAdapterFolderRename(const char *destination, const char *source) {
  return renameEntry(destination, source, true);
}
