// MP4 box walk: one pass over the box tree, stopping when the movie box is
// complete; only offsets and counts of the sample tables are kept.
#include <stdlib.h>
#include <string.h>

#include "mp4_internal.h"

namespace {
// start and end are file positions. header covers the size and type, a 64-bit size and the version
// word where present, and payload is size less header. Handlers run with the position at the first
// payload byte.
struct box {
  uint32_t type;
  int64_t size;
  uint8_t version;
  uint32_t flags;
  int64_t header;
  int64_t payload;
  int64_t start;
  int64_t end;
};

struct io {
  const mfal_ops *ops;
  void *h;
  bool read(void *buf, int n) const { return ops->read(h, buf, n) == n; }
  bool tell(int64_t *p) const { return ops->tell(h, p) == 0; }
  bool seek(int64_t p) const { return p >= 0 && ops->seek(h, &p) == 0; }
  bool u32(uint32_t *v) const {
    uint8_t b[4];
    if (!read(b, 4)) return false;
    *v = sreader_be32(b);
    return true;
  }
};

// A handler returns 0 to go on; any other value makes mp4_parse give up with 1. Where it leaves
// the file position matters, because the walk resumes there unless the row's skip applies.
typedef int (*handler_fn)(const io &f, const box &b, smp4fd *d);

// full has the 4 bytes of version and flags read before the handler runs. skip moves on to the
// box's end afterwards; without it the walk continues from where the handler stopped, which is how
// children are reached.
struct row {
  uint32_t type;
  bool full;
  bool skip;
  handler_fn fn;
};

int64_t to_100ns(uint64_t v, uint64_t scale) {
  uint64_t t = sflv_conv_time(v, scale);
  return t > INT64_MAX ? INT64_MAX : static_cast<int64_t>(t);
}

bool pos_after(const io &f, int64_t *p) {
  return f.tell(p);
}

// Bytes of a box left from the current position.
int64_t left_in(const io &f, const box &b) {
  int64_t p;
  if (!pos_after(f, &p) || p > b.end) return 0;
  return b.end - p;
}

// The flag takes effect for tracks that come after this box: h_audio uses it to pass the extra
// fields of QuickTime sound entries.
int h_ftyp(const io &f, const box &, smp4fd *d) {
  uint8_t brand[4];
  if (!f.read(brand, 4)) return 1;
  d->quicktime = brand[0] == 'q' && brand[1] == 't';
  return 0;
}

int h_moov(const io &, const box &b, smp4fd *d) {
  d->movie_end = b.end;
  d->movie_seen = 1;
  return 0;
}

int h_mdat(const io &, const box &b, smp4fd *d) {
  d->mdat_seen = 1;
  d->mdat_start = b.start;
  d->mdat_size = b.size;
  return 0;
}

int h_mvhd(const io &f, const box &b, smp4fd *d) {
  uint8_t p[108];
  uint64_t scale, dur;
  // Version 1 has 64-bit dates and duration, which moves the timescale from byte 8 to byte 16 and
  // the duration from 12 to 20. The fields read in tkhd and mdhd shift by the same 8 bytes.
  if (b.version == 1) {
    if (!f.read(p, 108)) return 1;
    scale = sreader_be32(p + 16);
    dur = sreader_be64(p + 20);
  } else {
    if (!f.read(p, 96)) return 1;
    scale = sreader_be32(p + 8);
    dur = sreader_be32(p + 12);
  }
  d->movie_timescale = scale != 0 ? static_cast<int64_t>(scale) : 1;
  d->movie_duration = to_100ns(dur, static_cast<uint64_t>(d->movie_timescale));
  return 0;
}

// The start of a trak is what closes the one before, so the pending record is committed first.
// Once two tracks are held, further ones are passed over whole. Returning without a seek leaves
// the walk to enter the track's children.
int h_trak(const io &f, const box &b, smp4fd *d) {
  mp4_sh_commit(d);
  if (d->track_count < 2) {
    d->track_end = b.end;
    d->pending = static_cast<smp4fd_sh *>(calloc(1, sizeof(smp4fd_sh)));
    return d->pending == nullptr ? 1 : 0;
  }
  return f.seek(b.end) ? 0 : 1;
}

int h_tkhd(const io &f, const box &b, smp4fd *d) {
  smp4fd_sh *t = d->pending;
  if (t == nullptr) return 0;
  uint8_t p[92];
  uint64_t dur;
  if (b.version == 1) {
    if (!f.read(p, 92)) return 1;
    dur = sreader_be64(p + 24);
  } else {
    if (!f.read(p, 80)) return 1;
    dur = sreader_be32(p + 16);
  }
  // A provisional value in movie time; h_mdhd replaces both fields with the media's own.
  t->timescale = d->movie_timescale;
  t->duration = to_100ns(dur, static_cast<uint64_t>(d->movie_timescale));
  return 0;
}

int h_mdhd(const io &f, const box &b, smp4fd *d) {
  smp4fd_sh *t = d->pending;
  if (t == nullptr) return 0;
  uint8_t p[32];
  uint64_t scale, dur;
  if (b.version == 1) {
    if (!f.read(p, 32)) return 1;
    scale = sreader_be32(p + 16);
    dur = sreader_be64(p + 20);
  } else {
    if (!f.read(p, 20)) return 1;
    scale = sreader_be32(p + 8);
    dur = sreader_be32(p + 12);
  }
  t->timescale = static_cast<int64_t>(scale);
  t->duration = to_100ns(dur, scale);
  return 0;
}

int h_hdlr(const io &f, const box &, smp4fd *d) {
  smp4fd_sh *t = d->pending;
  if (t == nullptr) return 0;
  uint8_t p[20];
  if (!f.read(p, 20)) return 1;
  uint32_t type = MP4_FCC(p[4], p[5], p[6], p[7]);
  if (mp4_sh_can_append(d, type)) {
    // A known handler is not overwritten, so a later 'url ' or 'alis' box leaves a video or audio
    // track as it is.
    if (t->handler != MP4_FCC('v', 'i', 'd', 'e') && t->handler != MP4_FCC('s', 'o', 'u', 'n')) {
      t->handler = type;
    }
    return 0;
  }
  // A track of another kind, or a second of a kind already held, is dropped here. h_esds and
  // h_avcc fail without a pending record, so the walk has to jump to the end of the track.
  mp4_sh_deinit(t);
  free(t);
  d->pending = nullptr;
  return f.seek(d->track_end) ? 0 : 1;
}

int h_stbl(const io &, const box &b, smp4fd *d) {
  if (d->pending == nullptr) return 0;
  d->pending->stbl_start = b.start;
  d->pending->stbl_size = b.size;
  return 0;
}

int h_stsd(const io &f, const box &b, smp4fd *d) {
  smp4fd_sh *t = d->pending;
  if (t == nullptr) return 0;
  uint32_t n;
  if (!f.u32(&n)) return 1;
  // Each entry takes at least its 8-byte header.
  size_t room = static_cast<size_t>(left_in(f, b) / 8);
  if (n > room) n = static_cast<uint32_t>(room);
  if (t->entries != nullptr) {  // a second description box: keep the first
    return 0;
  }
  t->entries_read = 0;
  t->entry_count = static_cast<int32_t>(n);
  if (n == 0) return 0;
  t->entries = static_cast<uint8_t **>(calloc(n, sizeof(uint8_t *)));
  return t->entries == nullptr ? 1 : 0;
}

// Peeks at the first child of a sample entry: enter it only for the listed
// children, else skip the entry.
int enter_or_skip(const io &f, const box &b, const uint32_t *kids, int nkids) {
  int64_t here;
  if (!f.tell(&here)) return 1;
  uint8_t h8[8];
  bool enter = false;
  if (b.end - here >= 8 && f.read(h8, 8)) {
    uint32_t type = MP4_FCC(h8[4], h8[5], h8[6], h8[7]);
    for (int i = 0; i < nkids; ++i) enter = enter || type == kids[i];
  }
  return f.seek(enter ? here : b.end) ? 0 : 1;
}

// The block is kVidEntry bytes long whatever n is, since copy_track copies that many from each
// entry; bytes past n stay zero. The caller must have checked that entries_read is below
// entry_count.
uint8_t *store_entry(smp4fd_sh *t, const io &f, size_t n) {
  auto *e = static_cast<uint8_t *>(calloc(1, kVidEntry));
  if (e == nullptr) return nullptr;
  if (!f.read(e, static_cast<int>(n))) {
    free(e);
    return nullptr;
  }
  t->entries[t->entries_read++] = e;
  return e;
}

int h_visual(const io &f, const box &b, smp4fd *d) {
  smp4fd_sh *t = d->pending;
  if (t == nullptr) return 0;
  t->codec = b.type;
  t->handler = MP4_FCC('v', 'i', 'd', 'e');
  if (t->entries == nullptr || t->entries_read >= t->entry_count) return 0;
  if (b.payload < static_cast<int64_t>(kVidEntry) || store_entry(t, f, kVidEntry) == nullptr) {
    return 1;
  }
  static const uint32_t kids[] = {MP4_FCC('e', 's', 'd', 's'), MP4_FCC('f', 'i', 'e', 'l'),
                                  MP4_FCC('m', 'j', 'p', 't'), MP4_FCC('m', 'j', 'h', 't'),
                                  MP4_FCC('p', 'a', 's', 'p'), MP4_FCC('c', 'o', 'l', 'r'),
                                  MP4_FCC('a', 'v', 'c', 'C')};
  return enter_or_skip(f, b, kids, 7);
}

int h_audio(const io &f, const box &b, smp4fd *d) {
  smp4fd_sh *t = d->pending;
  if (t == nullptr) return 0;
  t->codec = b.type;
  t->handler = MP4_FCC('s', 'o', 'u', 'n');
  if (t->entries == nullptr || t->entries_read >= t->entry_count) return 0;
  if (b.payload < static_cast<int64_t>(kAudEntry)) return 1;
  uint8_t *e = store_entry(t, f, kAudEntry);
  if (e == nullptr) return 1;
  // QuickTime sound entries of version 1 carry 16 more bytes and those of version 2 carry 40. They
  // are read away so that enter_or_skip finds a child box at the position.
  if (d->quicktime) {
    uint32_t version = sreader_be16(e + 8);
    int extra = version == 1 ? 16 : version == 2 ? 40 : 0;
    uint8_t drop[40];
    if (extra > 0 && !f.read(drop, extra)) return 1;
  }
  static const uint32_t kids[] = {MP4_FCC('e', 's', 'd', 's')};
  return enter_or_skip(f, b, kids, 1);
}

int h_evrc(const io &, const box &, smp4fd *d) {
  if (d->pending == nullptr) return 0;
  d->pending->handler = MP4_FCC('s', 'o', 'u', 'n');
  d->pending->codec = MP4_FCC('e', 'v', 'r', 'c');
  return 0;
}

// Chunk numbers in the box start at 1; the stream counts from 0.
void dec_stsc(const uint8_t *raw, uint32_t *out) {
  out[0] = sreader_be32(raw) - 1;
  out[1] = sreader_be32(raw + 4);
  out[2] = sreader_be32(raw + 8);
}
void dec_u32(const uint8_t *raw, uint32_t *out) {
  out[0] = sreader_be32(raw);
}
void dec_u64(const uint8_t *raw, uint32_t *out) {
  uint64_t v = sreader_be64(raw);
  memcpy(out, &v, sizeof v);
}
void dec_stts(const uint8_t *raw, uint32_t *out) {
  out[0] = sreader_be32(raw);
  out[1] = sreader_be32(raw + 4);
}

// Count and offset of a table whose entries start at the current position;
// the count is cut to the entries the box really holds.
int table_at(const io &f, const box &b, uint32_t count, int32_t entry_size, mp4_table *out) {
  int64_t here;
  if (!f.tell(&here)) return 1;
  // With 100 bytes left and 8-byte entries room is 12, so a claimed count of 50 becomes 12 and
  // table reads cannot run into the next box.
  int64_t room = b.end > here ? (b.end - here) / entry_size : 0;
  if (static_cast<int64_t>(count) > room) count = static_cast<uint32_t>(room);
  if (count > static_cast<uint32_t>(INT32_MAX)) count = INT32_MAX;
  out->count = static_cast<int32_t>(count);
  out->offset = here;
  out->entry_size = entry_size;
  return 0;
}

int h_stts(const io &f, const box &b, smp4fd *d) {
  if (d->pending == nullptr) return 0;
  uint32_t n;
  if (!f.u32(&n)) return 1;
  d->pending->stts.decode = dec_stts;
  return table_at(f, b, n, 8, &d->pending->stts);
}

int h_stsc(const io &f, const box &b, smp4fd *d) {
  if (d->pending == nullptr) return 0;
  uint32_t n;
  if (!f.u32(&n)) return 1;
  d->pending->stsc.decode = dec_stsc;
  return table_at(f, b, n, 12, &d->pending->stsc);
}

int h_stsz(const io &f, const box &b, smp4fd *d) {
  smp4fd_sh *t = d->pending;
  if (t == nullptr) return 0;
  uint32_t c, n;
  if (!f.u32(&c) || !f.u32(&n)) return 1;
  t->const_size = static_cast<int32_t>(c > INT32_MAX ? INT32_MAX : c);
  t->stsz.decode = dec_u32;
  if (c != 0) {  // no table follows: every sample has the one size
    int64_t here;
    if (!f.tell(&here)) return 1;
    // table_at would cut this count to the room in the box, which holds no entries. The offset is
    // still recorded because mp4_sh_valid asks for one above 0.
    t->stsz.count = static_cast<int32_t>(n > INT32_MAX ? INT32_MAX : n);
    t->stsz.offset = here;
    t->stsz.entry_size = 4;
    return 0;
  }
  return table_at(f, b, n, 4, &t->stsz);
}

int chunk_table(const io &f, const box &b, smp4fd *d, int32_t size) {
  smp4fd_sh *t = d->pending;
  if (t == nullptr) return 0;
  uint32_t n;
  if (!f.u32(&n)) return 1;
  t->chunk_offset_size = size;
  t->stco.decode = size == 8 ? dec_u64 : dec_u32;
  return table_at(f, b, n, size, &t->stco);
}
int h_stco(const io &f, const box &b, smp4fd *d) {
  return chunk_table(f, b, d, 4);
}
int h_co64(const io &f, const box &b, smp4fd *d) {
  return chunk_table(f, b, d, 8);
}

// Unlike the other tables this one is loaded whole. A second table fails the parse once the first
// has been loaded. An empty one leaves sync_present at 0, and mp4_sh_derive then picks the same
// seek function as for no table at all.
int h_stss(const io &f, const box &b, smp4fd *d) {
  smp4fd_sh *t = d->pending;
  if (t == nullptr) return 0;
  if (t->sync != nullptr) return 1;
  uint32_t n;
  if (!f.u32(&n)) return 1;
  size_t room = static_cast<size_t>(left_in(f, b) / 4);
  if (n > room) n = static_cast<uint32_t>(room);
  t->sync_count = static_cast<int32_t>(n);
  if (n == 0) return 0;
  size_t bytes = static_cast<size_t>(n) * 4;
  auto *raw = static_cast<uint8_t *>(malloc(bytes));
  t->sync = static_cast<uint32_t *>(malloc(bytes));
  if (raw == nullptr || t->sync == nullptr || bytes > INT32_MAX ||
      !f.read(raw, static_cast<int>(bytes))) {
    free(raw);
    free(t->sync);
    t->sync = nullptr;
    t->sync_count = 0;
    return 1;
  }
  // Sample numbers are stored from 1 and kept from 0: a raw 1 becomes 0, the first sample.
  for (uint32_t i = 0; i < n; ++i) t->sync[i] = sreader_be32(raw + 4 * i) - 1;
  free(raw);
  t->sync_present = 1;
  return 0;
}

// Expandable descriptor size: 7 bits a byte while the top bit is set.
int desc_size(sflvd_rdbuf *rb, uint32_t *size) {
  *size = 0;
  // At most 4 bytes, so 28 bits. The bytes 81 00 (hex) give (1 << 7) | 0 = 128.
  for (int i = 0; i < 4; ++i) {
    uint8_t b;
    if (sflvd_rdbuf_byte(rb, &b) != 0) return -1;
    *size = (*size << 7) | (b & 0x7F);
    if ((b & 0x80) == 0) return 0;
  }
  return 0;
}

// Descriptors nest, but the walk is flat: for tags 3 and 4 just the fixed fields are consumed, and
// the loop then meets the descriptors inside them. Tags 5 and 6 are consumed whole.
int parse_esds(sflvd_rdbuf *rb, smp4fd_sh *t) {
  while (!sflvd_rdbuf_eob(rb)) {
    uint8_t tag, flags;
    uint32_t size;
    if (sflvd_rdbuf_byte(rb, &tag) != 0 || desc_size(rb, &size) != 0) return -1;
    if (tag == 3) {
      // Two bytes of ID, then flags that announce optional fields: 0x80 two bytes, 0x40 a length
      // byte with that many bytes after it, 0x20 two bytes. They have to be passed in this order
      // to reach the next descriptor.
      if (sflvd_rdbuf_read(rb, nullptr, 2) != 0 || sflvd_rdbuf_byte(rb, &flags) != 0) return -1;
      if ((flags & 0x80) && sflvd_rdbuf_read(rb, nullptr, 2) != 0) return -1;
      if (flags & 0x40) {
        uint8_t n;
        if (sflvd_rdbuf_byte(rb, &n) != 0 || sflvd_rdbuf_read(rb, nullptr, n) != 0) return -1;
      }
      if ((flags & 0x20) && sflvd_rdbuf_read(rb, nullptr, 2) != 0) return -1;
    } else if (tag == 4) {
      uint8_t oti, st;
      uint32_t bsz, maxb, avgb;
      if (sflvd_rdbuf_byte(rb, &oti) != 0 || sflvd_rdbuf_byte(rb, &st) != 0 ||
          sflvd_rdbuf_int24(rb, &bsz) != 0 || sflvd_rdbuf_int32(rb, &maxb) != 0 ||
          sflvd_rdbuf_int32(rb, &avgb) != 0) {
        return -1;
      }
      if (t->esds == nullptr) {
        t->esds = static_cast<smp4fd_esds *>(calloc(1, sizeof(smp4fd_esds)));
        if (t->esds == nullptr) return -1;
      }
      *t->esds = smp4fd_esds{oti,
                             st >> 2,
                             (st >> 1) & 1,
                             static_cast<int32_t>(bsz),
                             static_cast<int32_t>(maxb),
                             static_cast<int32_t>(avgb)};
      t->buffer_size = static_cast<int32_t>(bsz);
    } else if (tag == 5) {
      // Checked ahead of malloc, so a wrong length cannot ask for more than the box holds.
      if (static_cast<int64_t>(size) > sflvd_rdbuf_remained(rb)) return -1;
      free(t->config);
      t->config = static_cast<uint8_t *>(malloc(size > 0 ? size : 1));
      t->config_len = 0;
      if (t->config == nullptr || sflvd_rdbuf_read(rb, t->config, static_cast<int>(size)) != 0) {
        return -1;
      }
      t->config_len = static_cast<int32_t>(size);
    } else if (tag == 6) {
      if (sflvd_rdbuf_read(rb, nullptr, static_cast<int>(size > INT32_MAX ? INT32_MAX : size)) !=
          0) {
        return -1;
      }
    }
  }
  return 0;
}

int h_esds(const io &f, const box &b, smp4fd *d) {
  smp4fd_sh *t = d->pending;
  if (t == nullptr) return 1;
  int64_t len = left_in(f, b);
  if (len < 1 || len > INT32_MAX) return 1;
  smp4fd_rdbuf rb{};
  int rc = smp4fd_rdbuf_init(&rb, static_cast<int>(len), f.ops, f.h, 1);
  int bad = rc != 0 || parse_esds(&rb.rb, t) != 0;
  smp4fd_rdbuf_deinit(&rb);
  if (bad) {
    free(t->esds);
    t->esds = nullptr;
    free(t->config);
    t->config = nullptr;
    t->config_len = 0;
  }
  f.seek(b.end);
  return bad;
}

// Parameter sets of "avcC" rewritten behind 4-byte start codes, sequence sets
// first. Lengths are checked against the box before anything is copied.
int h_avcc(const io &f, const box &b, smp4fd *d) {
  smp4fd_sh *t = d->pending;
  if (t == nullptr) return 1;
  int64_t len = left_in(f, b);
  if (len < 6 || len > INT32_MAX) return 1;
  smp4fd_rdbuf rb{};
  if (smp4fd_rdbuf_init(&rb, static_cast<int>(len), f.ops, f.h, 1) != 0) return 1;
  sflvd_rdbuf *r = &rb.rb;
  uint8_t head[5];
  sflvd_rdbuf_read(r, head, 5);
  // The length field is 1 to 4 bytes wide: a fifth byte of FF (hex) gives 4. sample_data relies on
  // this range for its 4-byte lb.
  int nal = (head[4] & 3) + 1;
  uint8_t *sets = sflvd_rdbuf_cur(r);
  size_t total = 0;
  bool bad = false;
  // First a dry run over sequence sets, then picture sets, that checks and adds up the lengths.
  // Sets of 20 and 4 bytes give 24 + 8, or total = 32, as a 4-byte start code replaces each 2-byte
  // length.
  for (int pass = 0; pass < 2 && !bad; ++pass) {
    uint8_t n;
    if (sflvd_rdbuf_byte(r, &n) != 0) {
      bad = true;
      break;
    }
    int count = pass == 0 ? (n & 0x1F) : n;
    for (int i = 0; i < count && !bad; ++i) {
      uint16_t l;
      bad = sflvd_rdbuf_int16(r, &l) != 0 || sflvd_rdbuf_read(r, nullptr, l) != 0;
      total += static_cast<size_t>(l) + 4;
    }
  }
  uint8_t *out = nullptr;
  if (!bad && total > 0) {
    out = static_cast<uint8_t *>(malloc(total));
    bad = out == nullptr;
  }
  if (!bad && out != nullptr) {
    // The copy repeats the same reads over the same bytes, so the dry run's checks stand for it as
    // well and the output fills exactly total bytes.
    r->cursor = sets;
    size_t o = 0;
    for (int pass = 0; pass < 2; ++pass) {
      uint8_t n;
      sflvd_rdbuf_byte(r, &n);
      int count = pass == 0 ? (n & 0x1F) : n;
      for (int i = 0; i < count; ++i) {
        uint16_t l;
        sflvd_rdbuf_int16(r, &l);
        static const uint8_t sc[4] = {0, 0, 0, 1};
        memcpy(out + o, sc, 4);
        sflvd_rdbuf_read(r, out + o + 4, l);
        o += 4 + l;
      }
    }
  }
  smp4fd_rdbuf_deinit(&rb);
  if (bad) {
    free(out);
    free(t->config);
    t->config = nullptr;
    t->config_len = 0;
    return 1;
  }
  free(t->config);
  // With no sets at all out is null and the length 0. The nonzero nal_len below is what makes
  // sample_data rewrite lengths.
  t->config = out;
  t->config_len = static_cast<int32_t>(total);
  t->nal_len = nal;
  t->handler = MP4_FCC('v', 'i', 'd', 'e');
  return 0;
}

int h_udta(const io &f, const box &b, smp4fd *d) {
  if (d->udta != nullptr || d->udta_seen || b.payload <= 0) return 0;
  // Set before the size check and the read, so a udta that is too large or unreadable is not
  // followed by a try at a later one. Neither case fails the parse; mp4_get_tags just finds no
  // copy.
  d->udta_seen = 1;
  if (b.payload > INT32_MAX) return 0;
  auto *p = static_cast<uint8_t *>(malloc(static_cast<size_t>(b.payload)));
  if (p != nullptr && !f.read(p, static_cast<int>(b.payload))) {
    free(p);
    p = nullptr;
  }
  d->udta = p;
  d->udta_len = p != nullptr ? static_cast<int32_t>(b.payload) : 0;
  return 0;
}

#define R(a, b, c, dd) MP4_FCC(a, b, c, dd)
// lookup searches this by halves, so rows must stay in ascending order of type. The order goes by
// the last character, then the one before it: 'mp4a', 'mdia' and 'udta' share the final a and are
// ordered by 4, i and t. Place a new row by the same rule.
const row kRows[] = {
    {R('j', '4', '2', '0'), false, false, h_visual},
    {R('a', 'v', 'c', '1'), false, false, h_visual},
    {R('h', '2', '6', '3'), false, false, h_visual},
    {R('s', '2', '6', '3'), false, false, h_visual},
    {R('c', 'o', '6', '4'), true, true, h_co64},
    {R('a', 'v', 'c', 'C'), false, true, h_avcc},
    {R('m', 'p', '4', 'a'), false, false, h_audio},
    {R('m', 'd', 'i', 'a'), false, false, nullptr},
    {R('u', 'd', 't', 'a'), false, true, h_udta},
    {R('s', 'a', 'w', 'b'), false, false, h_audio},
    {R('e', 'v', 'r', 'c'), false, true, h_evrc},
    {R('s', 't', 's', 'c'), true, true, h_stsc},
    {R('s', 'e', 'v', 'c'), false, true, h_evrc},
    {R('m', 'd', 'h', 'd'), true, true, h_mdhd},
    {R('t', 'k', 'h', 'd'), true, true, h_tkhd},
    {R('m', 'v', 'h', 'd'), true, true, h_mvhd},
    {R('s', 't', 's', 'd'), true, false, h_stsd},
    {R('d', 'i', 'n', 'f'), false, false, nullptr},
    {R('m', 'i', 'n', 'f'), false, false, nullptr},
    {R('s', 'i', 'n', 'f'), false, false, nullptr},
    {R('t', 'r', 'a', 'k'), false, false, h_trak},
    {R('s', 't', 'b', 'l'), false, false, h_stbl},
    {R('s', 't', 'c', 'o'), true, true, h_stco},
    {R('i', 'p', 'r', 'o'), true, false, nullptr},
    {R('s', 'q', 'c', 'p'), false, false, h_audio},
    {R('f', 't', 'y', 'p'), false, true, h_ftyp},
    {R('h', 'd', 'l', 'r'), true, true, h_hdlr},
    {R('s', 'a', 'm', 'r'), false, false, h_audio},
    {R('e', 's', 'd', 's'), true, true, h_esds},
    {R('s', 't', 's', 's'), true, true, h_stss},
    {R('s', 't', 't', 's'), true, true, h_stts},
    {R('m', 'd', 'a', 't'), false, true, h_mdat},
    {R('m', 'p', '4', 'v'), false, false, h_visual},
    {R('m', 'o', 'o', 'v'), false, false, h_moov},
    {R('d', 'i', 'v', 'x'), false, false, h_visual},
    {R('s', 't', 's', 'z'), true, true, h_stsz},
};
// The ends of these boxes go on the stack in mp4_parse. Other boxes that are entered, such as
// stsd, have no entry there, so an oversized child inside them sends the walk to the end of the
// container around them.
constexpr uint32_t kContainers[] = {R('m', 'o', 'o', 'v'), R('t', 'r', 'a', 'k'),
                                    R('m', 'd', 'i', 'a'), R('m', 'i', 'n', 'f'),
                                    R('s', 'i', 'n', 'f'), R('s', 't', 'b', 'l')};
#undef R

const row *lookup(uint32_t type) {
  int lo = 0, hi = static_cast<int>(sizeof kRows / sizeof kRows[0]) - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    if (kRows[mid].type == type) return &kRows[mid];
    if (kRows[mid].type < type) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return nullptr;
}

bool is_container(uint32_t type) {
  for (uint32_t c : kContainers) {
    if (c == type) return true;
  }
  return false;
}

constexpr int kMaxDepth = 32;
constexpr int kMaxUnknown = 8192;
}  // namespace

