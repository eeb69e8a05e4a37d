// AAC reader: create (the first ADTS frame or the ADIF header, the duration
// by the constant-rate formula or a scan of every frame, the index) and
// delete; the ADIF header through the bit reader over a copy.
#include <string.h>

#include "aac_internal.h"
#include "audio_reader.h"
#include "qorvcmn/scmn_bs.h"

namespace {
constexpr uint32_t kAdif = 0x41444946u;  // "ADIF"
// Bounds the header: one that runs past these bytes fails through bits::ok.
constexpr int32_t kAdifCopy = 256;

const int32_t kRates[12] = {96000, 88200, 64000, 48000, 44100, 32000,
                            24000, 22050, 16000, 12000, 11025, 8000};

// Bit fields of the copy; any read past its end fails the header.
struct bits {
  ScmnBsr r;
  // Latches on the first failure. From then on get returns 0 and skip does nothing, so the parser
  // can read straight on and test once at the end.
  bool ok = true;
  uint32_t get(int n) {
    if (!ok) return 0;
    uint32_t v = static_cast<uint32_t>(scmn_bsr_read(&r, n));
    // All ones is the failure value. The widest field read here has 23 bits, so no real value can
    // equal it.
    if (v == 0xFFFFFFFFu || r.bits < 0) ok = false;
    return ok ? v : 0;
  }
  void skip(int n) {
    while (ok && n > 0) {
      // Long skips go in steps of at most 32 bits: 72 becomes 32, 32 and 8.
      int k = n > 32 ? 32 : n;
      if (scmn_bsr_skip(&r, k) != 0) ok = false;
      n -= k;
    }
  }
};

// Settles the duration. It expects the read position still on the first frame and leaves it there
// for the first saacfd_get_frm.
void finish_adts(saacfd *d, const saacfd_hdr &first, int64_t first_pos) {
  fal *f = &d->b.io;
  // A nonzero hint is taken as it is and saves the scan; the index then keeps just its first
  // entry.
  if (d->info.duration != 0) return;
  if (!d->info.vbr) {
    // File size over frame length gives the frame count, times 1024 samples over the rate.
    // 3,710,000 bytes in 371-byte frames at 44100 Hz are 10,000 frames, about 232.2 seconds.
    d->info.duration =
        sreader_muldiv(d->file_size, 10240000000LL, int64_t{first.length} * first.sample_rate);
    return;
  }
  int64_t running = 0;
  saacfd_hdr h;
  while (saacfd_seek_frm(d, &h) == 0) {
    // Frames before next_time add no entry, which keeps the index thinner than the frame list.
    if (running >= d->b.index.next_time) {
      int64_t pos;
      fal_getpos(f, &pos);
      sidx_add(&d->b.index, running, pos);
    }
    running += h.duration;
    fal_skip(f, h.length);
  }
  d->info.duration = running;
  // The scan ran to the end of the file, so reading must be put back on the first frame.
  fal_setpos(f, &first_pos);
}

int build(saacfd *d, const int64_t *hint) {
  fal *f = &d->b.io;
  d->info.duration = hint != nullptr ? *hint : 0;
  // Must come before the first saacfd_seek_frm, which compares the last frame's end with this
  // size.
  fal_getsize(f, &d->file_size);
  for (;;) {
    int32_t avail = fal_fill(f);
    if (avail == 0) return SAACFD_ERR_FORMAT;
    uint32_t w = fal_peek4(f, 0);
    saacfd_hdr h;
    // Stricter than saacfd_seek_frm: at the start a second sync has to follow, and a tag or the
    // file's end will not do.
    if (w >= 0xFFF00000u && saacfd_check_header(f, &h) && fal_peek4(f, h.length) >= 0xFFF00000u) {
      int64_t first_pos;
      fal_getpos(f, &first_pos);
      d->info.transport = 1;
      d->info.sample_rate = h.sample_rate;
      d->info.channels = h.channels;
      d->info.vbr = h.vbr;
      if (sidx_init(&d->b.index) != 0) return SAACFD_ERR_MEMORY;
      d->info.seek = 1;
      sidx_add(&d->b.index, 0, first_pos);
      finish_adts(d, h, first_pos);
      break;
    }
    // Tested at each byte step, so bytes ahead of "ADIF" are passed over as they are ahead of a
    // sync.
    if (w == kAdif) {
      fal_skip(f, 4);
      int rc = saacfd_read_adif(d);
      if (rc != 0) return rc;
      break;
    }
    fal_skip(f, 1);
  }
  if (d->info.duration > 0) {
    // Average bytes per second: 3,710,000 bytes over 232.2 seconds give about 15,977. For ADIF a
    // hinted duration replaces the header's own bitrate; without one the header's value stays.
    int64_t rate = sreader_muldiv(d->file_size, 10000000, d->info.duration);
    d->info.byte_rate = rate > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rate);
  } else if (d->info.transport == 1) {
    d->info.byte_rate = 0;
  }
  d->info.format = 0xFF;
  d->info.max_frame = 1536;
  d->info.bits = 16;
  d->b.time = 0;
  return 0;
}

