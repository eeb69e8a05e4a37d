// AVI reader set-up: the RIFF walk over the chunk-handler table, the stream
// objects with their chunk identifiers and clocks, the info records, and the
// demuxer's getters and delete.
#include <stdlib.h>
#include <string.h>

#include "avi_internal.h"
#include "qorvcmn/scmn_mt.h"

namespace {
// Builds a demuxer from an AVI file: a flat walk over the chunks fills the stream objects and
// notes where media data and indexes lie, then a second stage derives clocks, durations and the
// info records. Handlers share the demuxer and the file position; each leaves the position where
// the walk is to read next and returns 0 to go on, kEndWalk to stop normally or -1 to fail. Stream
// chunks attach to the stream created last, so a stream header has to precede its format, name and
// index. Any failure frees the partly built demuxer.
constexpr int kEndWalk = 1;
constexpr int kZeroIdsEnd = 11;

struct walk {
  const mfal_ops *ops;
  void *h;
  savid *d;
};

int64_t pos_of(const walk &w) {
  int64_t p = 0;
  return avi_tell(w.ops, w.h, &p) ? p : -1;
}

// avi_skip reports false for a count of 0, so an empty body has to be accepted here.
bool skip_body(const walk &w, uint32_t size) {
  return size == 0 || avi_skip(w.ops, w.h, size);
}

// A body of at most the chunk and the bytes left in the file, in a new buffer.
uint8_t *chunk_load(const walk &w, uint32_t size, int32_t *len) {
  int64_t at = pos_of(w);
  if (at < 0) return nullptr;
  int64_t n = size;
  // A body cut off by the end of the file is loaded as far as it goes: size 100 with 60 bytes left
  // gives a buffer of 60, and the other 40 are then skipped. Callers must test the returned length
  // before they read fields.
  if (n > w.d->file_size - at) n = w.d->file_size - at;
  if (n <= 0 || n > INT32_MAX) return nullptr;
  auto *p = static_cast<uint8_t *>(malloc(static_cast<size_t>(n)));
  if (p == nullptr) return nullptr;
  if (!avi_read(w.ops, w.h, p, static_cast<int>(n))) {
    free(p);
    return nullptr;
  }
  if (size > n && !avi_skip(w.ops, w.h, size - n)) {
    free(p);
    return nullptr;
  }
  *len = static_cast<int32_t>(n);
  return p;
}

savids *last_stream(const savid *d) {
  return d->count > 0 ? d->streams[d->count - 1] : nullptr;
}

// The fixed part of a body, read only inside the body; missing bytes are 0.
bool read_fixed(const walk &w, uint8_t *out, uint32_t want, uint32_t size) {
  memset(out, 0, want);
  // A body longer than wanted is read in part and the rest skipped; a shorter one leaves zeros in
  // the tail of out. Either way the position ends behind the body.
  uint32_t n = size < want ? size : want;
  if (n > 0 && !avi_read(w.ops, w.h, out, static_cast<int>(n))) return false;
  return skip_body(w, size - n);
}

// The count is kept for the whole walk and not reset by other chunks, so the eleventh zero
// identifier ends it even when they are scattered.
int chunk_zero(const walk &w, const savid_chunk_hdr &) {
  // The body is not skipped: the walk goes on right behind the 8 bytes.
  return ++w.d->zero_ids >= kZeroIdsEnd ? kEndWalk : 0;
}

int chunk_idx1(const walk &w, const savid_chunk_hdr &c) {
  savid *d = w.d;
  // The first idx1 counts; later ones are skipped. The position noted is that of the body, behind
  // the 8 header bytes, and an entry takes 16 bytes, so a size of 160 means 10 entries.
  if (!d->idx1_seen) {
    d->idx1_seen = 1;
    int64_t at = pos_of(w);
    if (at < 0) return -1;
    d->idx1_pos = at;
    d->idx1_size = c.size;
    d->idx1_count = c.size / 16;
    // An index that is empty or reaches beyond the file is treated as absent, which position 0
    // stands for.
    if (c.size == 0 || savi_check_file_read(w.ops, w.h, c.size) != 0) {
      d->idx1_pos = 0;
      d->idx1_size = 0;
      d->idx1_count = 0;
    }
  }
  return skip_body(w, c.size) ? 0 : -1;
}

int chunk_riff(const walk &w, const savid_chunk_hdr &) {
  uint8_t form[4];
  if (!avi_read(w.ops, w.h, form, 4)) return -1;
  uint32_t f = avi_le32(form);
  // Returning 0 right behind the form type makes the walk descend into the RIFF body. Another form
  // type ends the walk, and header_parse then fails if no media data was found before it.
  return f == AVI_FCC('A', 'V', 'I', ' ') || f == AVI_FCC('A', 'V', 'I', 'X') ? 0 : kEndWalk;
}

int chunk_strf(const walk &w, const savid_chunk_hdr &c) {
  savids *s = last_stream(w.d);
  if (s == nullptr) return -1;
  // The first format of a stream is kept; replacing it here would leak the loaded block.
  if (s->format != nullptr || c.size == 0) return skip_body(w, c.size) ? 0 : -1;
  s->format = chunk_load(w, c.size, &s->format_len);
  if (s->format == nullptr) return -1;
  // The compression code of the bitmap header, at byte 16, replaces the handler from the stream
  // header, so the codec reported later comes from the format itself. For audio the format tag
  // takes that place.
  if (s->kind == SAVID_KIND_VIDEO && s->format_len >= 20) {
    s->strh.handler = avi_le32(s->format + 16);
  } else if (s->kind == SAVID_KIND_AUDIO && s->format_len >= 2) {
    uint32_t tag = avi_le16(s->format);
    s->strh.handler = tag;
    // MPEG audio layer 3 written with one "frame" a second: 1152 samples a chunk.
    if (tag == 0x55 && s->format_len >= 14) {
      uint32_t rate = avi_le32(s->format + 4);
      // At 44100 Hz the corrected scale and rate give 1152/44100 s, about 26.1 ms a chunk, instead
      // of one second. The scale above 1 also makes the clock count frames if the sample size is
      // 0.
      if (avi_le16(s->format + 12) == 1152 && s->strh.rate == 1 && rate != 1) {
        s->strh.scale = 1152;
        s->strh.rate = rate;
      }
    }
  }
  return 0;
}

int chunk_avih(const walk &w, const savid_chunk_hdr &c) {
  savid *d = w.d;
  if (c.size == 0) return 0;
  // A second main header ends the walk without an error; what was collected so far is used.
  if (d->avih_seen) {
    d->avih_twice = 1;
    return kEndWalk;
  }
  uint8_t b[kAviHeadLen];
  if (!read_fixed(w, b, kAviHeadLen, c.size)) return -1;
  savid_avih &m = d->avih;
  uint32_t *fields[] = {
      &m.us_per_frame,   &m.max_bytes_per_sec, &m.padding,     &m.flags,      &m.total_frames,
      &m.initial_frames, &m.streams,           &m.suggested,   &m.width,      &m.height,
      &m.reserved[0],    &m.reserved[1],       &m.reserved[2], &m.reserved[3]};
  for (int i = 0; i < 14; ++i) *fields[i] = avi_le32(b + 4 * i);
  d->avih_seen = 1;
  return 0;
}

void set_ids(savids *s) {
  s->id_count = 0;
  if (s->file_number >= 100) return;  // two digits cannot name it
  // The chunk identifier starts with the two decimal digits of the stream, tens first in the
  // lowest byte: file number 12 gives "12dc" and "12db" for video or "12wb" for audio.
  uint32_t digits = static_cast<uint32_t>('0' + s->file_number / 10) |
                    static_cast<uint32_t>('0' + s->file_number % 10) << 8;
  if (s->kind == SAVID_KIND_VIDEO) {
    s->ids[s->id_count++] = digits | AVI_FCC(0, 0, 'd', 'c');
    s->ids[s->id_count++] = digits | AVI_FCC(0, 0, 'd', 'b');
  } else if (s->kind == SAVID_KIND_AUDIO) {
    s->ids[s->id_count++] = digits | AVI_FCC(0, 0, 'w', 'b');
  }
}

int chunk_strh(const walk &w, const savid_chunk_hdr &c) {
  savid *d = w.d;
  // A full stream table is normally caught at the list by chunk_strl; this test protects the array
  // from a stream header that stands outside such a list.
  if (d->count >= SAVID_MAX_STREAMS || c.size < kAviHeadLen) return -1;
  uint8_t b[kAviHeadLen];
  if (!avi_read(w.ops, w.h, b, kAviHeadLen) || !skip_body(w, c.size - kAviHeadLen)) return -1;
  // Counted before a stream can be refused, because the media chunks are named by the header's
  // place in the file. If header 1 is refused, header 2 becomes stream 1 but keeps file number 2.
  int file_number = d->headers_seen++;
  uint32_t type = avi_le32(b);
  int kind = type == AVI_FCC('v', 'i', 'd', 's')   ? SAVID_KIND_VIDEO
             : type == AVI_FCC('a', 'u', 'd', 's') ? SAVID_KIND_AUDIO
                                                   : SAVID_KIND_OTHER;
  // One video stream is supported; further ones are passed over and the rest of the file stays
  // usable.
  if ((kind == SAVID_KIND_VIDEO && d->video_count > 0) ||
      (kind == SAVID_KIND_AUDIO && d->audio_count >= SAVID_MAX_STREAMS)) {
    // Refused with its whole list: its format, name and index are not read.
    // The list must end ahead, or the walk would come back to this header.
    int64_t at = pos_of(w);
    if (d->strl_end <= 0 || d->strl_end < at) return -1;
    return avi_seek(w.ops, w.h, d->strl_end) ? 0 : -1;
  }
  auto *s = static_cast<savids *>(calloc(1, sizeof(savids)));
  if (s == nullptr) return -1;
  savid_strh &h = s->strh;
  h.type = type;
  h.handler = avi_le32(b + 4);
  h.flags = avi_le32(b + 8);
  h.priority = static_cast<uint16_t>(avi_le16(b + 12));
  h.language = static_cast<uint16_t>(avi_le16(b + 14));
  uint32_t *fields[] = {&h.initial_frames, &h.scale,     &h.rate,    &h.start,
                        &h.length,         &h.suggested, &h.quality, &h.sample_size};
  for (int i = 0; i < 8; ++i) *fields[i] = avi_le32(b + 16 + 4 * i);
  // Rounds an odd buffer size up to an even one; the largest value stays as it is, since adding 1
  // would wrap to 0.
  if (h.suggested & 1) h.suggested = h.suggested == UINT32_MAX ? h.suggested : h.suggested + 1;
  h.left = static_cast<int16_t>(avi_le16(b + 48));
  h.top = static_cast<int16_t>(avi_le16(b + 50));
  h.right = static_cast<int16_t>(avi_le16(b + 52));
  h.bottom = static_cast<int16_t>(avi_le16(b + 54));
  s->kind = kind;
  s->number = d->count;
  s->file_number = file_number;
  s->owner = d;
  // From here the demuxer owns the stream, and free_demuxer releases it if a later step fails.
  d->streams[d->count++] = s;
  if (kind == SAVID_KIND_VIDEO) d->video_count++;
  if (kind == SAVID_KIND_AUDIO) d->audio_count++;
  return 0;
}

int chunk_movi(const walk &w, const savid_chunk_hdr &c) {
  savid *d = w.d;
  int64_t start = pos_of(w);
  if (start < 0) return -1;
  int64_t size = c.size;
  // When the last byte of the list cannot be read, the size in the header is wrong or the file is
  // cut short, and the list is taken to run to the end of the file. The other modes keep the size
  // as written.
  if (d->mode == SAVID_MODE_IDX1 && savi_check_file_read(w.ops, w.h, size) != 0) {
    size = d->file_size - start;
    if (size < 0) size = 0;
  }
  savid_movi_node *n = &d->movi;
  // The first node is embedded in the demuxer and further ones are allocated, so a file with a
  // single list needs no allocation and free_demuxer must start at movi.next.
  if (d->movi_count > 0) {
    n = static_cast<savid_movi_node *>(calloc(1, sizeof(savid_movi_node)));
    if (n == nullptr) return -1;
    d->movi_tail->next = n;
  }
  n->start = start;
  n->end = start + size;
  d->movi_tail = n;
  d->movi_count++;
  d->last_end = n->end;
  // The walk goes past the media data for the sake of the legacy index and further lists; the
  // other modes stop at the first list, so chunks behind it are not seen.
  if (d->mode != SAVID_MODE_IDX1) return kEndWalk;
  return skip_body(w, static_cast<uint32_t>(size)) ? 0 : -1;
}

int chunk_hdrl(const walk &, const savid_chunk_hdr &) {
  // Nothing is skipped, so the walk reads the chunks inside the list next.
  return 0;
}

int chunk_strl(const walk &w, const savid_chunk_hdr &c) {
  int64_t at = pos_of(w);
  if (at < 0) return -1;
  // chunk_strh jumps to this end when it refuses a stream. It must be noted before the walk enters
  // the list.
  w.d->strl_end = at + c.size;
  if (w.d->count >= SAVID_MAX_STREAMS) return skip_body(w, c.size) ? 0 : -1;
  return 0;
}

int chunk_strn(const walk &w, const savid_chunk_hdr &c) {
  savids *s = last_stream(w.d);
  if (s == nullptr) return -1;
  if (s->name != nullptr || c.size == 0) return skip_body(w, c.size) ? 0 : -1;
  s->name = chunk_load(w, c.size, &s->name_len);
  return s->name != nullptr ? 0 : -1;
}

int chunk_indx(const walk &w, const savid_chunk_hdr &c) {
  savids *s = last_stream(w.d);
  if (s == nullptr) return -1;
  int64_t at = pos_of(w);
  if (at < 8) return -1;
  // Points at the chunk's 8-byte header, unlike idx1_pos, which points at the body. The size does
  // not include the header.
  s->indx_pos = at - 8;
  s->indx_size = c.size;
  return skip_body(w, c.size) ? 0 : -1;
}

struct handler {
  uint32_t id;
  int (*fn)(const walk &w, const savid_chunk_hdr &c);
};

// Sorted by the identifier's 32-bit value.
constexpr handler kChunkTbl[] = {
    {0, chunk_zero},
    {AVI_FCC('i', 'd', 'x', '1'), chunk_idx1},
    {AVI_FCC('R', 'I', 'F', 'F'), chunk_riff},
    {AVI_FCC('s', 't', 'r', 'f'), chunk_strf},
    {AVI_FCC('a', 'v', 'i', 'h'), chunk_avih},
    {AVI_FCC('s', 't', 'r', 'h'), chunk_strh},
    {AVI_FCC('m', 'o', 'v', 'i'), chunk_movi},
    {AVI_FCC('h', 'd', 'r', 'l'), chunk_hdrl},
    {AVI_FCC('s', 't', 'r', 'l'), chunk_strl},
    {AVI_FCC('s', 't', 'r', 'n'), chunk_strn},
    {AVI_FCC('i', 'n', 'd', 'x'), chunk_indx},
};
// The binary search in riff_parse would miss handlers in an unsorted table, and their chunks would
// be skipped silently. A new entry in the wrong place therefore stops the build.
constexpr bool sorted() {
  for (size_t i = 1; i < sizeof kChunkTbl / sizeof kChunkTbl[0]; ++i) {
    if (kChunkTbl[i - 1].id >= kChunkTbl[i].id) return false;
  }
  return true;
}
static_assert(sorted(), "the chunk table is sorted by identifier");

int handler_cmp(const void *key, const void *elem, const void *) {
  uint32_t k = *static_cast<const uint32_t *>(key);
  uint32_t id = static_cast<const handler *>(elem)->id;
  return k < id ? -1 : k > id ? 1 : 0;
}

int riff_parse(const walk &w) {
  for (;;) {
    uint8_t b[8];
    // Fewer than 8 bytes left is the normal end of the file, not an error; header_parse decides
    // whether enough was found.
    if (w.ops->read(w.h, b, 8) != 8) return kEndWalk;
    savid_chunk_hdr c{avi_le32(b), avi_le32(b + 4)};
    if (c.id == AVI_FCC('L', 'I', 'S', 'T')) {
      uint8_t t[4];
      if (!avi_read(w.ops, w.h, t, 4)) return -1;
      // A list is looked up by its type, and the 4 type bytes already read come off its size.
      // Lists without a handler are skipped whole.
      c.id = avi_le32(t);
      c.size = c.size < 4 ? 0 : c.size - 4;
    }
    // Chunks are padded to an even length, so a size of 7 occupies 8 bytes. Handlers get the
    // padded size, and skipping it lands on the next header.
    if (c.size & 1) c.size = c.size == UINT32_MAX ? c.size : c.size + 1;
    auto *hd = static_cast<const handler *>(
        sflvd_bsearch(kChunkTbl, sizeof kChunkTbl / sizeof kChunkTbl[0], sizeof(handler), &c.id,
                      handler_cmp, nullptr));
    if (hd != nullptr) {
      int rc = hd->fn(w, c);
      if (rc != 0) return w.d->avih_twice ? kEndWalk : rc;
    } else if (c.size != 0 && !avi_skip(w.ops, w.h, c.size)) {
      return -1;
    }
  }
}

int header_parse(savid *d, void *h) {
  walk w{&d->ops, h, d};
  if (d->ops.size(h, &d->file_size) != 0) return SAVID_ERR_SIZE;
  if (riff_parse(w) != kEndWalk || d->movi_count == 0) return SAVID_ERR_FILE;
  d->first_start = d->movi.start;
  // Set when there is at least one stream and each has its own index; a single stream without one
  // sends the reader to the legacy index.
  d->all_indx = d->count > 0;
  for (int i = 0; i < d->count; ++i) {
    if (d->streams[i]->indx_pos == 0 || d->streams[i]->indx_size == 0) d->all_indx = 0;
  }
  if (!d->all_indx && d->idx1_pos == 0 && d->mode != SAVID_MODE_NOIDX) {
    // The legacy index is assumed right behind the last media-data list.
    int64_t at = d->last_end + 8;
    // The 8 bytes added to last_end step over the index's own header. If that lies beyond the
    // file, no index can exist and the mode changes to the one that works without.
    if (at < d->file_size) {
      int64_t size = d->file_size - at;
      d->idx1_pos = at;
      d->idx1_size = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
      d->idx1_count = d->idx1_size / 16;
    } else {
      d->mode = SAVID_MODE_NOIDX;
    }
  }
  d->video_count = d->audio_count = 0;
  for (int i = 0; i < d->count; ++i) {
    savids *s = d->streams[i];
    if (s->kind == SAVID_KIND_VIDEO) d->video_count++;
    if (s->kind == SAVID_KIND_AUDIO) d->audio_count++;
    if (savid_frmtime_ctor(&s->clock, s, &d->avih) != 0) return SAVID_ERR_STREAM;
    if (s->strh.rate != 0) {
      // Length 300, scale 1001 and rate 30000 give 300300 units and a duration of 100100000, which
      // is 10.01 s. Without a rate the duration stays 0.
      uint64_t units = savid_mulsat(s->strh.length, s->strh.scale);
      s->duration = savid_sat64(savid_muldiv(units, kAviUnits, s->strh.rate));
      if (s->strh.scale != 0) {
        // Half the scale is added to round to the nearest whole rate: 30000/1001 gives 30, where
        // plain division would give 29.
        s->fps =
            static_cast<uint32_t>((uint64_t{s->strh.rate} + s->strh.scale / 2) / s->strh.scale);
      }
    }
    // The second clock takes the rates of the first, so it must follow the constructor; its times
    // start at 0.
    savid_frmtime_cpy_ctor(&s->clock2, &s->clock);
    set_ids(s);
  }
  return 0;
}

// Decides whether the idx1 offsets are file positions: the first entry
// indexes the first chunk of the media data.
void decide_absolute(savid *d, void *h) {
  int64_t first = 0;
  if (!avi_seek(&d->ops, h, d->first_start) ||
      savid_first_frame_fpos(&d->ops, h, d->movi.end, &first) != 0) {
    return;
  }
  uint8_t b[16];
  // Goes back to the 8 header bytes in front of the body, because the position may have been
  // assumed by header_parse and not seen in the walk.
  if (!avi_seek(&d->ops, h, d->idx1_pos - 8) || !avi_read(&d->ops, h, b, 8)) return;
  if (avi_le32(b) != AVI_FCC('i', 'd', 'x', '1') || avi_le32(b + 4) == 0) {
    // Something else stands there, so the index is dropped, and create then reports the seek
    // ability without it.
    d->idx1_pos = 0;
    d->idx1_size = d->idx1_count = 0;
    return;
  }
  if (d->idx1_count == 0 || !avi_read(&d->ops, h, b, 16)) return;
  // An entry holds its chunk offset at byte 8. If that equals the file position of the first
  // frame, the offsets count from the start of the file; otherwise the flag stays 0. A position of
  // 4 GiB or more cannot be held in the 32-bit field.
  d->absolute = avi_le32(b + 8) == first && first < (int64_t{1} << 32);
}

void fill_regions(savid *d, savid_info *info) {
  auto add = [info](int kind, int64_t off, int64_t size) {
    // Regions beyond the table's capacity are left out without an error, so the list can be
    // incomplete for files with many media lists.
    if (info->region_count >= SAVID_MAX_REGIONS) return;
    sfile_region &r = info->regions[info->region_count++];
    r.kind = kind;
    r.offset = off;
    r.size = size;
  };
  for (savid_movi_node *n = &d->movi; n != nullptr; n = n->next)
    add(0, n->start, n->end - n->start);
  if (d->idx1_pos != 0) add(2, d->idx1_pos, d->idx1_size);
  for (int i = 0; i < d->count; ++i) {
    if (d->streams[i]->indx_pos != 0) add(2, d->streams[i]->indx_pos, d->streams[i]->indx_size);
  }
}

int32_t sat32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

int32_t round8(int64_t v) {
  // Rounds up to a multiple of 8: 5098 becomes 5104. Values too close to INT32_MAX are capped
  // before the addition.
  return sat32(v > INT32_MAX - 7 ? INT32_MAX : (v + 7) / 8 * 8);
}

void fill_stream(savid *d, savids *s, savid_info *info) {
  const uint8_t *f = s->format;
  int fl = s->format_len;
  info->kind[s->number] = s->kind;
  info->codec[s->number] = s->strh.handler;
  if (s->kind == SAVID_KIND_AUDIO) {
    savid_info_aud &a = s->aud;
    a.stream = s->number;
    a.format_tag = s->strh.handler;
    if (f != nullptr) {
      // Each field is read only if the loaded format reaches its end, because chunk_load can
      // return fewer bytes than the chunk announces; missing fields become 0.
      a.channels = fl >= 4 ? static_cast<int32_t>(avi_le16(f + 2)) : 0;
      a.sample_rate = fl >= 8 ? sat32(avi_le32(f + 4)) : 0;
      a.byte_rate = fl >= 12 ? sat32(avi_le32(f + 8)) : 0;
      a.bits = fl >= 16 ? static_cast<int32_t>(avi_le16(f + 14)) : 0;
    }
    a.max_frame = round8(int64_t{s->strh.suggested} + 4096);
    a.media_type = scmn_fcc2mt_aud(a.format_tag);
    a.seek = info->seek;
    s->media_type = a.media_type;
  } else if (s->kind == SAVID_KIND_VIDEO) {
    savid_info_vid &v = s->vid;
    v.stream = s->number;
    v.codec = s->strh.handler;
    v.max_frame = round8(int64_t{s->strh.suggested} + 32768);
    v.frame_count = sat32(d->avih.total_frames);
    int32_t bw = fl >= 8 ? static_cast<int32_t>(avi_le32(f + 4)) : 0;
    int32_t bh = fl >= 12 ? static_cast<int32_t>(avi_le32(f + 8)) : 0;
    // The bitmap size is used when both sides are positive. A bitmap stored top-down has a
    // negative height and falls through to the frame rectangle of the stream header, and from
    // there to the main header.
    if (bw > 0 && bh > 0) {
      v.width = bw;
      v.height = bh;
    } else if (s->strh.right != 0 && s->strh.bottom != 0) {
      v.width = s->strh.right - s->strh.left;
      v.height = s->strh.bottom - s->strh.top;
    } else {
      v.width = sat32(d->avih.width);
      v.height = sat32(d->avih.height);
    }
    v.fps = sat32(s->fps);
    v.media_type = scmn_fcc2mt_vid(v.codec);
    v.seek = info->seek;
    s->media_type = v.media_type;
  } else {
    s->media_type = MT_VID_UNKNOWN;
  }
  // Raises the file's duration to that of its longest stream, so create must set the main header's
  // value first.
  if (s->duration > info->duration) info->duration = s->duration;
}

// One video stream beside audio only: the video's share of the media bytes.
void estimate_video_rate(savid *d) {
  savids *video = nullptr;
  for (int i = 0; i < d->count; ++i) {
    savids *s = d->streams[i];
    if (s->kind == SAVID_KIND_VIDEO) {
      // With a second video stream, or one of another kind, the remaining bytes could not be
      // assigned to one stream, so no estimate is made.
      if (video != nullptr) return;
      video = s;
    } else if (s->kind != SAVID_KIND_AUDIO) {
      return;
    }
  }
  if (video == nullptr || video->duration <= 0) return;
  int64_t total = 0, audio = 0;
  for (savid_movi_node *n = &d->movi; n != nullptr; n = n->next) total += n->end - n->start;
  for (int i = 0; i < d->count; ++i) {
    savids *s = d->streams[i];
    if (s->kind != SAVID_KIND_AUDIO || s->aud.byte_rate <= 0 || s->duration <= 0) continue;
    // Example: 11000000 media bytes over 100 s with audio at 16000 bytes/s leave 9400000, so the
    // video gets 94000 bytes/s. Chunk headers inside the lists count as video.
    audio += savid_sat64(savid_muldiv(static_cast<uint64_t>(s->aud.byte_rate),
                                      static_cast<uint64_t>(s->duration), kAviUnits));
  }
  if (total - audio <= 0) return;
  video->vid.byte_rate = sat32(savid_sat64(savid_muldiv(
      static_cast<uint64_t>(total - audio), kAviUnits, static_cast<uint64_t>(video->duration))));
}

void free_demuxer(savid *d) {
  for (int i = 0; i < d->count; ++i) {
    savids *s = d->streams[i];
    // Comes before the frees, while the stream's format and the demuxer still exist.
    savids_close(s);
    free(s->name);
    free(s->format);
    free(s);
  }
  for (savid_movi_node *n = d->movi.next; n != nullptr;) {
    savid_movi_node *next = n->next;
    free(n);
    n = next;
  }
  d->tag = 0;
  free(d);
}

savid *checked(savid *d) {
  return d != nullptr && d->tag == SAVID_TAG && d->self == d ? d : nullptr;
}

int create(savid *d, void *h, savid_info *info) {
  int rc = header_parse(d, h);
  if (rc != 0) return rc;
  if (d->count == 0 || d->first_start == 0) return SAVID_ERR_STREAM;
  // Needed just for the legacy index; with an index in every stream the meaning of its offsets
  // does not matter.
  if (d->mode == SAVID_MODE_IDX1 && d->idx1_pos != 0 && !d->all_indx) decide_absolute(d, h);
  uint32_t frames = d->avih.total_frames;
  for (int i = 0; i < d->count; ++i) {
    savids *s = d->streams[i];
    // The shortest nonzero video length limits the frame count. This precedes the duration and
    // fill_stream, which both use the reduced count.
    if (s->kind == SAVID_KIND_VIDEO && s->strh.length != 0 && s->strh.length < frames) {
      frames = s->strh.length;
    }
  }
  d->avih.total_frames = frames;
  *info = savid_info{};
  if (d->idx1_pos != 0) {
    // Must be set before fill_stream, which copies it into each audio and video record.
    info->seek = d->mode == SAVID_MODE_NOIDX ? 1 : 3;
  } else {
    info->seek = d->all_indx ? 3 : 1;
  }
  info->stream_count = d->count;
  info->video_count = d->video_count;
  info->audio_count = d->audio_count;
  // Frames times microseconds times 10 gives 100 ns units: 300 frames of 33367 make 100101000.
  info->duration =
      savid_sat64(savid_mulsat(savid_mulsat(d->avih.total_frames, d->avih.us_per_frame), 10));
  fill_regions(d, info);
  for (int i = 0; i < d->count; ++i) fill_stream(d, d->streams[i], info);
  estimate_video_rate(d);
  d->info = *info;
  return 0;
}
}  // namespace

