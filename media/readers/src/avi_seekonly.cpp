// The AVI idx1 seek-only strategy (create mode 2): chunks are found by
// scanning the media data; the legacy index is read, in 32 KiB batches on the
// stream handle, only when a seek needs it.
#include "avi_internal.h"

namespace {
constexpr int kScanChunks = 500;

struct seekonly_priv {
  savid_scan scan;
  // 1 when index offsets equal file positions, 0 when they do not; ready() settles it from entry
  // 0.
  int32_t absolute;  // -1 not yet known
  int64_t pos;
  int64_t size;
  int64_t count;
  int32_t check;  // -1 not yet checked, 1 a legacy index, 0 not one
  savid_rd rd;
  int64_t first_chunk;  // header of the first recognised chunk
  // Set once parsing has reported the end of the index; from then on seek_time answers from the
  // table and the stored end values.
  int32_t at_end;
};

seekonly_priv *priv(savid_indx_base *b) {
  return static_cast<seekonly_priv *>(b->priv);
}

// An undecided offset kind (-1) is passed on as 0, which is how ready() can read entry 0 before
// the kind is known.
savid_idx_view view_of(savid_indx_base *b, savids *s) {
  seekonly_priv *p = priv(b);
  return savid_idx_view{&p->rd, s->h, p->count, p->absolute == 1 ? 1 : 0, b->first_start};
}

int attach(savid_indx_base *b, savids *s) {
  seekonly_priv *p = priv(b);
  b->node = &s->owner->movi;
  if (!avi_seek(s->ops, s->h, b->first_start)) return -4;
  // Counter 0 and index entry 0 stand for the first chunk, so reader, counter and clock are reset
  // together. The table and the results of ready() stay, since they describe the file and not the
  // position.
  savid_rd_seek(&p->rd, 0);
  p->scan.counter = 0;
  savid_frmtime_cpy_ctor(&p->scan.clock, &s->clock2);
  if (savid_first_frame_fpos(s->ops, s->h, s->owner->movi.end, &p->first_chunk) != 0 ||
      !avi_seek(s->ops, s->h, p->first_chunk)) {
    return -1;
  }
  return 0;
}

// Gives up after 500 passes without a chunk of this stream, but puts no limit on the resync
// distance. The final 0 makes the limit exclusive: a chunk whose header sits exactly at scan_limit
// is still delivered.
int next(savid_indx_base *b, savids *s, savid_chunk_hdr *out) {
  return savid_scan_next(b, s, &priv(b)->scan, out, kScanChunks, 0, 1, 0);
}

int settle(savid_indx_base *b, savids *s, const savid_kf24 *e, int64_t *reached) {
  seekonly_priv *p = priv(b);
  // Seeking first means a failure leaves node, counter and clock unchanged.
  if (!avi_seek(s->ops, s->h, e->pos)) return -1;
  b->node = savid_find_movi(&e->pos, &s->owner->movi);
  p->scan.counter = e->counter;
  savid_frmtime_set(&p->scan.clock, &e->time);
  *reached = e->time;
  return 0;
}

// Returns -1 although *reached is set: savids_seek reports an error, yet the strategy now stands
// at the end values.
int at_end(savid_indx_base *b, int64_t *reached) {
  seekonly_priv *p = priv(b);
  savid_frmtime_set(&p->scan.clock, &b->end_time);
  p->scan.counter = b->end_counter;
  *reached = b->end_time;
  return -1;
}

// The index header check and the offset kind, each decided once.
bool ready(savid_indx_base *b, savids *s) {
  seekonly_priv *p = priv(b);
  if (p->check == -1) {
    uint8_t h[8];
    int64_t here = 0;
    // The index is read through the stream handle, so the scan position is saved here and restored
    // afterwards.
    avi_tell(s->ops, s->h, &here);
    p->check = avi_seek(s->ops, s->h, p->pos - 8) && avi_read(s->ops, s->h, h, 8) &&
                       avi_le32(h) == AVI_FCC('i', 'd', 'x', '1') && avi_le32(h + 4) != 0
                   ? 1
                   : 0;
    avi_seek(s->ops, s->h, here);
  }
  if (p->check != 1) return false;
  if (p->absolute == -1 && p->count > 0) {
    // The first entry indexes the first chunk of the media data.
    savid_idx_view v = view_of(b, s);
    savid_idx1_entry e;
    int64_t here = 0;
    avi_tell(s->ops, s->h, &here);
    if (savid_idx_entry(&v, 0, &e)) {
      // With the first chunk header at 2052, an entry offset of 2052 means absolute and an offset
      // of 4 does not. Index offsets have 32 bits, so a position of 4 GiB or more cannot match. If
      // the entry cannot be read, the kind stays -1 and the next call tries again.
      p->absolute = e.offset == p->first_chunk && p->first_chunk < (int64_t{1} << 32) ? 1 : 0;
    }
    avi_seek(s->ops, s->h, here);
  }
  return true;
}

// Tries the cheapest source first: the recorded table, then the known end, then index entries not
// yet parsed. The scan's own clock and counter are not touched before settle() or at_end() moves
// them.
int seek_time(savid_indx_base *b, savids *s, int64_t target, int64_t *reached) {
  seekonly_priv *p = priv(b);
  if (p == nullptr) return -1;
  auto *last = static_cast<const savid_kf24 *>(p->scan.table.last);
  if (last != nullptr && target <= last->time) {
    auto *e = static_cast<const savid_kf24 *>(savid_mblk_floor(&p->scan.table, target));
    return e != nullptr ? settle(b, s, e, reached) : -1;
  }
  if (p->at_end) {
    if (last != nullptr && target < b->end_time) return settle(b, s, last, reached);
    return at_end(b, reached);
  }
  if (!ready(b, s)) {
    *reached = p->scan.clock.cur;
    return -1;
  }
  int64_t from = p->scan.counter;
  savid_frmtime clock = p->scan.clock;
  // Parsing resumes from whichever is further on, the scan or the last key frame. With the scan at
  // 2 s and the last entry at 5 s it starts at the 5 s entry, so earlier ones are not parsed
  // again.
  if (last != nullptr && last->time > p->scan.clock.cur) {
    from = last->counter;
    savid_frmtime_set(&clock, &last->time);
  }
  if (from >= p->count) return -1;
  savid_idx_view v = view_of(b, s);
  bool end = false;
  int64_t hdr = 0;
  int64_t reached_entry =
      savid_idx_parse(b, s, &v, from, &clock, &p->scan.table, 1, target, &end, &hdr);
  if (end) {
    p->at_end = 1;
    // Stored for later seeks; the limit also makes next() stop once it is past hdr.
    b->scan_limit = hdr;
    b->end_time = clock.next;
    b->end_counter = static_cast<uint32_t>(reached_entry);
  }
  savid_mblk_update(&p->scan.table);
  // Parsing may have added entries, so the earlier pointer is out of date.
  last = static_cast<const savid_kf24 *>(p->scan.table.last);
  if (end && target >= b->end_time) return at_end(b, reached);
  if (last == nullptr) {
    *reached = p->scan.clock.cur;
    return -1;
  }
  return settle(b, s, last, reached);
}

// Starts from the scan counter taken as an entry number, so it depends on the counter keeping step
// with the index. The node is derived from where the walk leaves the handle.
int walk(savid_indx_base *b, savids *s, int dir, int64_t target, int64_t *reached) {
  seekonly_priv *p = priv(b);
  if (!ready(b, s)) return -1;
  savid_idx_view v = view_of(b, s);
  int64_t entry = 0, t = 0;
  if (savid_idx_walk(s, &v, p->scan.counter, dir, target, &entry, &t) != 0) return -1;
  int64_t hdr = 0;
  avi_tell(s->ops, s->h, &hdr);
  b->node = savid_find_movi(&hdr, &s->owner->movi);
  p->scan.counter = static_cast<uint32_t>(entry);
  savid_frmtime_set(&p->scan.clock, &t);
  *reached = t;
  return 0;
}

int seek_next(savid_indx_base *b, savids *s, int64_t target, int64_t *reached) {
  return walk(b, s, 1, target, reached);
}
int seek_prev(savid_indx_base *b, savids *s, int64_t target, int64_t *reached) {
  return walk(b, s, -1, target, reached);
}

// Reporting 0 with success means savids_open keeps a file duration that is already zero or more.
int duration(savid_indx_base *, savids *, int64_t *out) {
  *out = 0;
  return 0;
}

void dtor(savid_indx_base *b, savids *s) {
  seekonly_priv *p = priv(b);
  if (p != nullptr) {
    savid_mblk_dtor(&p->scan.table);
    savid_rd_deinit(&p->rd);
  }
  savid_indx_base_dtor(b, s->ops);
}

// A null buf asks for the length, a second call fills the buffer. The header takes 8 + 4 + 4 + 4 =
// 20 bytes, so a table of 48 needs 68. Too little room gives -8 with *len still set.
int dump(savid_indx_base *b, uint8_t *buf, int *len, int room) {
  seekonly_priv *p = priv(b);
  int table = 0;
  if (savid_mblk_dump(&p->scan.table, nullptr, &table, 0) != 0) return -1;
  *len = 20 + table;
  if (buf == nullptr) return 0;
  if (room < *len) return -8;
  avi_put64(buf, static_cast<uint64_t>(p->pos));
  avi_put32(buf + 8, static_cast<uint32_t>(p->size));
  avi_put32(buf + 12, static_cast<uint32_t>(p->count));
  avi_put32(buf + 16, static_cast<uint32_t>(p->absolute));
  return savid_mblk_dump(&p->scan.table, buf + 20, &table, room - 20);
}

constexpr savid_indx_ops kOps = {attach, seek_time, next,      duration,
                                 dtor,   dump,      seek_next, seek_prev};
}  // namespace

