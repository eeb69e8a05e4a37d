// What the dump tool's readers share: the frame hash, printable codes and
// the per-reader views.
#ifndef SREADERS_TOOLS_DUMP_JSON_H
#define SREADERS_TOOLS_DUMP_JSON_H

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "sthmb/sthmb.h"
#include "sthmb/sthmb_io.h"

inline uint32_t fnv(const std::vector<uint8_t> &v) {
  uint32_t h = 2166136261u;
  for (uint8_t b : v) h = (h ^ b) * 16777619u;
  return h;
}

inline std::string fcc(uint32_t c) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    char ch = static_cast<char>((c >> (8 * i)) & 0xFF);
    s += ch >= 32 && ch < 127 && ch != '"' && ch != '\\' ? ch : '?';
  }
  return s;
}

// The head every reader's view starts with: the container record's counts
// and its file regions; the caller closes the object.
inline void dump_head(int64_t duration, int seek, int tracks, int video, int audio,
                      const sfile_region *regions, int count) {
  printf("{\"duration\":%lld,\"seek\":%d,\"tracks\":%d,\"video\":%d,\"audio\":%d",
         static_cast<long long>(duration), seek, tracks, video, audio);
  printf(",\"regions\":[");
  for (int i = 0; i < count; ++i) {
    printf("%s{\"kind\":%d,\"offset\":%lld,\"size\":%lld}", i ? "," : "", regions[i].kind,
           static_cast<long long>(regions[i].offset), static_cast<long long>(regions[i].size));
  }
  printf("]");
}

// The AVI reader's view (create mode 0 unless SREADER_AVI_MODE says 1 or 2).
int sreader_dump_avi(const mfal_ops *ops);
// The FLV reader's view (the duration worked out, or SREADER_FLV_DURATION).
int sreader_dump_flv(const mfal_ops *ops);

#endif
