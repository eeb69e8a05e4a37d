// Serialisations of the AVI demuxer and of a stream with its strategy,
// little-endian and packed.
#include <string.h>

#include <initializer_list>

#include "avi_internal.h"

namespace {
// Flattens a demuxer or a stream into a packed little-endian image through a write cursor that
// does no bounds checking of its own. Both dump functions therefore work out the full length
// first, store it in *len, stop there for a null buffer, and compare it with room before the first
// byte goes out. The fixed lengths 784 and 228 have to match the sequence of writes, so adding a
// field to a helper changes them too. A stream's image ends with the part its index strategy
// writes.
savid *checked(savid *d) {
  return d != nullptr && d->tag == SAVID_TAG && d->self == d ? d : nullptr;
}
savids *checked(savids *s) {
  return s != nullptr && s->tag == SAVIDS_TAG && s->self == s ? s : nullptr;
}

struct writer {
  uint8_t *p;
  void u32(uint32_t v) {
    avi_put32(p, v);
    p += 4;
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void u64(uint64_t v) {
    avi_put64(p, v);
    p += 8;
  }
  void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
  void bytes(const void *b, size_t n) {
    // A stream without a format block arrives here as a null pointer with length 0, and memcpy
    // must not be given null even for 0 bytes.
    if (n > 0) memcpy(p, b, n);
    p += n;
  }
};

void put_info(writer &w, const savid_info &i) {
  w.i32(i.stream_count);
  w.i32(i.video_count);
  w.i32(i.audio_count);
  w.i32(i.reserved);
  for (int32_t k : i.kind) w.i32(k);
  for (uint32_t c : i.codec) w.u32(c);
  w.i64(i.duration);
  w.i32(i.seek);
  w.i32(i.region_count);
  for (const sfile_region &r : i.regions) {
    w.i32(r.kind);
    w.i32(r.zero);
    w.i64(r.offset);
    w.i64(r.size);
  }
}

void put_clock(writer &w, const savid_frmtime &c) {
  w.i64(c.byte_rate);
  uint32_t f;
  // Copies the float's bit pattern; a numeric conversion to an integer would drop the fraction.
  memcpy(&f, &c.dur, 4);
  w.u32(f);
  w.i32(c.frame_based);
  w.i64(c.cur);
  w.i64(c.next);
}

void put_strh(writer &w, const savid_strh &h) {
  w.u32(h.type);
  w.u32(h.handler);
  w.u32(h.flags);
  w.u32(h.priority | static_cast<uint32_t>(h.language) << 16);
  for (uint32_t v : {h.initial_frames, h.scale, h.rate, h.start, h.length, h.suggested, h.quality,
                     h.sample_size}) {
    w.u32(v);
  }
  // Going through uint16_t stops sign extension from overwriting the upper half: left -2 and top 3
  // give 0x0003FFFE.
  w.u32(static_cast<uint16_t>(h.left) | static_cast<uint32_t>(static_cast<uint16_t>(h.top)) << 16);
  w.u32(static_cast<uint16_t>(h.right) | static_cast<uint32_t>(static_cast<uint16_t>(h.bottom))
                                             << 16);
}
}  // namespace

extern "C" {

int savid_dump(savid *d, void *buf, int *len, int room) {
  if (checked(d) == nullptr || len == nullptr) return SAVID_ERR_HANDLE;
  int n = 0;
  // The first list node is embedded in the demuxer, so n is at least 1. Each node adds two 64-bit
  // positions, 16 bytes; one list makes 800 bytes in total.
  for (savid_movi_node *m = &d->movi; m != nullptr; m = m->next) ++n;
  *len = 784 + 16 * n;
  if (buf == nullptr) return 0;
  if (room < *len) return SAVID_ERR_BUFFER;
  writer w{static_cast<uint8_t *>(buf)};
  w.u32(d->tag);
  put_info(w, d->info);
  const savid_avih &m = d->avih;
  for (uint32_t v : {m.us_per_frame, m.max_bytes_per_sec, m.padding, m.flags, m.total_frames,
                     m.initial_frames, m.streams, m.suggested, m.width, m.height, m.reserved[0],
                     m.reserved[1], m.reserved[2], m.reserved[3]}) {
    w.u32(v);
  }
  w.i32(d->count);
  w.i32(d->video_count);
  w.i32(d->audio_count);
  w.i32(d->reserved);
  w.i64(d->idx1_pos);
  w.u32(d->idx1_size);
  w.u32(d->idx1_count);
  w.i32(d->all_indx);
  w.i32(n);
  for (savid_movi_node *l = &d->movi; l != nullptr; l = l->next) {
    w.i64(l->start);
    w.i64(l->end);
  }
  w.i64(d->last_end);
  w.i32(d->absolute);
  return 0;
}

int savids_dump(savids *s, void *buf, int *len, int room) {
  if (checked(s) == nullptr || len == nullptr) return SAVID_ERR_HANDLE;
  int part = 0;
  const savid_indx_base &b = s->ix;
  // A first call without a buffer only asks the strategy for its length. Strategies may leave dump
  // null, as the OpenDML one does, and such a stream reports length 0 and -1.
  if (!s->open || b.ops == nullptr || b.ops->dump == nullptr ||
      b.ops->dump(&s->ix, nullptr, &part, 0) != 0) {
    *len = 0;
    return -1;
  }
  int f = s->format != nullptr ? s->format_len : 0;
  // Summed in 64 bits, so that a large format block or table cannot wrap before the INT32_MAX
  // test.
  int64_t total = int64_t{228} + f + part;
  if (total > INT32_MAX) return -1;
  *len = static_cast<int>(total);
  if (buf == nullptr) return 0;
  if (room < *len) return SAVID_ERR_BUFFER;
  writer w{static_cast<uint8_t *>(buf)};
  w.u32(s->tag);
  put_clock(w, s->clock);
  put_strh(w, s->strh);
  w.i64(s->indx_pos);
  w.u32(s->indx_size);
  w.i32(f);
  w.bytes(s->format, static_cast<size_t>(f));
  w.u32(0);
  w.i32(s->number);
  w.u32(s->strh.initial_frames > s->strh.start ? s->strh.initial_frames : s->strh.start);
  w.i32(s->kind);
  for (uint32_t id : s->ids) w.u32(id);
  w.i32(s->id_count);
  w.u32(0);
  // Both branches write ten 32-bit values, the audio one padded with a 0, which keeps the 228
  // fixed bytes independent of the stream kind.
  if (s->kind == SAVID_KIND_AUDIO) {
    const savid_info_aud &a = s->aud;
    for (int32_t v : {a.stream, static_cast<int32_t>(a.format_tag), a.max_frame, a.sample_rate,
                      a.bits, a.channels, a.seek, a.byte_rate, a.media_type, 0}) {
      w.i32(v);
    }
  } else {
    const savid_info_vid &v = s->vid;
    for (int32_t x : {v.stream, static_cast<int32_t>(v.codec), v.max_frame, v.width, v.height,
                      v.frame_count, v.seek, v.byte_rate, v.fps, v.media_type}) {
      w.i32(x);
    }
  }
  w.i64(s->duration);
  w.u32(s->fps);
  w.u32(b.max_chunk);
  w.u32(b.total_frames);
  w.u64(0);
  w.i64(b.cached_duration);
  w.i32(b.kind);
  int got = 0;
  // The cursor now stands 228 + f bytes into the buffer, so the strategy gets just the room that
  // remains.
  return b.ops->dump(&s->ix, w.p, &got, room - (228 + f)) == 0 ? 0 : -1;
}
}
