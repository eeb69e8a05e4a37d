// The AVI idx1 strategy (create mode 0): chunks are found through the legacy
// index on an index handle of its own, and key frames are collected as the
// stream plays and as seeks extend the table.
#include <string.h>

#include "avi_internal.h"

namespace {
// Plays and seeks one stream through the legacy index, reading entries on a separate index handle
// while the stream handle follows the chunks. The cursor and the clock form a pair: a seek sets
// both from the same entry, and playing advances both. Playing checks each of the stream's entries
// against the chunk header in the file and records key frames in a time-ordered table. Time seeks
// answer from that table or extend it by parsing further entries, while the directional seeks walk
// the index without touching the table. The constructor must succeed before attach rewinds to the
// first entry.
struct idx1_priv {
  savid_mblk table;  // savid_kf16
  uint32_t cursor;   // next entry to read
  int32_t absolute;
  int64_t pos;
  uint32_t size;
  uint32_t count;
  int32_t kind;
  savid_frmtime clock;
  int32_t media_type;
  savid_rd rd;
};

savid_idx_view view_of(savid_indx_base *b, savids *s) {
  auto *p = static_cast<idx1_priv *>(b->priv);
  // The flag is reduced to 0 or 1 because the header position helper compares it with exactly 1.
  return savid_idx_view{&p->rd, b->ih, p->count, p->absolute ? 1 : 0, s->owner->first_start};
}

int attach(savid_indx_base *b, savids *s) {
  auto *p = static_cast<idx1_priv *>(b->priv);
  b->node = &s->owner->movi;
  if (!avi_seek(s->ops, s->h, b->first_start)) return -4;
  p->cursor = 0;
  savid_frmtime_cpy_ctor(&p->clock, &s->clock2);
  return 0;
}

int next(savid_indx_base *b, savids *s, savid_chunk_hdr *out) {
  auto *p = static_cast<idx1_priv *>(b->priv);
  savid_idx_view v = view_of(b, s);
  const savid_movi_node &first = s->owner->movi;
  while (p->cursor < p->count) {
    savid_idx1_entry e;
    uint32_t at = p->cursor;
    if (!savid_idx_entry(&v, at, &e)) return -1;
    // Advanced before any filter, so a rejected entry is not met again; an entry that could not be
    // read leaves the cursor in place.
    p->cursor++;
    if (!savid_fcc_belongs_to_strm(e.id, s->ids, s->id_count)) continue;
    // Time moves on before the chunk is verified, so an entry whose header turns out not to match
    // still takes up its share of the timeline.
    savid_frmtime_upd(&p->clock, 1, e.size, nullptr, nullptr);
    int64_t hdr = savid_idx_hdr_pos(&v, e.offset);
    // Relative offsets count from the list type, 4 bytes before start, hence the lower bound of
    // start - 4.
    if (hdr < first.start - 4 || hdr >= first.end) {
      // Beyond the first list: the scan takes over from there.
      savid_movi_node *n = savid_find_movi(&hdr, &s->owner->movi);
      if (n == nullptr) {
        n = &s->owner->movi;
        while (n->next != nullptr) n = n->next;
      }
      b->node = n;
      avi_seek(s->ops, s->h, hdr);
      return -1;
    }
    uint8_t h[8];
    if (!avi_seek(s->ops, s->h, hdr) || !avi_read(s->ops, s->h, h, 8)) continue;
    if (avi_le32(h) != e.id || avi_le32(h + 4) != e.size) continue;
    bool empty = p->table.last == nullptr;
    int64_t last = savid_mblk_last_time(&p->table);
    // Video records flagged entries later than the last element, so replaying after a backward
    // seek adds no duplicates. Audio records one element per second at most: after one at 0, a
    // chunk at 9999999 is passed over and one at 10000000 is taken.
    bool key = p->kind == SAVID_KIND_VIDEO
                   ? (e.flags & kAviKeyFlag) && (empty || p->clock.cur > last)
                   : empty || p->clock.cur >= last + kAviUnits;
    if (key) {
      savid_kf16 k{p->clock.cur, at, 0};
      if (savid_mblk_elem_add(&p->table, &k) != 0) return -1;
    }
    *out = savid_chunk_hdr{e.id, e.size};
    return 0;
  }
  return -1;
}

// Points the cursor at the element's own entry, not behind it, so the following next call delivers
// the key frame itself.
int settle(idx1_priv *p, const savid_kf16 *e, int64_t *reached) {
  p->cursor = e->entry;
  savid_frmtime_set(&p->clock, &e->time);
  *reached = e->time;
  return 0;
}

int seek_time(savid_indx_base *b, savids *s, int64_t target, int64_t *reached) {
  auto *p = static_cast<idx1_priv *>(b->priv);
  auto *last = static_cast<const savid_kf16 *>(p->table.last);
  // Times the table already covers need no index reads; a target before the first element has no
  // floor and fails.
  if (last != nullptr && target <= last->time) {
    auto *e = static_cast<const savid_kf16 *>(savid_mblk_floor(&p->table, target));
    return e != nullptr ? settle(p, e, reached) : -1;
  }
  savid_idx_view v = view_of(b, s);
  int64_t from = p->cursor;
  savid_frmtime clock = p->clock;
  // After a backward seek the cursor lies inside the covered part. Parsing then resumes at the
  // last element's entry with a clock set to its time, which avoids going through known entries
  // again.
  if (last != nullptr && p->cursor < last->entry) {
    from = last->entry;
    if (from >= p->count) return -1;
    savid_frmtime_set(&clock, &last->time);
  }
  bool end = false;
  int64_t hdr = 0;
  p->cursor = static_cast<uint32_t>(
      savid_idx_parse(b, s, &v, from, &clock, &p->table, 0, target, &end, &hdr));
  savid_mblk_update(&p->table);
  last = static_cast<const savid_kf16 *>(p->table.last);
  if (last == nullptr) {
    *reached = p->clock.cur;
    return -1;
  }
  return settle(p, last, reached);
}

int walk(savid_indx_base *b, savids *s, int dir, int64_t target, int64_t *reached) {
  auto *p = static_cast<idx1_priv *>(b->priv);
  savid_idx_view v = view_of(b, s);
  int64_t entry = 0, t = 0;
  // Cursor and clock change only after the walk succeeds, so a failed directional seek leaves the
  // playing position intact.
  if (savid_idx_walk(s, &v, p->cursor, dir, target, &entry, &t) != 0) return -1;
  p->cursor = static_cast<uint32_t>(entry);
  savid_frmtime_set(&p->clock, &t);
  *reached = t;
  return 0;
}

int seek_next(savid_indx_base *b, savids *s, int64_t target, int64_t *reached) {
  return walk(b, s, 1, target, reached);
}
int seek_prev(savid_indx_base *b, savids *s, int64_t target, int64_t *reached) {
  return walk(b, s, -1, target, reached);
}

// Succeeds with 0 whatever the index holds; no length is derived from the entries.
int duration(savid_indx_base *, savids *, int64_t *out) {
  *out = 0;
  return 0;
}

void dtor(savid_indx_base *b, savids *s) {
  auto *p = static_cast<idx1_priv *>(b->priv);
  if (p != nullptr) {
    // The table and the record reader live inside priv, so they are released before the base is
    // torn down.
    savid_mblk_dtor(&p->table);
    savid_rd_deinit(&p->rd);
  }
  savid_indx_base_dtor(b, s->ops);
}

int dump(savid_indx_base *b, uint8_t *buf, int *len, int room) {
  auto *p = static_cast<idx1_priv *>(b->priv);
  int table = 0;
  // Asks for the table's length first. The 20 bytes ahead of it are one 64-bit position and three
  // 32-bit fields.
  if (savid_mblk_dump(&p->table, nullptr, &table, 0) != 0) return -1;
  *len = 20 + table;
  if (buf == nullptr) return 0;
  if (room < *len) return -8;
  avi_put64(buf, static_cast<uint64_t>(p->pos));
  avi_put32(buf + 8, p->size);
  avi_put32(buf + 12, p->count);
  avi_put32(buf + 16, static_cast<uint32_t>(p->absolute));
  return savid_mblk_dump(&p->table, buf + 20, &table, room - 20);
}

// Initialised by position, so the order must follow the members of savid_indx_ops.
constexpr savid_indx_ops kOps = {attach, seek_time, next,      duration,
                                 dtor,   dump,      seek_next, seek_prev};
}  // namespace