// Tests that n bytes lie ahead by reading the last one, then returns to the old position. For n =
// 100 at position 1000 it reads byte 1099. A count of 0 or less passes, and failing to restore the
// position counts as failure.
int savi_check_file_read(const mfal_ops *ops, void *h, int64_t n) {
  int64_t at = 0;
  if (n <= 0) return 0;
  if (!avi_tell(ops, h, &at)) return -1;
  uint8_t b;
  bool ok = avi_seek(ops, h, at + n - 1) && ops->read(h, &b, 1) == 1;
  if (!avi_seek(ops, h, at)) return -1;
  return ok ? 0 : -1;
}

int savid_copy_format(const savids *s, void *buf, int *len) {
  *len = 0;
  // The fixed part is 18 bytes for audio and 40 for video; what follows is the codec's own data.
  // An audio format of 30 bytes yields 12. No extra data is a success with length 0, and a null
  // buf asks for the length alone.
  int fixed = s->kind == SAVID_KIND_AUDIO ? 18 : s->kind == SAVID_KIND_VIDEO ? 40 : -1;
  if (fixed < 0 || s->format == nullptr || s->format_len <= fixed) return 0;
  *len = s->format_len - fixed;
  if (buf != nullptr) memcpy(buf, s->format + fixed, static_cast<size_t>(*len));
  return 0;
}