// One loop takes the place of recursion: the file position decides what is read next, and stack
// holds the ends of the open containers. P is the start of the box at hand and S the file size.
int mp4_parse(smp4fd *d, void *handle) {
  io f{&d->ops, handle};
  int64_t S;
  if (d->ops.size(handle, &S) != 0) return 1;
  int64_t P = 0;
  int64_t stack[kMaxDepth];
  int depth = 0;
  int unknown = 0;
  for (;;) {
    if (P >= S - 8) break;
    while (depth > 0 && stack[depth - 1] <= P) --depth;
    // Past the movie box nothing more is read, so a file with the movie box
    // first is never read beyond it.
    if (d->movie_seen) {
      // With no mdat seen so far, the media data is taken to run from here to the end of the file.
      // Each round moves the start on, so at the end of the movie box it lies right behind it.
      if (!d->mdat_seen) {
        d->mdat_start = P;
        d->mdat_size = S - P;
      }
      if (P >= d->movie_end) break;
    }
    uint8_t h[8];
    if (!f.read(h, 8)) return 1;
    box b{};
    uint64_t size = sreader_be32(h);
    b.type = MP4_FCC(h[4], h[5], h[6], h[7]);
    b.header = 8;
    // Size 1 means that a 64-bit size follows the type; size 0 means that the box runs to the end
    // of the file.
    if (size == 1) {
      uint8_t l[8];
      if (!f.read(l, 8)) return 1;
      size = sreader_be64(l);
      b.header = 16;
    } else if (size == 0) {
      size = static_cast<uint64_t>(S - P);
    }
    b.start = P;
    const row *r = lookup(b.type);
    int64_t full = r != nullptr && r->full ? 4 : 0;
    // A box smaller than its own header would give a negative payload and an end that lies before
    // the position already read.
    if (size < static_cast<uint64_t>(b.header + full)) return 1;
    // A box that claims to pass the end of the file is given up together with the rest of its
    // container, and the walk goes on behind that container. At top level there is nothing to fall
    // back on. Comparing against S - P also keeps b.end from overflowing.
    if (size > static_cast<uint64_t>(S - P)) {
      if (depth == 0) return 1;
      if (!f.seek(stack[depth - 1])) return 1;
      if (!f.tell(&P)) break;
      continue;
    }
    b.size = static_cast<int64_t>(size);
    b.end = P + b.size;
    if (is_container(b.type)) {
      if (depth == kMaxDepth) return 1;
      stack[depth++] = b.end;
    }
    if (r == nullptr) {
      if (unknown > kMaxUnknown) return 1;
      if (!f.seek(b.end)) return 1;
      ++unknown;
    } else {
      if (r->full) {
        uint8_t vf[4];
        if (!f.read(vf, 4)) return 1;
        b.version = vf[0];
        b.flags = (uint32_t{vf[1]} << 16) | (uint32_t{vf[2]} << 8) | vf[3];
        b.header += 4;
      }
      b.payload = b.size - b.header;
      if (r->fn != nullptr) {
        if (r->fn(f, b, d) != 0) return 1;
        int64_t C;
        if (!f.tell(&C)) break;
        // A handler may have moved further than its own box, as h_hdlr does when it drops a track;
        // such a position is left alone.
        if (C < b.end && r->skip && !f.seek(b.end)) return 1;
      }
    }
    if (!f.tell(&P)) break;
  }
  if (P >= S - 8 && P <= S) return 1;
  if (d->movie_seen && P >= d->movie_end) return 1;
  return d->movie_seen ? -3 : 0;
}
