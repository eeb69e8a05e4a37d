// Folder copy, move and delete of the user file area, walked through open
// folder descriptors: a folder is entered only when it is one, links are
// never followed, and no path made on the way passes the area's limit.
#include <fcntl.h>
#include <unistd.h>

#include "smlds_file_adapter.h"
#include "smlds_file_internal.h"
#include "smlds_file_path.h"
#include "tnc_log.h"

namespace {

bool fits(uint32_t length, const std::string &name) {
  return length + 1 + name.size() <= SMLDS_FS_PATH_MAX;
}

int openFolder(int dir, const char *name) {
  return openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Copies what the folder `src` holds into the new folder `dst`: sub-folders
// first (each into a new folder of its name; a failure marks the result and
// the others still go), then, only when they all went, the regular files.
// 0 or 1. The lengths are the phone paths' bytes.
tPimResult copyContents(int src, uint32_t srcLength, int dst, uint32_t dstLength) {
  std::vector<SmldsFsEntry> entries;
  if (!smldsFsReadFolder(src, false, &entries)) return 1;
  tPimResult r = SMLDS_PIM_OK;
  for (const SmldsFsEntry &e : entries) {
    if (!S_ISDIR(e.status.st_mode)) continue;
    const char *name = e.name.c_str();
    if (!fits(srcLength, e.name) || !fits(dstLength, e.name) || !smldsFsMakeFolder(dst, name)) {
      r = 1;
      continue;
    }
    int from = openFolder(src, name), to = openFolder(dst, name);
    uint32_t add = static_cast<uint32_t>(1 + e.name.size());
    if (from < 0 || to < 0 || copyContents(from, srcLength + add, to, dstLength + add) != 0) r = 1;
    if (from >= 0) close(from);
    if (to >= 0) close(to);
  }
  if (r != SMLDS_PIM_OK) return r;
  for (const SmldsFsEntry &e : entries) {
    if (!S_ISREG(e.status.st_mode)) continue;
    if (!fits(dstLength, e.name) || !smldsFsCopyFile(src, e.name.c_str(), dst, e.name.c_str()))
      r = 1;
  }
  return r;
}

// The destination lies in the source (or is it).
bool inside(const SmldsFsPath &dst, const SmldsFsPath &src) {
  const auto &d = dst.parts(), &s = src.parts();
  if (d.size() < s.size()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (d[i] != s[i]) return false;
  return true;
}

}  // namespace

tPimResult smldsMultimediaFileAdapterFolderCopy(const char *destination, const char *source) {
  if (!destination || !source) return SMLDS_PIM_FAIL;
  SmldsFsPath src, dst;
  if (src.open(source) != SMLDS_FS_OK || !src.exists() || !S_ISDIR(src.status().st_mode)) return 1;
  if (dst.open(destination) != SMLDS_FS_OK || dst.isRoot()) return 1;
  if (inside(dst, src)) {
    tncLogPrint("ERROR : folder copy into itself src:%s dst:%s", source, destination);
    return 1;
  }
  if (smldsMultimediaFileAdapterFolderCreate(destination) != SMLDS_PIM_OK) return 1;
  int from = smldsFsOpenFolder(src);
  int to = openFolder(dst.parent(), dst.leaf());
  tPimResult r =
      from >= 0 && to >= 0 ? copyContents(from, src.phoneLength(), to, dst.phoneLength()) : 1;
  if (from >= 0) close(from);
  if (to >= 0) close(to);
  return r;
}

tPimResult smldsMultimediaFileAdapterFolderMove(const char *destination, const char *source) {
  tPimResult r = smldsMultimediaFileAdapterFolderCopy(destination, source);
  if (r != SMLDS_PIM_OK) return r;
  return smldsMultimediaFileAdapterFolderDelete(source);
}

tPimResult smldsMultimediaFileAdapterFolderDelete(const char *path) {
  if (!path) return SMLDS_PIM_FAIL;
  SmldsFsPath p;
  tFsWalk w = p.open(path);
  if (w == SMLDS_FS_MISSING ||
      (w == SMLDS_FS_OK && !p.isRoot() && (!p.exists() || !S_ISDIR(p.status().st_mode)))) {
    tncLogPrint("not Exist folder = %s", path);
    return SMLDS_PIM_NOT_FOUND;
  }
  if (w != SMLDS_FS_OK || p.isRoot()) return SMLDS_PIM_FAIL;
  int dir = smldsFsOpenFolder(p);
  if (dir < 0) return SMLDS_PIM_FAIL;
  int r = smldsFsEmptyFolder(dir);
  close(dir);
  if (r != 0) return r;
  return unlinkat(p.parent(), p.leaf(), AT_REMOVEDIR) == 0 ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;
}
