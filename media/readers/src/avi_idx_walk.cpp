// Walks over the AVI legacy index shared by the idx1 and seek-only
// strategies: the key-frame walks of seek modes 1 and 2 and the extension of
// the key-frame table from the index.
#include "avi_internal.h"

// Turns legacy index entries into stream times by running a frame clock over the entries that
// belong to the stream. One walk looks for a single key frame in either direction and checks it
// against the file; the other appends key frames to a table without reading the chunks. Both work
// on a view that carries the reader, its handle and the offset convention.
bool savid_idx_entry(const savid_idx_view *v, int64_t j, savid_idx1_entry *e) {
  uint8_t b[16];
  if (savid_rd_seek(v->rd, j) != 0 || savid_rd_read(v->rd, v->h, b) != 0) return false;
  *e = savid_idx1_entry{avi_le32(b), avi_le32(b + 4), avi_le32(b + 8), avi_le32(b + 12)};
  return true;
}

// A relative offset counts from the list type, 4 bytes before first_start: with first_start 2000,
// offset 4 gives 2000, the first chunk header.
int64_t savid_idx_hdr_pos(const savid_idx_view *v, uint32_t offset) {
  return v->absolute == 1 ? int64_t{offset} : v->first_start - 4 + offset;
}

int savid_idx_walk(savids *s, const savid_idx_view *v, int64_t from, int dir, int64_t target,
                   int64_t *entry, int64_t *time) {
  int64_t here = 0;
  if (s->duration <= 0 || from < 0 || from >= v->count || !avi_tell(s->ops, s->h, &here)) {
    return -1;
  }
  // Works on a copy, so the stream's clock stays as it was whatever the outcome.
  savid_frmtime walk = s->clock;
  int64_t start = walk.next;  // the entry at `from` starts at the clock's next time
  bool first = true;
  for (int64_t j = from; j >= 0 && j < v->count; j += dir) {
    savid_idx1_entry e;
    if (!savid_idx_entry(v, j, &e)) break;
    if (!savid_fcc_belongs_to_strm(e.id, s->ids, s->id_count)) continue;
    if (dir > 0) {
      savid_frmtime_upd(&walk, 1, e.size, nullptr, nullptr);
      start = walk.cur;
    } else {
      // Entry `from` already starts at the clock's next time, so only entries before it step back.
      // With frames of 400000 units and a next time of 4000000, `from` starts at 4000000 and the
      // stream's preceding entry at 3600000.
      if (!first || j != from) {
        walk.cur = start;
        savid_frmtime_upd(&walk, -1, -int64_t{e.size}, nullptr, nullptr);
        start = walk.cur;
      }
    }
    first = false;
    // A key frame starting exactly at the target is accepted in both directions.
    if (!(e.flags & kAviKeyFlag) || (dir > 0 ? start < target : start > target)) continue;
    int64_t hdr = savid_idx_hdr_pos(v, e.offset);
    // An empty or mismatching candidate ends the walk; no further key frame is tried.
    if (e.size == 0 || !savid_chunk_matches(s, hdr, e.id, e.size) || !avi_seek(s->ops, s->h, hdr)) {
      break;
    }
    *entry = j;
    *time = start;
    return 0;
  }
  avi_seek(s->ops, s->h, here);
  return -1;
}

int64_t savid_idx_parse(savid_indx_base *b, savids *s, const savid_idx_view *v, int64_t from,
                        savid_frmtime *clock, savid_mblk *table, int wide, int64_t target,
                        bool *end, int64_t *last_hdr) {
  int64_t threshold = clock->cur;
  int64_t j = from;
  *end = false;
  while (j < v->count && clock->next < target) {
    savid_idx1_entry e;
    if (!savid_idx_entry(v, j, &e)) {
      *end = true;
      return j;
    }
    *last_hdr = savid_idx_hdr_pos(v, e.offset);
    // Advanced before the filters, so the returned index lies behind the last entry read, or on
    // the one that failed to read.
    int64_t at = j++;
    if (!savid_fcc_belongs_to_strm(e.id, s->ids, s->id_count)) continue;
    // Chunks are padded to even length in the file: 1001 counts as 1002.
    uint32_t even = e.size + (e.size & 1);
    if (even > b->max_chunk) b->max_chunk = even;
    savid_frmtime_upd(clock, 1, e.size, nullptr, nullptr);
    bool add;
    if (s->kind == SAVID_KIND_VIDEO) {
      add = (e.flags & kAviKeyFlag) != 0;
    } else {
      // A threshold of 0 admits the first audio entry. Each added one moves it a second ahead, and
      // the comparison is strict.
      add = threshold == 0 || clock->cur > threshold;
      if (add) threshold = clock->cur + kAviUnits;
    }
    // Keep the table strictly in time order: a resumed parse meets the last
    // element's entry again.
    if (!add || (table->last != nullptr && clock->cur <= savid_mblk_last_time(table))) continue;
    int rc;
    if (wide) {
      savid_kf24 k{clock->cur, *last_hdr, static_cast<uint32_t>(at), 0};
      rc = savid_mblk_elem_add(table, &k);
    } else {
      savid_kf16 k{clock->cur, static_cast<uint32_t>(at), 0};
      rc = savid_mblk_elem_add(table, &k);
    }
    if (rc != 0) {
      *end = true;
      return j;
    }
  }
  if (j >= v->count) *end = true;
  return j;
}