// The shared create and release code takes a hook for extra cleanup; this reader owns nothing
// beyond the common parts.
void no_extra(saacfd *) {}
}  // namespace

// Parses a peeked copy, so the file position stays just after "ADIF" until the header has proved
// good and its length is known.
int saacfd_read_adif(saacfd *d) {
  auto *copy = static_cast<uint8_t *>(sthmb_malloc(kAdifCopy));
  if (copy == nullptr) return SAACFD_ERR_FORMAT;
  fal_fill(&d->b.io);
  int32_t n = fal_peek(&d->b.io, copy, kAdifCopy);
  bits b;
  scmn_bsr_init(&b.r, copy, n, nullptr);
  if (b.get(1)) b.skip(72);
  b.skip(2);
  uint32_t bitstream_type = b.get(1);
  uint32_t bitrate = b.get(23);
  uint32_t pces = b.get(4);
  if (bitstream_type == 0) b.skip(20);
  int32_t rate = 0, channels = 0;
  // The field holds the number of program elements less one, so 0 still means one pass. With
  // several, the last one sets rate and channels.
  for (uint32_t i = 0; b.ok && i <= pces; ++i) {
    b.skip(6);
    uint32_t sf = b.get(4);
    rate = sf < 12 ? kRates[sf] : 0;
    uint32_t front = b.get(4), side = b.get(4), back = b.get(4);
    uint32_t lfe = b.get(2), assoc = b.get(3), cc = b.get(4);
    if (b.get(1)) b.skip(4);
    if (b.get(1)) b.skip(4);
    if (b.get(1)) b.skip(3);
    // Five bits for each front, side, back and coupling element, four for each LFE and associated
    // data element: two of the former and one LFE make 14 bits.
    b.skip(static_cast<int>(5 * (front + side + back) + 4 * (lfe + assoc) + 5 * cc));
    // The comment length sits on a byte boundary. The copy starts on a whole byte of the file, so
    // aligning within it is enough.
    scmn_bsr_skip_to_align8(&b.r);
    b.skip(8 * static_cast<int>(b.get(8)));
    channels = static_cast<int32_t>(front);
  }
  // Bytes loaded into the bit reader less the whole bytes still unread there: 32 loaded with 20
  // bits left give 30. The pointers refer to the copy, so this comes before its release.
  int32_t used = static_cast<int32_t>(b.r.next - b.r.start) - b.r.bits / 8;
  sthmb_free(copy);
  if (!b.ok) return SAACFD_ERR_FORMAT;
  fal_skip(&d->b.io, used);
  d->info.vbr = static_cast<int32_t>(bitstream_type);
  d->info.byte_rate = static_cast<int32_t>(bitrate / 8);
  d->info.sample_rate = rate;
  d->info.channels = channels;
  d->info.transport = 0;
  d->info.seek = 0;
  return 0;
}

extern "C" {

saacfd *saacfd_create(const mfal_ops *ops, const int64_t *duration_hint, saacfd_info *info,
                      int *err) {
  // The build step receives just the reader, so the lambda carries the duration hint along.
  saacfd *d = sreader_new<saacfd>(
      ops, info, err, SAACFD_TAG, SAACFD_ERR_MEMORY, saacf_fal_create, 1540,
      [duration_hint](saacfd *r) { return build(r, duration_hint); }, no_extra);
  if (d == nullptr) return nullptr;
  d->info.tags = nullptr;
  if (info != nullptr) *info = d->info;
  return d;
}

void saacfd_delete(saacfd *d) {
  if (!sthmb_tag_ok(d, SAACFD_TAG)) return;
  sreader_release(d, no_extra);
}
}
