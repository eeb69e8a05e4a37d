// Drives the AVI reader over the input as a file in each create mode:
// create, info records and formats, open of every stream, seeks of each
// mode (with and without a time), size queries, frame reads and the dumps.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "mem_table.h"
#include "sreaders/savid.h"

namespace {
void read_some(savids *s, int n) {
  for (int k = 0; k < n; ++k) {
    int size = 0;
    if (savids_get_frm(s, nullptr, 0, &size, nullptr, nullptr) != 0) return;
    if (size < 0 || size > (1 << 22)) return;
    std::vector<uint8_t> buf(static_cast<size_t>(size) + 1);
    int got = 0;
    int64_t t0, t1;
    // Every other read one byte short: the chunk is dropped.
    savids_get_frm(s, buf.data(), size - (k & 1), &got, &t0, &t1);
  }
}

void dump(savids *s) {
  int len = 0;
  if (savids_dump(s, nullptr, &len, 0) != 0 || len <= 0 || len > (1 << 22)) return;
  std::vector<uint8_t> buf(static_cast<size_t>(len));
  savids_dump(s, buf.data(), &len, len);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  sthmb_memsrc mem{const_cast<uint8_t *>(data), static_cast<int64_t>(size)};
  mfal_ops ops = sreader_mem_table(&mem);
  for (int mode = 0; mode < 3; ++mode) {
    savid_info info;
    int err;
    savid *d = savid_create(&ops, &mode, &info, &err);
    if (d == nullptr) continue;
    int len = 0;
    if (savid_dump(d, nullptr, &len, 0) == 0 && len > 0) {
      std::vector<uint8_t> buf(static_cast<size_t>(len));
      savid_dump(d, buf.data(), &len, len);
    }
    for (int i = 0; i < info.stream_count; ++i) {
      savid_info_vid v;
      savid_info_aud a;
      savid_get_info_vid(d, i, &v);
      savid_get_info_aud(d, i, &a);
      if (savid_get_format(d, i, nullptr, &len) == 0 && len > 0) {
        std::vector<uint8_t> cfg(static_cast<size_t>(len));
        savid_get_format(d, i, cfg.data(), &len);
      }
      savids *st = savids_open(d, i, &err);
      if (st == nullptr) continue;
      read_some(st, 4);
      dump(st);
      int64_t t = info.duration / 2, out;
      savids_seek(st, &t, &out, 0);
      read_some(st, 2);
      int64_t minus = -1;
      savids_seek(st, &minus, &out, 1);
      read_some(st, 1);
      savids_seek(st, nullptr, &out, 1);
      savids_seek(st, &t, &out, 2);
      savids_seek(st, nullptr, &out, 2);
      read_some(st, 1);
      int64_t zero = 0;
      savids_seek(st, &zero, &out, 0);
      read_some(st, 2);
      t = info.duration;
      savids_seek(st, &t, &out, 0);
      dump(st);
      savids_close(st);
    }
    savid_get_info(d, &info);
    savid_delete(d);
  }
  return 0;
}