extern "C" {

savid *savid_create(const mfal_ops *ops, const int *mode, savid_info *info, int *err) {
  int e = 0;
  savid *d = nullptr;
  savid_info local{};
  if (info == nullptr) info = &local;
  void *h = ops != nullptr ? ops->open(ops, 0) : nullptr;
  if (h == nullptr) {
    e = SAVID_ERR_IO;
  } else if ((d = static_cast<savid *>(calloc(1, sizeof(savid)))) == nullptr) {
    e = SAVID_ERR_MEMORY;
  } else {
    d->tag = SAVID_TAG;
    d->self = d;
    d->ops = *ops;
    d->mode = mode != nullptr ? *mode : SAVID_MODE_IDX1;
    // An unknown mode falls back to the legacy index instead of failing.
    if (d->mode < SAVID_MODE_IDX1 || d->mode > SAVID_MODE_SEEKONLY) d->mode = SAVID_MODE_IDX1;
    e = create(d, h, info);
    if (e != 0) {
      free_demuxer(d);
      d = nullptr;
    }
  }
  // The handle serves the set-up alone and is closed on success too; the demuxer keeps a copy of
  // the operations.
  if (h != nullptr) ops->close(h);
  if (err != nullptr) *err = e;
  return d;
}

void savid_delete(savid *d) {
  if (checked(d) == nullptr) return;
  free_demuxer(d);
}

int savid_get_info(savid *d, savid_info *out) {
  if (checked(d) == nullptr) return SAVID_ERR_HANDLE;
  for (int i = 0; i < d->count; ++i) {
    savids *s = d->streams[i];
    int64_t t = 0;
    // The index of an open stream can know a longer duration than the headers. The larger value is
    // stored, so later calls report it even after that stream is closed.
    if (s->open && s->ix.ops != nullptr && s->ix.ops->duration != nullptr &&
        s->ix.ops->duration(&s->ix, s, &t) == 0 && t > d->info.duration) {
      d->info.duration = t;
    }
  }
  if (out != nullptr) *out = d->info;
  return 0;
}

// The index counts all streams, not just video ones, and a stream of another kind gives the same
// error as a bad handle.
int savid_get_info_vid(savid *d, int i, savid_info_vid *out) {
  if (checked(d) == nullptr || out == nullptr || i < 0 || i >= d->count ||
      d->streams[i]->kind != SAVID_KIND_VIDEO) {
    return SAVID_ERR_HANDLE;
  }
  *out = d->streams[i]->vid;
  return 0;
}

int savid_get_info_aud(savid *d, int i, savid_info_aud *out) {
  if (checked(d) == nullptr || out == nullptr || i < 0 || i >= d->count ||
      d->streams[i]->kind != SAVID_KIND_AUDIO) {
    return SAVID_ERR_HANDLE;
  }
  *out = d->streams[i]->aud;
  return 0;
}

int savid_get_format(savid *d, int i, void *buf, int *len) {
  if (checked(d) == nullptr || i < 0 || i >= d->count || len == nullptr) return SAVID_ERR_HANDLE;
  return savid_copy_format(d->streams[i], buf, len);
}

// Gives the first match when a value occurs twice, and -1 for an empty array.
int savid_array_find(int32_t key, const int32_t *values, int count) {
  for (int i = 0; i < count; ++i) {
    if (values[i] == key) return i;
  }
  return -1;
}
}
