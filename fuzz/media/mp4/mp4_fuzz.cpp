// Drives the MP4 reader as the front end does, over the input as a file:
// create, track info and configuration, open each track, seek by time and to
// key frames, size queries and frame reads.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "mem_table.h"
#include "sreaders/smp4fd.h"

namespace {
void read_some(smp4fds *s, int n) {
  for (int k = 0; k < n; ++k) {
    int size = 0;
    if (smp4fds_get_frm(s, nullptr, 0, &size, nullptr, nullptr) != 0) return;
    // Frames beyond what the input holds would only be refused by the read.
    if (size < 0 || size > (1 << 22)) return;
    std::vector<uint8_t> buf(static_cast<size_t>(size) + 1);
    int got = 0;
    int64_t t0, t1;
    if (smp4fds_get_frm(s, buf.data(), size, &got, &t0, &t1) != 0) return;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  sthmb_memsrc mem{const_cast<uint8_t *>(data), static_cast<int64_t>(size)};
  mfal_ops ops = sreader_mem_table(&mem);
  smp4fd_info info;
  int err;
  smp4fd *d = smp4fd_create(&ops, nullptr, &info, &err);
  if (d == nullptr) return 0;
  for (int i = 0; i < info.track_count; ++i) {
    smp4fd_info_vid v;
    smp4fd_info_aud a;
    smp4fd_get_info_vid(d, i, &v);
    smp4fd_get_info_aud(d, i, &a);
    int len = 0;
    if (smp4fd_get_format(d, i, nullptr, &len) == 0 && len > 0) {
      std::vector<uint8_t> cfg(static_cast<size_t>(len));
      smp4fd_get_format(d, i, cfg.data(), &len);
    }
    smp4fds *st = smp4fds_open(d, i, &err);
    if (st == nullptr) continue;
    read_some(st, 3);
    int64_t t = info.duration / 2, out;
    smp4fds_seek(st, &t, &out, 0);
    read_some(st, 2);
    int64_t zero = 0;
    smp4fds_seek(st, &zero, &out, 1);
    read_some(st, 1);
    smp4fds_seek(st, &zero, &out, 2);
    smp4fds_seek(st, &zero, &out, 0);
    read_some(st, 2);
    smp4fds_close(st);
  }
  int len = 0;
  smp4fd_get_udta(d, nullptr, &len);
  smp4fd_delete(d);
  return 0;
}
