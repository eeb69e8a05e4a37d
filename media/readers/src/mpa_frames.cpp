// MPEG audio frames: the frame search (a valid header one frame ahead, a
// "TAG" or "APE" marker, or the exact end of the audio; ID3v2 tags parsed
// wherever they stand), frame reads and seeking by the index or by estimate.
#include "audio_reader.h"
#include "sthmb/sthmb_tag.h"

namespace {
constexpr uint32_t kId3 = 0x494433u;  // "ID3"
constexpr uint32_t kTag = 0x544147u;  // "TAG"
constexpr uint32_t kApe = 0x415045u;  // "APE"

bool ok(const smp123fd *d) {
  return sthmb_tag_ok(d, SMP123FD_TAG);
}

int search(void *d) {
  smp123fd_hdr h;
  return smp123fd_seek_frm(static_cast<smp123fd *>(d), &h);
}

bool may_start(uint8_t b) {
  return b == 0xFF || b == 'I' || b == 'T' || b == 'A';
}
}  // namespace

int smp123fd_seek_frm(smp123fd *d, smp123fd_hdr *out) {
  fal *f = &d->b.io;
  for (;;) {
    int32_t avail = fal_fill(f);
    if (avail == 0) return 1;
    // Bytes that start neither a header nor a marker go in one step.
    int32_t k = 0;
    while (k + 4 <= avail && !may_start(fal_at(f, k))) ++k;
    if (k > 0) {
      fal_skip(f, k);
      continue;
    }
    uint32_t h = fal_peek4(f, 0);
    smp123fd_hdr hd;
    if (smp123fd_decode(h, &hd)) {
      uint32_t next = fal_peek4(f, hd.size);
      bool accept = smp123fd_header_test(next) || (next >> 8) == kTag || (next >> 8) == kApe;
      if (!accept) {
        int64_t pos;
        fal_getpos(f, &pos);
        accept = pos + hd.size == d->first_pos + d->audio_size;
      }
      if (accept) {
        *out = hd;
        d->hdr = hd;
        return 0;
      }
    } else if ((h >> 8) == kId3) {
      // A tag that cannot be read leaves the position inside its header.
      if (smp123fd_parse_id3v2(d) == 0) d->b.has_tags = 1;
      continue;
    } else if ((h >> 8) == kTag || (h >> 8) == kApe) {
      return 1;
    }
    fal_skip(f, 1);
  }
}

extern "C" {

int smp123fd_get_frm(smp123fd *d, void *buf, int bufsize, int *size, int64_t *t_start,
                     int64_t *t_end) {
  if (!ok(d)) return SMP123FD_ERR_HANDLE;
  smp123fd_hdr h;
  int rc = smp123fd_seek_frm(d, &h);
  if (rc != 0) return rc;
  return sreader_deliver(&d->b, buf, bufsize, 0, h.size, h.duration, SMP123FD_ERR_BUFFER, size,
                         t_start, t_end);
}

int smp123fd_seek(smp123fd *d, const int64_t *time_in, int64_t *time_out) {
  if (!ok(d) || time_in == nullptr) return SMP123FD_ERR_HANDLE;
  int64_t reached;
  int rc = sreader_time_seek(&d->b, *time_in, d->first_pos, d->audio_size, d->info.duration, search,
                             d, &reached);
  if (rc != 0) return rc;
  if (time_out != nullptr) *time_out = reached;
  return 0;
}
}
