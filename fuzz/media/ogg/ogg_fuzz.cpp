// Drives the Ogg reader over the input as a file, in both create forms
// (durations from the granules, or given): create, the stream records and
// configuration, open each stream, seeks of each mode, size queries and
// packet reads.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "mem_table.h"
#include "sreaders/soggd.h"

namespace {
void read_some(soggds *s, int n) {
  for (int k = 0; k < n; ++k) {
    int size = 0;
    if (soggds_get_frm(s, nullptr, 0, &size, nullptr, nullptr) != 0) return;
    if (size < 0 || size > (1 << 22)) return;
    std::vector<uint8_t> buf(static_cast<size_t>(size) + 1);
    int64_t t0, t1;
    if (size > 0) soggds_get_frm(s, buf.data(), size - 1, &size, &t0, &t1);  // too small
    if (soggds_get_frm(s, buf.data(), size, &size, &t0, &t1) != 0) return;
  }
}

void run(const mfal_ops *ops, int64_t given) {
  soggd_info info;
  int err;
  soggd *d = soggd_create(ops, &given, &info, &err);
  if (d == nullptr) return;
  for (int i = 0; i < info.stream_count; ++i) {
    soggd_info_vid v;
    soggd_info_aud a;
    soggd_get_info_vid(d, i, &v);
    soggd_get_info_aud(d, i, &a);
    int len = 0;
    if (soggd_get_format(d, i, nullptr, &len) == 0 && len > 0) {
      std::vector<uint8_t> cfg(static_cast<size_t>(len));
      soggd_get_format(d, i, cfg.data(), &len);
    }
    soggds *st = soggds_open(d, i, &err);
    if (st == nullptr) continue;
    read_some(st, 4);
    int64_t t = info.duration / 2, out;
    soggds_seek(st, &t, &out, 0);
    read_some(st, 2);
    t = info.duration / 7;
    soggds_seek(st, &t, &out, 0);
    read_some(st, 1);
    int64_t zero = 0;
    soggds_seek(st, &zero, &out, 1);
    read_some(st, 1);
    soggds_seek(st, &zero, &out, 1);
    soggds_seek(st, &zero, &out, 2);
    soggds_seek(st, &zero, &out, 0);
    read_some(st, 2);
    soggds_close(st);
  }
  soggd_delete(d);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  sthmb_memsrc mem{const_cast<uint8_t *>(data), static_cast<int64_t>(size)};
  mfal_ops ops = sreader_mem_table(&mem);
  run(&ops, 0);
  run(&ops, 20000000);
  return 0;
}