// Other stream kinds, or a file without a legacy index, get -1, and build_strategy then falls back
// to the scan. scan_limit is not set here; seek_time sets it once the end of the index is known.
int savid_idx1seekonly_ctor(savid_indx_base *b, savids *s) {
  const savid *d = s->owner;
  if (d->idx1_pos == 0 || d->idx1_size == 0 ||
      (s->kind != SAVID_KIND_VIDEO && s->kind != SAVID_KIND_AUDIO)) {
    return -1;
  }
  if (savid_indx_base_ctor(b, s->ops, 0, sizeof(seekonly_priv), d) != 0) return -1;
  seekonly_priv *p = priv(b);
  p->absolute = -1;
  p->check = -1;
  p->pos = d->idx1_pos;
  p->size = d->idx1_size;
  p->count = d->idx1_count;
  int64_t at = d->idx1_pos;
  // The 16-byte entries make batches of up to 2048. savid_rd_init frees the old buffer first,
  // which works here because calloc zeroed rd.
  if (savid_rd_init(&p->rd, s->ops, 16, &at, p->count) != 0) {
    savid_indx_base_dtor(b, s->ops);
    return -1;
  }
  savid_mblk_ctor(&p->scan.table, sizeof(savid_kf24));
  p->scan.kind = s->kind;
  p->scan.media_type = s->media_type;
  savid_frmtime_cpy_ctor(&p->scan.clock, &s->clock2);
  b->kind = SAVID_IX_SEEKONLY;
  b->ops = &kOps;
  return 0;
}
