// AAC ADTS frames: the header check and frame search, frame reads (payload
// without the 7 header bytes; ADIF raw chunks) and seeking.
#include "aac_internal.h"
#include "audio_reader.h"
#include "sthmb/sthmb_tag.h"

namespace {
constexpr uint32_t kTag = 0x544147u;  // "TAG"
constexpr uint32_t kApe = 0x415045u;  // "APE"

// Indexed by the four-bit rate field; values 12 to 15 have no entry and must be refused before the
// lookup.
const int32_t kRates[12] = {96000, 88200, 64000, 48000, 44100, 32000,
                            24000, 22050, 16000, 12000, 11025, 8000};

bool ok(const saacfd *d) {
  return sthmb_tag_ok(d, SAACFD_TAG);
}

// Adapter with the callback shape sreader_time_seek takes: it drops the header and passes on 0
// (found) or 1 (end).
int search(void *d) {
  saacfd_hdr h;
  return saacfd_seek_frm(static_cast<saacfd *>(d), &h);
}
}  // namespace

// Peeks without moving: w0 holds bytes 0 to 3 and w3 bytes 3 to 6, first byte on top, so the
// 13-bit length that straddles bytes 3 to 5 comes out of one word.
bool saacfd_check_header(fal *f, saacfd_hdr *out) {
  uint32_t w0 = fal_peek4(f, 0);
  uint32_t w3 = fal_peek4(f, 3);
  if (w0 < 0xFFF00000u) return false;
  bool mpeg2 = (w0 >> 19) & 1;
  uint32_t layer = (w0 >> 17) & 3;
  bool crc = ((w0 >> 16) & 1) == 0;
  uint32_t profile = (w0 >> 14) & 3;
  uint32_t sf = (w0 >> 10) & 15;
  // Layer and profile are tested only when the ID bit is set; with it clear, both pass unchecked.
  if (mpeg2 && (layer != 0 || profile == 3)) return false;
  if (sf > 11) return false;
  int32_t len = static_cast<int32_t>((w3 >> 13) & 0x1FFF);
  // Shorter than its own header: not a frame.
  if (len < (crc ? 9 : 7)) return false;
  out->length = len;
  out->sample_rate = kRates[sf];
  out->channels = static_cast<int32_t>((w0 >> 6) & 7);
  out->vbr = ((w3 >> 2) & 0x7FF) == 0x7FF;
  // 1024 samples x 10,000,000 units per second, cut to whole units: 44100 Hz gives 232199.
  out->duration = 10240000000LL / kRates[sf];
  return true;
}

int saacfd_seek_frm(saacfd *d, saacfd_hdr *out) {
  fal *f = &d->b.io;
  for (;;) {
    int32_t avail = fal_fill(f);
    if (avail == 0) return 1;
    int32_t k = 0;
    while (k + 4 <= avail && fal_at(f, k) != 0xFF) ++k;
    // The scan stops with three bytes left in the window, since a sync there may continue in the
    // next fill. With fewer than four bytes k stays 0 and the tail is used up one byte at a time
    // below.
    if (k > 0) {
      fal_skip(f, k);
      continue;
    }
    saacfd_hdr h;
    if (saacfd_check_header(f, &h)) {
      uint32_t next = fal_peek4(f, h.length);
      // A sync pattern can occur inside a payload, so a frame counts only if another sync, "TAG"
      // or "APE" follows it, or if it ends exactly at the end of the file.
      bool accept = next >= 0xFFF00000u || (next >> 8) == kTag || (next >> 8) == kApe;
      if (!accept) {
        int64_t pos;
        fal_getpos(f, &pos);
        accept = pos + h.length == d->file_size;
      }
      if (accept) {
        *out = h;
        return 0;
      }
    }
    // Steps past a false sync; without it the same byte would be tested forever.
    fal_skip(f, 1);
  }
}

extern "C" {

int saacfd_get_frm(saacfd *d, void *buf, int bufsize, int *size, int64_t *t_start, int64_t *t_end) {
  if (!ok(d)) return SAACFD_ERR_HANDLE;
  if (d->info.transport == 0) {
    // Raw ADIF chunks are cut to the caller's buffer, so there is no next size to report without
    // one.
    if (buf == nullptr) return SAACFD_ERR_ADIF;
    int32_t got = bufsize > 0 ? fal_read(&d->b.io, buf, bufsize) : 0;
    if (size != nullptr) *size = got;
    return got == 0 ? SAACFD_END : 0;
  }
  saacfd_hdr h;
  int rc = saacfd_seek_frm(d, &h);
  if (rc != 0) return rc;
  // The payload follows the 7 header bytes (a CRC word stays in it).
  return sreader_deliver(&d->b, buf, bufsize, 7, h.length - 7, h.duration, SAACFD_ERR_BUFFER, size,
                         t_start, t_end);
}

int saacfd_seek(saacfd *d, const int64_t *time_in, int64_t *time_out) {
  if (!ok(d) || time_in == nullptr) return SAACFD_ERR_HANDLE;
  if (d->info.transport == 0) return SAACFD_ERR_ADIF;
  int64_t first_time = 0, first = 0, reached;
  sidx_lookup(&d->b.index, INT64_MIN, 0, &first_time, &first);
  // Create indexed the first frame under time 0; the range searched runs from first to the end of
  // the file. time_out is written only on success.
  int rc = sreader_time_seek(&d->b, *time_in, first, d->file_size, d->info.duration, search, d,
                             &reached);
  if (rc != 0) return rc;
  if (time_out != nullptr) *time_out = reached;
  return 0;
}

int saacfd_get_fmt(saacfd *, void *, int *) {
  return 0;
}
}
