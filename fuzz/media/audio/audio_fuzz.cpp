// Drives one audio reader over the input as a file: create, the info record
// and tags, size queries and frame reads, seeks into and beyond the index,
// and the reads after them. AUDIO_READER picks the reader (1 MPEG audio,
// 2 AAC, 3 FLAC, 4 AMR, 5 WAV).
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "mem_table.h"
#include "sreaders/saacfd.h"
#include "sreaders/samrfd.h"
#include "sreaders/sflacfd.h"
#include "sreaders/smp123fd.h"
#include "sreaders/swavd.h"

namespace {
// Volatile, so the compiler must keep the additions in touch and with them the reads of the tag
// bytes.
volatile uint32_t sink;

// Only the MPEG and FLAC builds call this, hence maybe_unused. Null tags are accepted.
[[maybe_unused]] void touch(const stags *g) {
  if (g == nullptr) return;
  const stags_text *t[4] = {&g->title, &g->artist, &g->album, &g->genre};
  for (const stags_text *x : t) {
    for (int i = 0; i < x->len; ++i) sink = sink + x->data[i];
  }
  for (int i = 0; i < g->picture_count; ++i) {
    const bitb &p = g->pictures[i];
    // Reads the two ends of the picture, enough to show whether the whole length is readable; a
    // one-byte picture is read twice.
    if (p.length > 0) sink = sink + p.data[0] + p.data[p.length - 1];
  }
}

// A block of 0 asks the reader for each frame's size first; any other value is the fixed buffer
// size for every read.
template <typename R, typename F, typename S>
void drive(R *d, F get_frm, S seek, int64_t duration, int block) {
  auto read_some = [&](int n) {
    for (int k = 0; k < n; ++k) {
      int size = block;
      if (block == 0 && get_frm(d, nullptr, 0, &size, nullptr, nullptr) != 0) return;
      // A negative size would become a huge size_t, and sizes above 4194304 are not worth
      // allocating.
      if (size < 0 || size > (1 << 22)) return;
      // The extra byte keeps data() non-null for a frame of size 0, since a null buffer is how the
      // size is asked for.
      std::vector<uint8_t> buf(static_cast<size_t>(size) + 1);
      int got = 0;
      int64_t t0, t1;
      if (get_frm(d, buf.data(), size, &got, &t0, &t1) != 0) return;
    }
  };
  read_some(4);
  // For a duration of 30000000 the targets are 15000000, 0, 100000000, -1 and the largest int64_t.
  const int64_t at[] = {duration / 2, 0, duration + 70000000, -1, INT64_MAX};
  for (int64_t t : at) {
    int64_t out;
    // The result is ignored on purpose: reads must also hold up after a refused seek.
    seek(d, &t, &out);
    read_some(2);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  sthmb_memsrc mem{const_cast<uint8_t *>(data), static_cast<int64_t>(size)};
  mfal_ops ops = sreader_mem_table(&mem);
  [[maybe_unused]] const int64_t hint = 0;
  int err;
#if AUDIO_READER == 1
  smp123fd_info in;
  smp123fd *d = smp123fd_create(&ops, &hint, &in, &err);
  if (d == nullptr) return 0;
  touch(in.tags);
  drive(d, smp123fd_get_frm, smp123fd_seek, in.duration, 0);
  touch(in.tags);  // ID3v2 tags met on the way add to it
  smp123fd_delete(d);
#elif AUDIO_READER == 2
  saacfd_info in;
  saacfd *d = saacfd_create(&ops, &hint, &in, &err);
  if (d == nullptr) return 0;
  // With transport 0 frames are read into 1000-byte buffers; otherwise each size is queried first.
  drive(d, saacfd_get_frm, saacfd_seek, in.duration, in.transport == 0 ? 1000 : 0);
  saacfd_delete(d);
#elif AUDIO_READER == 3
  sflacfd_info in;
  sflacfd *d = sflacfd_create(&ops, &hint, &in, &err);
  if (d == nullptr) return 0;
  touch(in.tags);
  uint8_t cfg[SFLACFD_FMT_LEN];
  int len = 0;
  sflacfd_get_fmt(d, cfg, &len);
  sflacfd_get_info(d, &in);
  drive(d, sflacfd_get_frm, sflacfd_seek, in.duration, 0);
  sflacfd_delete(d);
#elif AUDIO_READER == 4
  samrfd_info in;
  samrfd *d = samrfd_create(&ops, nullptr, &in, &err);
  if (d == nullptr) return 0;
  drive(d, samrfd_get_frm, samrfd_seek, in.duration, 0);
  samrfd_delete(d);
#elif AUDIO_READER == 5
  swavd_info in;
  swavd *d = swavd_create(&ops, &in, &err, nullptr);
  if (d == nullptr) return 0;
  swavd_get_info(d, &in);
  int probe = 0;
  // Passes a null buffer once here, because drive skips its own size query when given a block of
  // 512.
  swavd_get_frm(d, nullptr, 512, &probe, nullptr, nullptr);
  drive(d, swavd_get_frm, swavd_seek, in.duration, 512);
  swavd_delete(d);
#else
#error "AUDIO_READER selects the reader"
#endif
  return 0;
}
