// FLAC frames: the sync test, the header check with its coded number and
// CRC-8, the frame search whose length is the distance to the next header,
// frame reads and seeking by the index or by probing forward.
#include "flac_internal.h"
#include "sthmb/sthmb_tag.h"

namespace {
// Finds FLAC frames and hands them out whole. A frame does not state its own length, so the search
// accepts a header, fills the ring and looks for the next valid header; the distance between them
// is the length. Frame reads copy that many bytes and may add an index point. Seeking uses the
// index up to next_time and beyond it probes forward in steps, running the same search after each
// jump. Times come from the frame number multiplied by the fixed block size.
struct crc8_table {
  uint8_t v[256];
};

// Works out each entry bit by bit, high bit first, with polynomial 0x07. Entry 1 shifts up to 0x80
// in seven steps, and the eighth carries out and leaves 0x07.
constexpr crc8_table make_crc8() {
  crc8_table t{};
  for (int i = 0; i < 256; ++i) {
    uint32_t c = static_cast<uint32_t>(i);
    for (int b = 0; b < 8; ++b) c = (c & 0x80) ? ((c << 1) ^ 0x07) & 0xFF : (c << 1) & 0xFF;
    t.v[i] = static_cast<uint8_t>(c);
  }
  return t;
}

constexpr crc8_table kCrc8 = make_crc8();

bool ok(const sflacfd *d) {
  return sthmb_tag_ok(d, SFLACFD_TAG);
}

// The sync's two bytes: FF, then F8 or F9.
bool sync_pair(const fal *f, int32_t k) {
  return fal_at(f, k) == 0xFF && (fal_at(f, k + 1) & 0xFE) == 0xF8;
}

int64_t sample_time(const sflacfd *d, uint64_t sample) {
  return sreader_muldiv(static_cast<int64_t>(sample), 10000000, d->info.sample_rate);
}

// Holds only for streams with one block size, which the metadata step enforces. Frame 10 with
// blocks of 4096 starts at sample 40960.
uint64_t first_sample(const sflacfd *d, uint64_t number) {
  return number * static_cast<uint64_t>(d->info.min_block);
}

// An offset that is negative or would overflow becomes INT64_MAX, which fal_setpos turns into the
// end of the file.
int64_t offset_pos(const sflacfd *d, int64_t offset) {
  if (offset < 0 || offset > INT64_MAX - d->first_pos) return INT64_MAX;
  return d->first_pos + offset;
}
}  // namespace

bool sflacfd_sync_test(uint32_t w) {
  // The mask leaves bit 16 free, so FF F8 and FF F9 both pass, and requires the lowest bit to be
  // zero.
  if ((w & 0xFFFE0001u) != 0xFFF80000u) return false;
  uint32_t sample_size = (w >> 1) & 7;
  return ((w >> 12) & 15) != 0 && ((w >> 8) & 15) != 15 && ((w >> 4) & 15) <= 10 &&
         sample_size != 3 && sample_size != 7;
}

bool sflacfd_header_at(const fal *f, int32_t k, int32_t avail, sflacfd_frame *out) {
  if (k < 0 || k + 6 > avail) return false;
  uint32_t w = (uint32_t{fal_at(f, k)} << 24) | (uint32_t{fal_at(f, k + 1)} << 16) |
               (uint32_t{fal_at(f, k + 2)} << 8) | fal_at(f, k + 3);
  if (!sflacfd_sync_test(w)) return false;
  int32_t i = 4;
  // The number is coded like UTF-8, extended to seven bytes: the leading ones of the first byte
  // give the count of 10xxxxxx bytes that follow. C2 80 gives 2, then 2 << 6 | 0 = 128.
  uint32_t b0 = fal_at(f, k + i);
  int extra;
  uint64_t n;
  if (b0 < 0x80) {
    n = b0, extra = 0;
  } else if ((b0 & 0xE0) == 0xC0) {
    n = b0 & 0x1F, extra = 1;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = b0 & 0x0F, extra = 2;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = b0 & 0x07, extra = 3;
  } else if ((b0 & 0xFC) == 0xF8) {
    n = b0 & 0x03, extra = 4;
  } else if ((b0 & 0xFE) == 0xFC) {
    n = b0 & 0x01, extra = 5;
  } else if (b0 == 0xFE) {
    n = 0, extra = 6;
  } else {
    return false;
  }
  // Asks for the longest header at once: 4 fixed bytes, 1 + extra for the number, up to 4 for
  // block size and rate, the CRC and one subframe byte, together 11 + extra.
  if (k + i + extra + 7 > avail) return false;
  for (int e = 0; e < extra; ++e) {
    uint32_t c = fal_at(f, k + ++i);
    if ((c & 0xC0) != 0x80) return false;
    n = (n << 6) | (c & 0x3F);
  }
  ++i;
  uint32_t bs = (w >> 12) & 15, sr = (w >> 8) & 15;
  // Block size codes 6 and 7 and rate codes 12 to 14 store their values in extra bytes here. They
  // are covered by the CRC, so i must pass them before it points at the CRC byte.
  i += bs == 6 ? 1 : (bs == 7 ? 2 : 0);
  i += sr == 12 ? 1 : (sr == 13 || sr == 14 ? 2 : 0);
  if (k + i + 2 > avail) return false;
  uint8_t crc = 0;
  for (int32_t j = 0; j < i; ++j) crc = kCrc8.v[crc ^ fal_at(f, k + j)];
  if (crc != fal_at(f, k + i)) return false;
  // The subframe type is checked as well, because random data can match the sync and an 8-bit CRC.
  // The length field is left for the caller to set.
  uint32_t sub = fal_at(f, k + i + 1);
  uint32_t type = (sub >> 1) & 0x3F;
  if ((sub & 0x80) || (type >= 2 && type <= 7) || (type >= 16 && type <= 31)) return false;
  out->number = n;
  out->header_len = i + 1;
  return true;
}

