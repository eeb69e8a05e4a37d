// The linear scan of the AVI media data (chunk identifiers, byte-wise
// resynchronisation, key-frame recording), the strategy base and the
// no-index strategy built on the scan.
#include <stdlib.h>
#include <string.h>

#include "avi_internal.h"
#include "qorvcmn/scmn_mt.h"

namespace {
constexpr int64_t kResyncMax = 32767;
constexpr int kKeyProbe = 128;
constexpr int kFirstChunkHeaders = 500;

// The first character lands in the low byte, as in a little-endian read: 'd' and 'c' give 0x6364.
uint32_t pair(char a, char b) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
         static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8;
}

// Reads bytes from `at` on, shifting them into *code, until a recognised
// code ends in it or `stop` is reached. 1 found (handle right behind it),
// 0 stopped (handle at stop), -1 failure.
int resync(savids *s, int64_t at, int64_t stop, int64_t max, uint32_t *code) {
  // On entry *code holds the four bytes before `at`, so a code that straddles old and new bytes is
  // found: "x00d" followed by 'c' becomes "00dc". A max of 0 lifts the distance limit.
  const int64_t begin = at;
  uint8_t buf[256];
  if (!avi_seek(s->ops, s->h, at)) return -1;
  while (at < stop) {
    int64_t n = stop - at;
    if (n > static_cast<int64_t>(sizeof buf)) n = sizeof buf;
    int got = s->ops->read(s->h, buf, static_cast<int>(n));
    if (got <= 0) return -1;
    for (int i = 0; i < got; ++i) {
      *code = *code >> 8 | static_cast<uint32_t>(buf[i]) << 24;
      ++at;
      if (max > 0 && at - begin > max) return -1;
      // The buffer may already hold bytes past the match, so the handle has to be moved back.
      if (savi_is_known_fourcc(*code)) return avi_seek(s->ops, s->h, at) ? 1 : -1;
    }
  }
  return avi_seek(s->ops, s->h, at) ? 0 : -1;
}

struct noidx_priv {
  savid_scan scan;
};

int noidx_attach(savid_indx_base *b, savids *s) {
  auto *p = static_cast<noidx_priv *>(b->priv);
  b->node = &s->owner->movi;
  // A rewind starts the clock and the count again; the table stays.
  savid_frmtime_cpy_ctor(&p->scan.clock, &s->clock2);
  p->scan.counter = 0;
  return avi_seek(s->ops, s->h, b->first_start) ? 0 : -4;
}

int noidx_next(savid_indx_base *b, savids *s, savid_chunk_hdr *out) {
  auto *p = static_cast<noidx_priv *>(b->priv);
  return savid_scan_next(b, s, &p->scan, out, 0, kResyncMax, b->kind == SAVID_IX_NOIDX, 1);
}

// Without an index a seek reaches just what the scan has recorded; an empty table or a target
// later than its last entry is refused. Position, node, counter and clock all return to the entry,
// because the next scan step continues from them.
int noidx_seek_time(savid_indx_base *b, savids *s, int64_t target, int64_t *reached) {
  auto *p = static_cast<noidx_priv *>(b->priv);
  if (p->scan.table.last == nullptr || target > savid_mblk_last_time(&p->scan.table)) {
    return SAVID_ERR_MODE;
  }
  auto *e = static_cast<savid_kf24 *>(savid_mblk_floor(&p->scan.table, target));
  if (e == nullptr || !avi_seek(s->ops, s->h, e->pos)) return -1;
  b->node = savid_find_movi(&e->pos, &s->owner->movi);
  p->scan.counter = e->counter;
  savid_frmtime_set(&p->scan.clock, &e->time);
  *reached = e->time;
  return 0;
}

int noidx_duration(savid_indx_base *b, savids *s, int64_t *out) {
  // Zero doubles as "not yet computed". Microseconds times 10 give 100 ns units: 250 frames of
  // 40000 us make 100000000, or 10 s. With a frame-based clock the larger of this and the clock's
  // own figure is kept.
  if (b->cached_duration == 0) {
    const savid_avih &m = s->owner->avih;
    int64_t product = savid_sat64(savid_mulsat(savid_mulsat(m.total_frames, m.us_per_frame), 10));
    int64_t t = product;
    if (s->clock2.frame_based) {
      t = savid_frmtime_to_time(&s->clock2, m.total_frames);
      if (product > t) t = product;
    }
    b->cached_duration = t;
  }
  *out = b->cached_duration;
  return 0;
}

void noidx_dtor(savid_indx_base *b, savids *s) {
  auto *p = static_cast<noidx_priv *>(b->priv);
  // The table belongs to priv, so it is released before the base destructor frees priv.
  if (p != nullptr) savid_mblk_dtor(&p->scan.table);
  savid_indx_base_dtor(b, s->ops);
}

