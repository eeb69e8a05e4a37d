// Drives the FLV reader over the input as a file, with the duration worked
// out and with one given: create, info records and formats, open of every
// stream, seeks of each mode (by table or estimate, to the next key frame),
// size queries and frame reads, some one byte short.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "mem_table.h"
#include "sreaders/sflvd.h"

namespace {
void read_some(sflvds *s, int n) {
  for (int k = 0; k < n; ++k) {
    int size = 0;
    if (sflvds_get_frm(s, nullptr, 0, &size, nullptr, nullptr) != 0) return;
    if (size < 0 || size > (1 << 24)) return;
    std::vector<uint8_t> buf(static_cast<size_t>(size) + 1);
    int got = 0;
    int64_t t0, t1;
    sflvds_get_frm(s, buf.data(), size - (k & 1), &got, &t0, &t1);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  sthmb_memsrc mem{const_cast<uint8_t *>(data), static_cast<int64_t>(size)};
  mfal_ops ops = sreader_mem_table(&mem);
  for (int64_t given : {int64_t{0}, int64_t{30000000}}) {
    sflvd_info info;
    int err;
    sflvd *d = sflvd_create(&ops, &given, &info, &err);
    if (d == nullptr) continue;
    for (int i = 0; i < info.stream_count; ++i) {
      sflvd_info_vid v;
      sflvd_info_aud a;
      sflvd_get_info_vid(d, i, &v);
      sflvd_get_info_aud(d, i, &a);
      int len = 0;
      if (sflvd_get_format(d, i, nullptr, &len) == 0 && len > 0) {
        std::vector<uint8_t> cfg(static_cast<size_t>(len));
        sflvd_get_format(d, i, cfg.data(), &len);
      }
      sflvds *st = sflvds_open(d, i, &err);
      if (st == nullptr) continue;
      int64_t zero = 0, out;
      sflvds_seek(st, &zero, &out, 1);
      read_some(st, 3);
      int64_t t = info.duration / 2;
      sflvds_seek(st, &t, &out, 0);
      read_some(st, 2);
      sflvds_seek(st, &zero, &out, 1);
      read_some(st, 1);
      sflvds_seek(st, &t, &out, 2);
      t = info.duration;
      sflvds_seek(st, &t, &out, 0);
      read_some(st, 1);
      t = info.duration / 5;
      sflvds_seek(st, &t, &out, 0);
      read_some(st, 1);
      sflvds_seek(st, &zero, &out, 0);
      read_some(st, 2);
      sflvds_close(st);
    }
    sflvd_get_info(d, &info);
    sflvd_delete(d);
  }
  return 0;
}
