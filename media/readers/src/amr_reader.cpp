// AMR reader: both magics, the narrow- and wide-band frame sizes, the frame
// count at create and frame reads; no seeking, no configuration, no tags.
#include "audio_reader.h"

namespace {
constexpr int64_t kFrameTime = 200000;  // 20 ms

// Bytes of a frame, table-of-contents byte included, by frame type.
const uint8_t kNarrow[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 1, 1, 1, 1, 1, 1, 1};
// Frame type 8 is a full speech frame here, so the short comfort-noise frame is type 9, one later
// than in the narrow table.
const uint8_t kWide[16] = {18, 24, 33, 37, 41, 47, 51, 59, 61, 6, 1, 1, 1, 1, 1, 1};

bool ok(const samrfd *d) {
  return sthmb_tag_ok(d, SAMRFD_TAG);
}

// Bits 3 to 6 of the first byte are the frame type: 0x3C gives 7, which is 32 bytes narrow-band or
// 59 wide-band. No entry is 0, so a walk by these sizes moves on at each frame.
int32_t frame_size(const samrfd *d, uint32_t toc) {
  return d->sizes[(toc >> 3) & 15];
}

int build(samrfd *d) {
  fal *f = &d->b.io;
  samrfd_info &in = d->info;
  // The two magics differ at their sixth byte, so neither can be mistaken for the other and the
  // order of the tests is free.
  if (samrf_fal_check_str(f, "#!AMR\n", 6) == 0) {
    in.codec = 0x726D6173u;  // "samr"
    in.media_type = 309;
    in.sample_rate = 8000;
    d->sizes = kNarrow;
    fal_skip(f, 6);
  } else if (samrf_fal_check_str(f, "#!AMR-WB\n", 9) == 0) {
    in.codec = 0x62776173u;  // "sawb"
    in.media_type = 310;
    in.sample_rate = 16000;
    d->sizes = kWide;
    fal_skip(f, 9);
  } else {
    return SAMRFD_ERR_MAGIC;
  }
  int64_t first, size = 0;
  fal_getpos(f, &first);
  // Counts frames by their first bytes alone. Every type lasts 20 ms, and a last frame cut short
  // still counts as a whole one.
  while (fal_fill(f) > 0) {
    in.duration += kFrameTime;
    fal_skip(f, frame_size(d, fal_peek1(f, 0)));
  }
  // Back to the first frame, or the first samrfd_get_frm would find the end.
  fal_setpos(f, &first);
  fal_getsize(f, &size);
  in.max_frame = 64;
  in.bits = 16;
  in.channels = 1;
  in.seek = 0;
  // A file with a magic and no frames has no duration to divide by.
  if (in.duration > 0) {
    int64_t rate = sreader_muldiv(size, 10000000, in.duration);
    in.byte_rate = rate > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rate);
  }
  in.tags = nullptr;
  return 0;
}

void no_extra(samrfd *) {}
}  // namespace

extern "C" {

samrfd *samrfd_create(const mfal_ops *ops, const void *, samrfd_info *info, int *err) {
  samrfd *d = sreader_new<samrfd>(ops, info, err, SAMRFD_TAG, SAMRFD_ERR_MEMORY, samrf_fal_create,
                                  4096, build, no_extra);
  if (d != nullptr && info != nullptr) *info = d->info;
  return d;
}

void samrfd_delete(samrfd *d) {
  if (!ok(d)) return;
  sreader_release(d, no_extra);
}

int samrfd_get_frm(samrfd *d, void *buf, int bufsize, int *size, int64_t *t_start, int64_t *t_end) {
  if (!ok(d)) return SAMRFD_ERR_HANDLE;
  if (fal_fill(&d->b.io) == 0) return SAMRFD_END;
  int32_t n = frame_size(d, fal_peek1(&d->b.io, 0));
  int64_t t0 = d->b.time;
  // Without a buffer neither position nor time moves, so the next call describes the same frame. A
  // buffer that is too small also leaves the frame in place for another try.
  if (buf != nullptr) {
    if (bufsize < n) return SAMRFD_ERR_BUFFER;
    // The count becomes what was really read, which can be less than the table size at the end of
    // a cut file.
    n = fal_read(&d->b.io, buf, n);
    d->b.time += kFrameTime;
  }
  if (size != nullptr) *size = n;
  if (t_start != nullptr) *t_start = t0;
  if (t_end != nullptr) *t_end = t0 + kFrameTime;
  return 0;
}

// Reports success without moving the position or writing the reached time.
int samrfd_seek(samrfd *, const int64_t *, int64_t *) {
  return 0;
}

int samrfd_get_fmt(samrfd *, void *, int *) {
  return 0;
}
}
