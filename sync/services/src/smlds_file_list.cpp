// Folder and file listings of the user file area: the entries directly
// inside a folder, by their own status (a link is neither).
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "smlds_file_adapter.h"
#include "smlds_file_internal.h"
#include "smlds_file_path.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

// Exactly 19 characters and the terminating zero, so it fills the 20 bytes that timeText copies.
constexpr const char *kEpochText = "1970:01:01 00:00:00";

// The time in its 20 bytes; a time gmtime cannot break down, or whose year
// has more than four digits, is the epoch.
void timeText(time_t t, char out[20]) {
  // gmtime_r works on this local struct, so the text is in UTC and no static buffer is shared.
  // tm_year counts from 1900, which is why the limits are shifted by that much.
  struct tm tm;
  if (!gmtime_r(&t, &tm) || tm.tm_year < -1900 || tm.tm_year > 9999 - 1900) {
    memcpy(out, kEpochText, 20);
    return;
  }
  char text[64];  // 19 characters for a year of at most four digits
  snprintf(text, sizeof text, "%4d:%02d:%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
           tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  memcpy(out, text, 20);
}

// Ten digits and the terminating zero fill the 11 bytes, so a larger size is held at 9999999999
// instead of being cut to its leading digits.
void sizeText(uint64_t size, char out[11]) {
  if (size > 9999999999ull) size = 9999999999ull;
  snprintf(out, 11, "%llu", static_cast<unsigned long long>(size));
}

// Shared body of both listings; `folders` picks directories or regular files. The outputs are
// cleared first and set only at the end, so after a failure the caller has nothing to free.
tPimResult list(const char *path, bool folders, tFileListEntry **list, uint32_t *count) {
  if (!list || !count) return SMLDS_PIM_FAIL;
  *list = nullptr;
  *count = 0;
  if (!path) return SMLDS_PIM_FAIL;
  SmldsFsPath p;
  int dir = -1;
  if (p.open(path) == SMLDS_FS_OK) dir = smldsFsOpenFolder(p);
  std::vector<SmldsFsEntry> entries;
  // A path that is refused, missing or not a folder leaves dir at -1 and ends in the same failure
  // as a folder that cannot be read.
  bool read = dir >= 0 && smldsFsReadFolder(dir, p.isRoot(), &entries);
  if (dir >= 0) close(dir);
  if (!read) {
    tncLogPrint("ERROR : opendir fail:%s", path);
    return SMLDS_PIM_FAIL;
  }
  // The first pass only counts, so that one block of the exact size can be allocated. The second
  // pass must use the same test, or it would write past the block.
  uint32_t n = 0;
  for (const SmldsFsEntry &e : entries)
    if (folders ? S_ISDIR(e.status.st_mode) : S_ISREG(e.status.st_mode)) ++n;
  // A folder without matching entries is a success with a null list and a count of 0.
  if (n == 0) return SMLDS_PIM_OK;
  tFileListEntry *out = static_cast<tFileListEntry *>(tncMemAlloc(n * sizeof(tFileListEntry)));
  if (!out) return SMLDS_PIM_FAIL;
  uint32_t at = 0;
  for (const SmldsFsEntry &e : entries) {
    if (!(folders ? S_ISDIR(e.status.st_mode) : S_ISREG(e.status.st_mode))) continue;
    tFileListEntry &o = out[at++];
    o.name =
        static_cast<char *>(tncMemDup(e.name.c_str(), static_cast<uint32_t>(e.name.size() + 1)));
    if (!o.name) {
      // `at` already counts the entry whose name failed, so the names copied so far and the block
      // itself are all released.
      smldsMultimediaFileAdapterFreeList(out, at);
      return SMLDS_PIM_FAIL;
    }
    sizeText(static_cast<uint64_t>(e.status.st_size), o.size);
    memcpy(o.attr, "111111000", 10);
    timeText(e.status.st_mtime, o.modified);
  }
  *list = out;
  *count = n;
  return SMLDS_PIM_OK;
}

}  // namespace

tPimResult smldsMultimediaFileAdapterGetFolderList(const char *path, tFileListEntry **entries,
                                                   uint32_t *count) {
  return list(path, true, entries, count);
}

tPimResult smldsMultimediaFileAdapterGetFileList(const char *path, tFileListEntry **entries,
                                                 uint32_t *count) {
  return list(path, false, entries, count);
}

// Takes the list and count exactly as a listing returned them; the names are separate blocks and
// go before the array that holds them.
void smldsMultimediaFileAdapterFreeList(tFileListEntry *entries, uint32_t count) {
  if (!entries) return;
  for (uint32_t i = 0; i < count; ++i) tncMemFree(entries[i].name);
  tncMemFree(entries);
}