constexpr savid_indx_ops kNoidxOps = {noidx_attach, noidx_seek_time, noidx_next, noidx_duration,
                                      noidx_dtor,   nullptr,         nullptr,    nullptr};
}  // namespace

int savi_is_known_fourcc(uint32_t id) {
  static const uint32_t kTails[] = {pair('d', 'c'), pair('w', 'b'), pair('d', 'b'), pair('s', 'b'),
                                    pair('s', 't'), pair('c', 'h'), pair('p', 'c')};
  // The last two characters decide, so "01wb" passes whatever its stream number. The 'ix' test
  // further down looks at the first two instead, as in "ix00".
  uint32_t tail = id >> 16;
  for (uint32_t t : kTails) {
    if (tail == t) return 1;
  }
  return (id & 0xFFFFu) == pair('i', 'x') ? 1 : 0;
}

int savid_fcc_belongs_to_strm(uint32_t id, const uint32_t *ids, int count) {
  for (int i = 0; i < count; ++i) {
    if (ids[i] == id) return 1;
  }
  return 0;
}

// Ranges are half-open: a position equal to a list's end is outside that list. Callers have to
// expect null.
savid_movi_node *savid_find_movi(const int64_t *pos, savid_movi_node *list) {
  for (savid_movi_node *n = list; n != nullptr; n = n->next) {
    if (*pos >= n->start && *pos < n->end) return n;
  }
  return nullptr;
}

// Starts at the handle's current position and leaves the handle behind the matching header, so a
// caller that wants the header must seek to *pos. Odd sizes are padded: a 5-byte body means a step
// of 8 + 6 = 14.
int savid_first_frame_fpos(const mfal_ops *ops, void *h, int64_t limit, int64_t *pos) {
  int64_t at = 0;
  if (!avi_tell(ops, h, &at)) return -1;
  for (int i = 0; i < kFirstChunkHeaders && at + 8 <= limit; ++i) {
    uint8_t b[8];
    if (!avi_seek(ops, h, at) || !avi_read(ops, h, b, 8)) return -1;
    if (savi_is_known_fourcc(avi_le32(b))) {
      *pos = at;
      return 0;
    }
    int64_t size = avi_le32(b + 4);
    size += size & 1;
    // A chunk reaching past the list is not skipped: the next header is
    // read right behind this one.
    at += at + 8 + size <= limit ? 8 + size : 8;
  }
  return -1;
}

// On a match the handle is left at the chunk body, eight bytes after pos.
bool savid_chunk_matches(savids *s, int64_t pos, uint32_t id, uint32_t size) {
  uint8_t b[8];
  return avi_seek(s->ops, s->h, pos) && avi_read(s->ops, s->h, b, 8) && avi_le32(b) == id &&
         avi_le32(b + 4) == size;
}

// Expects the handle at the chunk body and puts it back there after probing. A time must lie past
// the last table entry, which keeps the table ascending and stops a rescan after a backward seek
// from adding duplicates. Audio is not probed; its entries are spaced at least kAviUnits apart.
bool savid_scan_is_key(savids *s, savid_scan *st, uint32_t size) {
  const savid_mblk &t = st->table;
  bool empty = t.last == nullptr;
  if (st->kind == SAVID_KIND_AUDIO) {
    return empty || st->clock.cur >= savid_mblk_last_time(&t) + kAviUnits;
  }
  if (st->kind != SAVID_KIND_VIDEO || (!empty && st->clock.cur <= savid_mblk_last_time(&t))) {
    return false;
  }
  uint8_t probe[kKeyProbe];
  int n = size < kKeyProbe ? static_cast<int>(size) : kKeyProbe;
  int64_t body = 0;
  if (n <= 0 || !avi_tell(s->ops, s->h, &body) || !avi_read(s->ops, s->h, probe, n)) {
    if (n > 0) avi_seek(s->ops, s->h, body);
    return false;
  }
  bool key = scmn_is_vkeyfrm(st->media_type, probe, n) != 0;
  return avi_seek(s->ops, s->h, body) && key;
}

