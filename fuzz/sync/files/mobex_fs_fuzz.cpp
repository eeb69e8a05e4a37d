// The user file area's client paths from the PC: the input is a Name value
// (decoded as UTF-16BE or 8-bit), walked from a temporary root that holds
// folders, files and links out of it, then listed and read; the same bytes
// are split as a two-name body and both names walked. Nothing is changed on
// disk, and no walk may end outside the root.
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "smlds_file_adapter.h"
#include "smlds_file_path.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

std::string g_outside;

void plant() {
  static bool done = false;
  if (done) return;
  done = true;
  static char root[] = "/tmp/mobex-fs-fuzz-XXXXXX";
  if (!mkdtemp(root)) abort();
  atexit([] { std::filesystem::remove_all(root); });
  setenv("HANDSET_ROOT", root, 1);
  setenv("HANDSET_LOG", "/dev/null", 1);
  tncLogSetConsole(-1);
  std::string base = root;
  std::string area = base + "/data/_HalvornBnR_";
  g_outside = base + "/data/outside";
  mkdir((base + "/data").c_str(), 0700);
  mkdir(area.c_str(), 0700);
  mkdir(g_outside.c_str(), 0700);
  mkdir((area + "/dir").c_str(), 0700);
  mkdir((area + "/dir/sub").c_str(), 0700);
  mkdir((area + "/" + SMLDS_FS_UPLOAD_FOLDER).c_str(), 0700);
  close(open((area + "/a.txt").c_str(), O_CREAT | O_WRONLY, 0600));
  close(open((g_outside + "/secret").c_str(), O_CREAT | O_WRONLY, 0600));
  if (symlink(g_outside.c_str(), (area + "/link").c_str()) != 0) abort();
  if (symlink((g_outside + "/secret").c_str(), (area + "/dir/f").c_str()) != 0) abort();
  if (symlink("../..", (area + "/dir/up").c_str()) != 0) abort();
}

// The resolved parent must be the root or a folder below it, never the
// outside folder or anything above the root.
void check(const SmldsFsPath &p) {
  struct stat parent, outside;
  if (fstat(p.parent(), &parent) != 0) abort();
  if (stat(g_outside.c_str(), &outside) == 0 && parent.st_ino == outside.st_ino &&
      parent.st_dev == outside.st_dev)
    abort();
  for (const std::string &part : p.parts())
    if (part == ".." || part == "." || part.empty()) abort();
}

void walk(const char *path) {
  SmldsFsPath p;
  if (p.open(path) == SMLDS_FS_OK) check(p);
  tFileListEntry *list = nullptr;
  uint32_t count = 0;
  if (smldsMultimediaFileAdapterGetFileList(path, &list, &count) == SMLDS_PIM_OK)
    smldsMultimediaFileAdapterFreeList(list, count);
  uint8_t window[64];
  uint32_t length = 0, total = 0;
  smldsMultimediaFileAdapterFileRead(path, 0, sizeof window, &length, window, &total);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  plant();
  char *name = smldsFsDecodeName(size ? data : reinterpret_cast<const uint8_t *>(""),
                                 static_cast<uint32_t>(size));
  if (name) walk(name);
  tncMemFree(name);
  std::string source, target;
  if (smldsFsSplitNames(data, static_cast<uint32_t>(size), &source, &target)) {
    walk(source.c_str());
    walk(target.c_str());
  }
  return 0;
}
