// Drives the Matroska reader as the front end does, over the input as a
// file: create, track info and configuration, open each track, seeks of each
// mode, size queries and frame reads.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "mem_table.h"
#include "sreaders/smkvd.h"

namespace {
void read_some(smkvds *s, int n) {
  for (int k = 0; k < n; ++k) {
    int size = 0;
    if (smkvds_get_frm(s, nullptr, 0, &size, nullptr, nullptr) != 0) return;
    if (size < 0 || size > (1 << 22)) return;
    std::vector<uint8_t> buf(static_cast<size_t>(size) + 1);
    int64_t t0, t1;
    if (smkvds_get_frm(s, buf.data(), size, &size, &t0, &t1) != 0) return;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  sthmb_memsrc mem{const_cast<uint8_t *>(data), static_cast<int64_t>(size)};
  mfal_ops ops = sreader_mem_table(&mem);
  smkvd_info info;
  int err;
  smkvd *d = smkvd_create(&ops, nullptr, &info, &err);
  if (d == nullptr) return 0;
  for (int i = 0; i < info.track_count; ++i) {
    smkvd_info_vid v;
    smkvd_info_aud a;
    smkvd_get_info_vid(d, i, &v);
    smkvd_get_info_aud(d, i, &a);
    int len = 0;
    if (smkvd_get_format(d, i, nullptr, &len) == 0 && len > 0) {
      std::vector<uint8_t> cfg(static_cast<size_t>(len));
      smkvd_get_format(d, i, cfg.data(), &len);
    }
    smkvds *st = smkvds_open(d, i, &err);
    if (st == nullptr) continue;
    read_some(st, 3);
    int64_t t = info.duration / 2, out;
    smkvds_seek(st, &t, &out, 0);
    read_some(st, 2);
    int64_t zero = 0;
    smkvds_seek(st, &zero, &out, 1);
    read_some(st, 1);
    smkvds_seek(st, &zero, &out, 2);
    smkvds_seek(st, &zero, &out, 0);
    read_some(st, 2);
    smkvds_close(st);
  }
  smkvd_delete(d);
  return 0;
}