int savid_scan_next(savid_indx_base *b, savids *s, savid_scan *st, savid_chunk_hdr *out,
                    int max_chunks, int64_t resync_max, int record, int inclusive) {
  // Success leaves the handle at the body of the stream's next chunk; -1 covers the end of the
  // data, a failure and a spent budget. Each pass starts from the handle's position, so whoever
  // moves the handle must also set b->node to the list there, or to null. Zero for max_chunks or
  // resync_max switches that limit off.
  uint32_t code = 0;
  bool have_code = false;
  int examined = 0;
  for (;;) {
    int64_t pos = 0;
    if (!avi_tell(s->ops, s->h, &pos)) return -1;
    if (b->scan_limit != 0 && (inclusive ? pos >= b->scan_limit : pos > b->scan_limit)) {
      return -1;
    }
    if (b->node == nullptr) b->node = savid_find_movi(&pos, &s->owner->movi);
    if (b->node == nullptr) return -1;
    if (pos >= b->node->end) {
      b->node = b->node->next;
      // Lists need not be adjacent, so the scan jumps to the next start. A code found at the very
      // end of the old list is dropped with it.
      if (b->node == nullptr || !avi_seek(s->ops, s->h, b->node->start)) return -1;
      have_code = false;
      continue;
    }
    int64_t hdr = pos;
    if (have_code) {
      // resync stops right behind the code, so the header began four bytes earlier.
      hdr = pos - 4;
    } else {
      uint8_t c[4];
      if (!avi_read(s->ops, s->h, c, 4)) return -1;
      code = avi_le32(c);
    }
    have_code = false;
    bool mine = savid_fcc_belongs_to_strm(code, s->ids, s->id_count) != 0;
    if (mine || savi_is_known_fourcc(code)) {
      uint8_t z[4];
      if (!avi_read(s->ops, s->h, z, 4)) return -1;
      uint32_t size = avi_le32(z);
      int64_t body = hdr + 8;
      bool fits = body + size <= b->node->end;
      if (mine) {
        // The clock moves first because the key test and the table entry both read the updated
        // clock.cur.
        savid_frmtime_upd(&st->clock, 1, size, nullptr, nullptr);
        if (record && savid_scan_is_key(s, st, size)) {
          savid_kf24 e{st->clock.cur, hdr, st->counter, 0};
          if (savid_mblk_elem_add(&st->table, &e) != 0) return -1;
        }
        st->counter++;
        // A chunk running past its list is counted but not delivered; the scan goes on right
        // behind its header.
        if (fits) {
          *out = savid_chunk_hdr{code, size};
          return 0;
        }
      } else {
        // Chunks of other streams count too, because the seek-only strategy uses this counter as
        // an index entry number.
        st->counter++;
        if (static_cast<int32_t>(size) >= 0 && fits) {
          // The pad byte is skipped as well: a size of 7 moves the handle by 8.
          int64_t skip = int64_t{size} + (size & 1);
          if (skip > 0 && !avi_skip(s->ops, s->h, skip)) return -1;
        }
      }
    } else {
      int64_t stop = b->node->end;
      // Searching further is pointless: four bytes past the limit, the test at the top of the loop
      // ends the scan.
      if (b->scan_limit != 0 && b->scan_limit + 4 < stop) stop = b->scan_limit + 4;
      int rc = resync(s, hdr + 4, stop, resync_max, &code);
      if (rc < 0) return -1;
      have_code = rc == 1;
    }
    // A resync pass uses up budget, a change of list does not. The handle is not moved back, so a
    // later call goes on from there.
    if (max_chunks > 0 && ++examined >= max_chunks) return -1;
  }
}

// Runs on a throwaway scan state with recording off, so the strategy's own table, counter and
// clock stay as they are, while the handle and b->node do advance.
int savid_noidx_next_frame(savid_indx_base *b, savids *s, savid_chunk_hdr *out) {
  savid_scan none{};
  savid_frmtime_cpy_ctor(&none.clock, &s->clock2);
  return savid_scan_next(b, s, &none, out, 0, kResyncMax, 0, 1);
}

// Overwrites *b without freeing anything, so b must own nothing on entry. A failure leaves it
// empty again, which lets build_strategy construct another strategy in the same place.
int savid_indx_base_ctor(savid_indx_base *b, const mfal_ops *ops, int open_handle, int priv_size,
                         const savid *d) {
  *b = savid_indx_base{};
  if (open_handle) {
    b->ih = ops->open(ops, 2);
    if (b->ih == nullptr) return -1;
  }
  b->priv = calloc(1, static_cast<size_t>(priv_size));
  if (b->priv == nullptr) {
    if (b->ih != nullptr) ops->close(b->ih);
    *b = savid_indx_base{};
    return -1;
  }
  b->first_start = d->first_start;
  b->last_end = d->last_end;
  return 0;
}

void savid_indx_base_dtor(savid_indx_base *b, const mfal_ops *ops) {
  if (b->ih != nullptr) ops->close(b->ih);
  free(b->priv);
  *b = savid_indx_base{};
}

// Does not position the handle; attach has to run before the first chunk is fetched.
int savid_noidx_ctor(savid_indx_base *b, savids *s, savid_movi_node *list) {
  if (savid_indx_base_ctor(b, s->ops, 0, sizeof(noidx_priv), s->owner) != 0) return -1;
  auto *p = static_cast<noidx_priv *>(b->priv);
  savid_mblk_ctor(&p->scan.table, sizeof(savid_kf24));
  p->scan.kind = s->kind;
  p->scan.media_type = s->media_type;
  savid_frmtime_cpy_ctor(&p->scan.clock, &s->clock2);
  b->node = list;
  b->kind = SAVID_IX_NOIDX;
  b->scan_limit = b->last_end;
  b->ops = &kNoidxOps;
  return 0;
}