int savid_idx1_ctor(savid_indx_base *b, savids *s) {
  const savid *d = s->owner;
  // The position is that of the index body. It must exceed 8 because the chunk header is read from
  // the 8 bytes before it.
  if (d->idx1_pos <= 8 || d->idx1_size == 0 || d->idx1_count == 0 ||
      d->idx1_pos + d->idx1_size > d->file_size ||
      (s->kind != SAVID_KIND_VIDEO && s->kind != SAVID_KIND_AUDIO)) {
    return -1;
  }
  if (savid_indx_base_ctor(b, s->ops, 1, sizeof(idx1_priv), d) != 0) return -1;
  auto *p = static_cast<idx1_priv *>(b->priv);
  uint8_t h[8];
  int64_t at = d->idx1_pos;
  if (!avi_seek(s->ops, b->ih, at - 8) || !avi_read(s->ops, b->ih, h, 8) ||
      avi_le32(h) != AVI_FCC('i', 'd', 'x', '1') || avi_le32(h + 4) == 0 ||
      savid_rd_init(&p->rd, s->ops, 16, &at, d->idx1_count) != 0) {
    // The table is constructed only after these checks, so this path has none to destroy.
    savid_rd_deinit(&p->rd);
    savid_indx_base_dtor(b, s->ops);
    return -1;
  }
  p->absolute = d->absolute;
  p->pos = d->idx1_pos;
  p->size = d->idx1_size;
  p->count = d->idx1_count;
  p->kind = s->kind;
  p->media_type = s->media_type;
  savid_frmtime_cpy_ctor(&p->clock, &s->clock2);
  savid_mblk_ctor(&p->table, sizeof(savid_kf16));
  b->kind = SAVID_IX_IDX1;
  b->ops = &kOps;
  return 0;
}
