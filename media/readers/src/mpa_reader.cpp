// MPEG audio reader: create (first frame, ID3v1, Xing/Info or VBRI header,
// the 100-frame rate probe, the duration and the index) and delete.
#include "audio_reader.h"

namespace {
constexpr uint32_t kXing = 0x58696E67u;  // "Xing"
constexpr uint32_t kInfo = 0x496E666Fu;  // "Info"
constexpr uint32_t kVbri = 0x56425249u;  // "VBRI"
constexpr int kProbeFrames = 100;

// Where the side information of the first frame ends.
int32_t xing_offset(const smp123fd_hdr &h) {
  // Four header bytes plus the side information: 17 or 32 bytes for MPEG-1, 9 or 17 for the lower
  // rates, mono first.
  if (h.version == 3) return h.channels == 1 ? 21 : 36;
  return h.channels == 1 ? 13 : 21;
}

// One frame is taken off the count, so 1001 frames of 261224 units give 261224000. The count is
// unsigned, so zero has to be caught before the subtraction.
int64_t frames_duration(uint32_t count, int64_t frame) {
  return count == 0 ? 0 : int64_t{count - 1} * frame;
}

// ok is only ever cleared, so one flag can cover several reads in a row; once it is false the
// returned value means nothing.
uint32_t read_be(fal *f, int32_t n, bool *ok) {
  uint32_t v = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (fal_fill(f) == 0) *ok = false;
    v = (v << 8) | fal_read1(f);
  }
  return v;
}

// Expects the position on the header frame. The optional fields follow each other in the order of
// their flag bits, so each one present must be consumed before the next is read. first_pos moves
// past the header frame first, because the index entries are based on it.
void read_xing(smp123fd *d, const smp123fd_hdr &h, int32_t off) {
  fal *f = &d->b.io;
  fal_skip(f, off + 4);
  d->first_pos += h.size;
  d->audio_size = d->audio_size > h.size ? d->audio_size - h.size : 0;
  uint32_t flags = fal_read4(f);
  if (flags & 1) d->info.duration = frames_duration(fal_read4(f), h.duration);
  if (flags & 2) {
    uint32_t bytes = fal_read4(f);
    // A byte count that does not even cover the header frame says nothing.
    if (bytes >= static_cast<uint32_t>(h.size)) d->audio_size = int64_t{bytes} - h.size;
  }
  if (flags & 4) {
    uint8_t toc[100] = {};
    fal_read(f, toc, 100);
    for (int i = 0; i < 100; ++i) {
      // Entry i stands for i percent of the duration and toc[i] / 256 of the audio, so a value of
      // 128 points halfway. Splitting the duration avoids a large product: for 250 units and i =
      // 50, 2 * 50 + 50 * 50 / 100 = 125.
      smp123fd_add_idx(d, d->info.duration / 100 * i + d->info.duration % 100 * i / 100,
                       d->first_pos + sreader_muldiv(d->audio_size, toc[i], 256));
    }
  } else {
    smp123fd_add_idx(d, 0, d->first_pos);
  }
  if (flags & 8) fal_skip(f, 4);
}

void read_vbri(smp123fd *d, const smp123fd_hdr &h) {
  fal *f = &d->b.io;
  // Kept from before first_pos moves on, because the table's running offsets are summed from the
  // header frame itself.
  int64_t start = d->first_pos;
  d->first_pos += h.size;
  d->info.vbr = 1;
  smp123fd_add_idx(d, 0, d->first_pos);
  // 36 bytes to the marker, 4 for the marker and 6 for the three 16-bit fields before the byte
  // count.
  fal_skip(f, 46);
  uint32_t bytes = fal_read4(f);
  uint32_t frames = fal_read4(f);
  if (bytes >= static_cast<uint32_t>(h.size)) d->audio_size = int64_t{bytes} - h.size;
  d->info.duration = frames_duration(frames, h.duration);
  bool ok = true;
  uint32_t entries = read_be(f, 2, &ok);
  uint32_t scale = read_be(f, 2, &ok);
  uint32_t entry_size = read_be(f, 2, &ok);
  fal_skip(f, 2);
  // Unsigned, so that a sum beyond INT64_MAX can still be seen and capped below.
  uint64_t running = static_cast<uint64_t>(start);
  // Entry i is placed at i / entries of the duration, the 25th of 100 at a quarter. If the data
  // ends inside an entry, that entry is dropped and the earlier ones stay. With no entries the
  // loop does not run, so nothing is divided by zero.
  for (uint32_t i = 1; ok && i <= entries; ++i) {
    uint64_t entry = 0;
    for (uint32_t k = 0; k < entry_size && ok; ++k) {
      if (fal_fill(f) == 0) ok = false;
      entry = (entry << 8) | fal_read1(f);
    }
    if (!ok) break;
    running += entry * scale;
    int64_t pos =
        running > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(running);
    smp123fd_add_idx(d, sreader_muldiv(i, d->info.duration, entries), pos);
  }
  int64_t last_time = 0, last_pos = 0;
  sidx_last(&d->b.index, &last_time, &last_pos);
  // next_time is when the next entry falls due; it is put one step past the last time in the
  // index.
  d->b.index.next_time = last_time + SIDX_STEP;
}

