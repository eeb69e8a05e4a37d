// The AVI OpenDML strategy: the stream's super index ("indx") names its
// standard indexes ("ix##"), whose entries give each chunk's position and
// size, bit 31 marking a chunk that is not a key frame.
#include <stdlib.h>

#include "avi_internal.h"

namespace {
// Plays and seeks a stream through a two-level index. The constructor reads the super index into
// memory; standard indexes are then loaded one at a time, their entries streamed from the index
// handle while the stream handle goes to the chunks. The position of the index handle and the
// count of entries left must agree, so code that reads entries directly finishes by repositioning
// both handles or by stopping. Once stopped, playing yields nothing until attach or a successful
// time seek restarts it.
constexpr uint32_t kNotKey = 0x80000000u;

struct super_entry {
  int64_t offset;
  uint32_t size;
  uint32_t duration;
};

// While entries are left, the index handle stands at first_entry + 8 * (loaded_count - left). The
// reading code relies on this and does not seek before each entry.
struct odml_priv {
  int32_t n;
  super_entry *e;
  int32_t next_load;    // super index entry to load next
  uint32_t left;        // entries left in the loaded standard index
  int64_t base;         // its qwBaseOffset
  int64_t first_entry;  // file position of its first entry
  uint32_t loaded_count;
};

odml_priv *priv(savid_indx_base *b) {
  return static_cast<odml_priv *>(b->priv);
}

// Exhausts both levels at once, so the entry reader fails without touching the handle.
void stop(odml_priv *p) {
  p->left = 0;
  p->next_load = p->n;
}

// Loads standard index k; the index handle then stands at its first entry.
bool load(savid_indx_base *b, savids *s, int32_t k) {
  odml_priv *p = priv(b);
  if (k < 0 || k >= p->n) return false;
  uint8_t h[32];
  if (!avi_seek(s->ops, b->ih, p->e[k].offset) || !avi_read(s->ops, b->ih, h, 32)) return false;
  uint32_t size = avi_le32(h + 4);
  // Compares only the first two characters of the identifier, since the last two vary by stream.
  // The other tests require entries of two 32-bit words and a plain index of chunks.
  if ((avi_le32(h) & 0xFFFFu) != AVI_FCC('i', 'x', 0, 0) || avi_le16(h + 8) != 2 || h[10] != 0 ||
      h[11] != 1 || size < 24) {
    return false;
  }
  uint32_t count = avi_le32(h + 12);
  uint32_t room = (size - 24) / 8;
  // The declared count is cut to what the chunk can hold behind its 24 header bytes: size 824 has
  // room for 100 entries, so a count of 120 becomes 100.
  p->left = count < room ? count : room;
  p->loaded_count = p->left;
  // Positions stay far from the 64-bit limit: base + offset cannot overflow.
  p->base = static_cast<int64_t>(avi_le64(h + 20) & 0x3FFFFFFFFFFFFFFFull);
  p->first_entry = p->e[k].offset + 32;
  p->next_load = k + 1;
  return true;
}

// The next standard index entry, loading indexes as needed.
bool entry(savid_indx_base *b, savids *s, uint32_t *off, uint32_t *size) {
  odml_priv *p = priv(b);
  // A loop, because a standard index may hold no entries and is then passed over. One that fails
  // to load ends the stream instead of being skipped.
  while (p->left == 0) {
    if (p->next_load >= p->n || !load(b, s, p->next_load)) {
      stop(p);
      return false;
    }
  }
  uint8_t e[8];
  if (!avi_read(s->ops, b->ih, e, 8)) {
    stop(p);
    return false;
  }
  p->left--;
  *off = avi_le32(e);
  *size = avi_le32(e + 4);
  return true;
}

int attach(savid_indx_base *b, savids *s) {
  odml_priv *p = priv(b);
  b->node = &s->owner->movi;
  p->left = 0;
  p->next_load = 0;
  return avi_seek(s->ops, s->h, b->first_start) ? 0 : -1;
}

int next(savid_indx_base *b, savids *s, savid_chunk_hdr *out) {
  uint32_t off, size;
  while (entry(b, s, &off, &size)) {
    // Entry offsets point at the chunk's data, so the header lies 8 bytes earlier: base 4096 and
    // offset 12 give 4100.
    int64_t hdr = priv(b)->base + off - 8;
    savid_movi_node *n = savid_find_movi(&hdr, &s->owner->movi);
    if (n == nullptr) continue;
    b->node = n;
    uint8_t h[8];
    if (!avi_seek(s->ops, s->h, hdr) || !avi_read(s->ops, s->h, h, 8)) {
      stop(priv(b));
      return -1;
    }
    // The key-frame bit is masked off before the sizes are compared. A chunk with another size or
    // a foreign identifier is skipped, while the failed read above stops the strategy.
    if (avi_le32(h + 4) == (size & ~kNotKey) &&
        savid_fcc_belongs_to_strm(avi_le32(h), s->ids, s->id_count)) {
      *out = savid_chunk_hdr{avi_le32(h), avi_le32(h + 4)};
      return 0;
    }
  }
  return -1;
}

// Both handles on entry m of the loaded index (next reads it again).
int place(savid_indx_base *b, savids *s, uint32_t m, uint32_t off) {
  odml_priv *p = priv(b);
  int64_t hdr = p->base + off - 8;
  if (!avi_seek(s->ops, b->ih, p->first_entry + int64_t{m} * 8) || !avi_seek(s->ops, s->h, hdr)) {
    stop(p);
    return -1;
  }
  // Entry m counts as unread again: m = 3 of 10 leaves 7.
  p->left = p->loaded_count - m;
  b->node = savid_find_movi(&hdr, &s->owner->movi);
  return 0;
}

// Scans forward from the current entry for the first key frame at or after the target, timing
// entries on a copy of the stream's clock. Each failure leaves the strategy stopped, since the
// entries passed have been consumed.
int seek_next(savid_indx_base *b, savids *s, int64_t target, int64_t *reached) {
  odml_priv *p = priv(b);
  savid_frmtime walk = s->clock;
  uint32_t off, size;
  while (entry(b, s, &off, &size)) {
    savid_frmtime_upd(&walk, 1, size & ~kNotKey, nullptr, nullptr);
    if ((size & kNotKey) || walk.cur < target) continue;
    // The entry just read is already subtracted from left: with 10 loaded and 6 left, it was entry
    // 10 - 6 - 1 = 3.
    if (place(b, s, p->loaded_count - p->left - 1, off) != 0) return -1;
    *reached = walk.cur;
    return 0;
  }
  return -1;
}

int seek_video(savid_indx_base *b, savids *s, int64_t target, int64_t *reached) {
  odml_priv *p = priv(b);
  // Treats each index entry as one frame. With durations 100, 100 and 50, frame 130 selects index
  // 1 with first = 100 and upto = 30. The last key frame among entries 0 to 30 wins; if it is
  // entry 20, the time reached is that of frame 120. Without one, index 0 is searched.
  int64_t frame = savid_frmtime_to_frm(&s->clock2, target);
  int32_t k = 0;
  int64_t first = 0;
  while (k < p->n - 1 && frame >= first + p->e[k].duration) first += p->e[k++].duration;
  int64_t upto = frame - first;  // last entry to consider in index k
  for (; k >= 0; --k) {
    if (!load(b, s, k)) break;
    int64_t found = -1;
    uint32_t found_off = 0;
    for (uint32_t m = 0; m < p->loaded_count && (upto < 0 || m <= upto); ++m) {
      uint8_t e[8];
      // A short read ends this index's scan, but a key frame found before it still counts.
      if (!avi_read(s->ops, b->ih, e, 8)) break;
      if (!(avi_le32(e + 4) & kNotKey)) {
        found = m;
        found_off = avi_le32(e);
      }
    }
    if (found >= 0) {
      if (place(b, s, static_cast<uint32_t>(found), found_off) != 0) return -1;
      *reached = savid_frmtime_to_time(&s->clock2, first + found);
      return 0;
    }
    upto = -1;  // an earlier index is searched whole
    // Keeps first equal to the number of frames before index k, on which the reported time
    // depends.
    if (k > 0) first -= p->e[k - 1].duration;
  }
  stop(p);
  return -1;
}

int seek_audio(savid_indx_base *b, savids *s, int64_t target, int64_t *reached) {
  odml_priv *p = priv(b);
  int32_t k = 0;
  int64_t first = 0;
  while (k < p->n - 1 && target >= savid_frmtime_to_time(&s->clock2, first + p->e[k].duration)) {
    first += p->e[k++].duration;
  }
  if (!load(b, s, k)) {
    stop(p);
    return -1;
  }
  // The clock starts at the time of the chosen index's first entry and then follows the entry
  // sizes, since audio chunks may differ in length.
  savid_frmtime walk = s->clock2;
  int64_t t0 = savid_frmtime_to_time(&s->clock2, first);
  savid_frmtime_set(&walk, &t0);
  for (uint32_t m = 0; m < p->loaded_count; ++m) {
    uint8_t e[8];
    if (!avi_read(s->ops, b->ih, e, 8)) break;
    savid_frmtime_upd(&walk, 1, avi_le32(e + 4) & ~kNotKey, nullptr, nullptr);
    // The final entry of the final index is accepted for any target, so a seek beyond the end
    // lands on the last chunk.
    bool last = k == p->n - 1 && m + 1 == p->loaded_count;
    if ((target >= walk.cur && target < walk.next) || last) {
      if (place(b, s, m, avi_le32(e)) != 0) return -1;
      *reached = walk.cur;
      return 0;
    }
  }
  stop(p);
  return -1;
}

int duration(savid_indx_base *b, savids *s, int64_t *out) {
  // 0 stands for not yet computed. The sum is kept in 64 bits; total_frames saturates, but the
  // duration uses the full sum.
  if (b->cached_duration == 0) {
    odml_priv *p = priv(b);
    uint64_t total = 0;
    for (int32_t k = 0; k < p->n; ++k) total += p->e[k].duration;
    b->total_frames = total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
    b->cached_duration = savid_frmtime_to_time(&s->clock2, static_cast<int64_t>(total));
  }
  *out = b->cached_duration;
  return 0;
}

void dtor(savid_indx_base *b, savids *s) {
  // The entry array is reachable only through priv, so it is freed before the base goes.
  if (b->priv != nullptr) free(priv(b)->e);
  savid_indx_base_dtor(b, s->ops);
}

// Neither table has a dump or a backward seek, so callers must test these members for null.
constexpr savid_indx_ops kVideoOps = {attach, seek_video, next,      duration,
                                      dtor,   nullptr,    seek_next, nullptr};
constexpr savid_indx_ops kAudioOps = {attach, seek_audio, next,      duration,
                                      dtor,   nullptr,    seek_next, nullptr};
}  // namespace