int sflacfd_seek_frm(sflacfd *d, sflacfd_frame *out) {
  fal *f = &d->b.io;
  for (;;) {
    int32_t avail = fal_fill(f);
    if (avail == 0) return 1;
    int32_t k = 0;
    while (k + 2 <= avail && !sync_pair(f, k)) ++k;
    // Moves the candidate to the front and refills, so the header check gets as much look-ahead as
    // possible. When no pair is found the last byte is kept, as it may be the FF of a pair split
    // across refills.
    if (k > 0) {
      fal_skip(f, k);
      continue;
    }
    sflacfd_frame fr;
    if (sflacfd_header_at(f, 0, avail, &fr)) {
      avail = fal_bytes_peek(f);
      sflacfd_frame next;
      for (int32_t at = 4; at + 2 <= avail; ++at) {
        if (sync_pair(f, at) && sflacfd_header_at(f, at, avail, &next)) {
          fr.length = at;
          *out = fr;
          return 0;
        }
      }
      int64_t handle = 0;
      f->ops.tell(f->handle, &handle);
      // No next header, but the ring reaches the end of the file, so the rest belongs to this
      // frame. Otherwise the candidate is dropped and the search goes on one byte later.
      if (handle >= d->file_size) {
        fr.length = avail;
        *out = fr;
        return 0;
      }
    }
    fal_skip(f, 1);
  }
}

extern "C" {

// With a null buf only the size and times are reported and the position stays on the frame. A
// frame above max_frame is skipped, so the next call can go on; one that only exceeds bufsize
// stays in place for a retry with a larger buffer.
int sflacfd_get_frm(sflacfd *d, void *buf, int bufsize, int *size, int64_t *t_start,
                    int64_t *t_end) {
  if (!ok(d)) return SFLACFD_ERR_HANDLE;
  sflacfd_frame fr;
  if (sflacfd_seek_frm(d, &fr) != 0) return SFLACFD_END;
  if (buf != nullptr) {
    if (fr.length > d->info.max_frame) {
      fal_skip(&d->b.io, fr.length);
      return SFLACFD_ERR_LONG;
    }
    if (fr.length > bufsize) return SFLACFD_ERR_BUFFER;
    fr.length = fal_read(&d->b.io, buf, fr.length);
  }
  if (size != nullptr) *size = fr.length;
  int64_t t0 = sample_time(d, first_sample(d, fr.number));
  if (t_start != nullptr) *t_start = t0;
  if (t_end != nullptr) *t_end = sample_time(d, first_sample(d, fr.number + 1));
  // The read position is now behind this frame, so the index point pairs it with the first sample
  // of the following one.
  if (buf != nullptr && t0 > d->b.index.next_time) {
    int64_t pos;
    fal_getpos(&d->b.io, &pos);
    sidx_add(&d->b.index, static_cast<int64_t>(first_sample(d, fr.number + 1)), pos - d->first_pos);
  }
  return 0;
}

int sflacfd_seek(sflacfd *d, const int64_t *time_in, int64_t *time_out) {
  if (!ok(d) || time_in == nullptr) return SFLACFD_ERR_HANDLE;
  fal *f = &d->b.io;
  int64_t t = *time_in;
  int64_t reached = 0;
  if (t <= d->b.index.next_time) {
    int64_t sample = t > 0 ? sreader_muldiv(t, d->info.sample_rate, 10000000) : 0;
    int64_t et = 0, eo = 0;
    if (sidx_lookup(&d->b.index, sample, 1, &et, &eo) != 1) {
      fal_setpos(f, &d->first_pos);
    } else {
      int64_t pos = offset_pos(d, eo);
      fal_setpos(f, &pos);
      // The reported time is cut to whole seconds: sample 100000 at 44100 Hz gives 2 s, or
      // 20000000.
      uint64_t seconds = static_cast<uint64_t>(et) / static_cast<uint64_t>(d->info.sample_rate);
      reached = seconds > static_cast<uint64_t>(INT64_MAX / 10000000)
                    ? INT64_MAX
                    : static_cast<int64_t>(seconds) * 10000000;
    }
  } else {
    int64_t lt = 0, lo = 0;
    int64_t pos = sidx_last(&d->b.index, &lt, &lo) == 0 ? offset_pos(d, lo) : d->first_pos;
    sflacfd_frame fr;
    for (;;) {
      // Starts at the last index point, or at the first frame when there is none, and moves one
      // step per pass.
      pos = pos > INT64_MAX - d->probe_step ? INT64_MAX : pos + d->probe_step;
      fal_setpos(f, &pos);
      if (sflacfd_seek_frm(d, &fr) != 0) return SFLACFD_END;
      uint64_t first = first_sample(d, fr.number);
      int64_t start = sample_time(d, first);
      if (start >= t) {
        // One probe step back; the first frame from there is where reading
        // resumes.
        int64_t back = pos - d->probe_step;
        fal_setpos(f, &back);
        reached = sflacfd_seek_frm(d, &fr) == 0 ? sample_time(d, first_sample(d, fr.number)) : t;
        break;
      }
      // Here the position is still on the found frame, so the point uses that frame's own first
      // sample.
      if (start > d->b.index.next_time) {
        int64_t at;
        fal_getpos(f, &at);
        sidx_add(&d->b.index, static_cast<int64_t>(first), at - d->first_pos);
      }
    }
  }
  if (time_out != nullptr) *time_out = reached;
  return 0;
}
}