// Neither header: up to 100 frames tell whether the rate varies; without a
// duration the constant-rate formula or a scan of every frame gives it.
void probe_and_measure(smp123fd *d, const smp123fd_hdr &first) {
  fal *f = &d->b.io;
  smp123fd_hdr h = first;
  for (int i = 0; i < kProbeFrames; ++i) {
    fal_skip(f, h.size);
    // Running out of frames early is no error: the frames seen so far decide.
    if (smp123fd_seek_frm(d, &h) != 0) break;
    // Compares rates, not sizes, since padding changes the size at a constant rate.
    if (h.byte_rate != first.byte_rate) {
      d->info.vbr = 1;
      break;
    }
  }
  // A duration hint saves the full scan, but only after the probe has set vbr.
  if (d->info.duration != 0) return;
  if (!d->info.vbr) {
    // Bytes over frame size times frame duration: 4170000 bytes in frames of 417 are 10000 frames.
    d->info.duration = sreader_muldiv(d->audio_size, first.duration, first.size);
    return;
  }
  // The probe has moved the position, so the scan starts over at the first frame.
  fal_setpos(f, &d->first_pos);
  int64_t running = 0;
  while (smp123fd_seek_frm(d, &h) == 0) {
    // Taken before the frame is added and skipped, so the entry pairs the frame's start time with
    // its start position.
    if (running >= d->b.index.next_time) {
      int64_t pos;
      fal_getpos(f, &pos);
      smp123fd_add_idx(d, running, pos);
    }
    running += h.duration;
    fal_skip(f, h.size);
  }
  d->info.duration = running;
}

int build(smp123fd *d, const int64_t *hint) {
  fal *f = &d->b.io;
  d->info.seek = 1;
  d->info.duration = hint != nullptr ? *hint : 0;
  int64_t zero = 0, size = 0;
  fal_setpos(f, &zero);
  fal_getsize(f, &size);
  // Needed before the first search, whose end-of-audio test adds first_pos and audio_size; the
  // real values follow once the frame is found.
  d->audio_size = size;
  smp123fd_hdr first;
  if (smp123fd_seek_frm(d, &first) != 0) return SMP123FD_ERR_NOFRAME;
  fal_getpos(f, &d->first_pos);
  d->audio_size = size - d->first_pos;
  // A nonzero hint skips the ID3v1 look-up, and the 128 bytes of such a tag then stay counted in
  // audio_size.
  if (d->info.duration == 0 && smp123fd_parse_id3v1(d) == 0) {
    d->b.has_tags = 1;
    d->audio_size = d->audio_size > 128 ? d->audio_size - 128 : 0;
  }
  d->info.sample_rate = first.sample_rate;
  d->info.channels = first.channels;
  d->info.samples_per_frame = first.samples;
  d->info.byte_rate = first.byte_rate;
  d->info.layer = first.layer;
  int32_t off = xing_offset(first);
  // Both marker peeks count from the read position, which must stand on the first frame's header
  // here.
  uint32_t word = fal_peek4(f, off);
  if (word == kXing || word == kInfo) {
    d->info.vbr = word == kXing;
    read_xing(d, first, off);
  } else if (fal_peek4(f, 36) == kVbri) {
    read_vbri(d, first);
  } else {
    probe_and_measure(d, first);
  }
  // A constant-rate or hinted file reaches this point without entries; seeking still gets its
  // starting point.
  if (d->b.index.next_time == 0) smp123fd_add_idx(d, 0, d->first_pos);
  fal_setpos(f, &d->first_pos);
  d->b.time = 0;
  return 0;
}

void no_extra(smp123fd *) {}
}  // namespace

int smp123fd_add_idx(smp123fd *d, int64_t time, int64_t pos) {
  return sidx_add(&d->b.index, time, pos);
}

// The tags pointer leads into the reader itself, so the copy handed out must not be used after
// smp123fd_delete.
void smp123fd_get_info(smp123fd *d, smp123fd_info *info) {
  d->info.format = 0x55;
  d->info.max_frame = 2048;
  d->info.bits = 16;
  d->info.seek = 1;
  d->info.tags = d->b.has_tags ? &d->b.tags : nullptr;
  *info = d->info;
}

extern "C" {

smp123fd *smp123fd_create(const mfal_ops *ops, const int64_t *duration_hint, smp123fd_info *info,
                          int *err) {
  smp123fd *d = sreader_new<smp123fd>(
      ops, info, err, SMP123FD_TAG, SMP123FD_ERR_MEMORY, smp123f_fal_create, 4096,
      [duration_hint](smp123fd *r) {
        // The index has to exist before build, which adds entries to it.
        if (sidx_init(&r->b.index) != 0) return static_cast<int>(SMP123FD_ERR_MEMORY);
        return build(r, duration_hint);
      },
      no_extra);
  if (d == nullptr) return nullptr;
  // Stands in when the caller wants no info, so the fixed fields of d->info are still filled in.
  smp123fd_info local;
  smp123fd_get_info(d, info != nullptr ? info : &local);
  return d;
}

void smp123fd_delete(smp123fd *d) {
  if (!sthmb_tag_ok(d, SMP123FD_TAG)) return;
  sreader_release(d, no_extra);
}
}