int savid_odml_ctor(savid_indx_base *b, savids *s) {
  if (s->kind != SAVID_KIND_VIDEO && s->kind != SAVID_KIND_AUDIO) return -1;
  if (savid_indx_base_ctor(b, s->ops, 1, sizeof(odml_priv), s->owner) != 0) return -1;
  odml_priv *p = priv(b);
  uint8_t h[32];
  bool ok = avi_seek(s->ops, b->ih, s->indx_pos) && avi_read(s->ops, b->ih, h, 32);
  uint32_t size = ok ? avi_le32(h + 4) : 0;
  // Rounds up to the padded length. A size of 0xFFFFFFFF wraps to 0 and is then refused by the
  // minimum of 24.
  size += size & 1;
  uint32_t count = ok ? avi_le32(h + 12) : 0;
  ok = ok && avi_le16(h + 8) == 4 && h[10] == 0 && h[11] == 0 && count > 0 && size >= 24;
  if (ok) {
    uint32_t room = (size - 24) / 16;
    // Bounds the allocation by the chunk's own size: size 56 has room for (56 - 24) / 16 = 2
    // entries, whatever count is declared.
    if (count > room) count = room;
    ok = count > 0;
  }
  if (ok) {
    p->e = static_cast<super_entry *>(calloc(count, sizeof(super_entry)));
    ok = p->e != nullptr;
  }
  for (uint32_t i = 0; ok && i < count; ++i) {
    uint8_t e[16];
    ok = avi_read(s->ops, b->ih, e, 16);
    if (ok) {
      p->e[i] = super_entry{static_cast<int64_t>(avi_le64(e) & 0x3FFFFFFFFFFFFFFFull),
                            avi_le32(e + 8), avi_le32(e + 12)};
    }
  }
  if (!ok) {
    free(p->e);
    savid_indx_base_dtor(b, s->ops);
    return -1;
  }
  // The cast cannot overflow, as a 32-bit size divided by 16 leaves fewer than 2^28 entries.
  p->n = static_cast<int32_t>(count);
  b->kind = SAVID_IX_ODML;
  b->ops = s->kind == SAVID_KIND_VIDEO ? &kVideoOps : &kAudioOps;
  return 0;
}
