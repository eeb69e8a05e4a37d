// Matroska track streams: open and close, the Cluster cursor with its
// SimpleBlock and BlockGroup walk, lacing headers, the two frame clocks, the
// AVC length-prefix rewrite and frame reads.
#include <string.h>

#include "mkv_walk.h"
#include "sthmb/sthmb_reader.h"
#include "sthmb/sthmb_tag.h"

namespace {
// Stream slots sit inside the reader object, so the tag only shows that the pointer names a slot.
// Whether the slot is in use is a separate test on `open`, which the entry points below make next.
bool slot_ok(const smkvds *s) {
  return sthmb_tag_ok_at(s, offsetof(smkvds, tag), SMKVDS_TAG);
}

bool is_avc(const smkvds *s) {
  return smkvd_codec_is(s->track->codec_id, "V_MPEG4/ISO/AVC");
}

// The block of the cursor's Cluster that follows, with its track number and
// relative time. 0 found, 1 none (the next Cluster is wanted), -1 end.
int next_block(smkvds *s, uint64_t *data, uint64_t *size, uint64_t *number, int16_t *rel,
               uint64_t *head) {
  smkvd_cluster &c = s->cursor;
  // The cursor is spent once next_block leaves the Cluster's data range. parse_cluster puts it at
  // the end for a Cluster without blocks, so such a Cluster gives 1 here without a read.
  if (c.next_block < c.data || c.next_block >= mkv_add(c.data, c.size)) return 1;
  // A failed parse counts as the end of this Cluster, not of the stream: locate then tries the
  // Cluster that follows.
  if (parse_cluster_blockgroup(&s->io, data, size, &c) != 0) return 1;
  wio_seek(&s->io, *data);
  int used;
  uint8_t t[2];
  // A block opens with its track number in variable-length form, then a signed big-endian 16-bit
  // time: bytes FF FE mean -2. With a one-byte number *head becomes 3, and the io is left on the
  // flags byte, which locate reads next.
  if (mkv_read_num(&s->io, 4, number, &used) != 0 || wio_read(&s->io, t, 2) != 0) return -1;
  *rel = static_cast<int16_t>(static_cast<uint16_t>((t[0] << 8) | t[1]));
  *head = static_cast<uint64_t>(used) + 2;
  return 0;
}

// Moves the cursor to the Cluster after the current one: 0, or 1 at the end.
int next_cluster(smkvds *s) {
  smkvd_cluster &c = s->cursor;
  uint64_t at = mkv_add(c.data, c.size);
  wio_seek(&s->io, at);
  uint32_t id;
  uint64_t size;
  // The next Cluster must start exactly where this one ends. Another element there, or an
  // unreadable header, ends the stream.
  if (mkv_read_header(&s->io, true, &id, &size) != 0 || id != kIdCluster) return 1;
  c.pos = at;
  // Reading the header has left the io on the first data byte, so the position has to be taken
  // before parse_cluster moves it.
  c.data = s->io.pos;
  c.size = static_cast<uint32_t>(size);
  return parse_cluster(&s->io, &c) == 0 ? 0 : 1;
}

// (Cluster Timecode + relative time) x TimecodeScale / 100, kept within 64
// bits for Timecodes no real file holds.
int64_t block_time(const smkvds *s, int16_t rel) {
  uint64_t tc = s->cursor.timecode;
  // Capping at half the range leaves room for the relative time to be added without overflow.
  int64_t ticks =
      tc > static_cast<uint64_t>(INT64_MAX / 2) ? INT64_MAX / 2 : static_cast<int64_t>(tc);
  ticks += rel;
  int64_t scale = s->scale100;
  // The limits are divided rather than the product tested, since the product could already have
  // overflowed. With scale100 at 10000, Timecode 1000 and relative time 40 give 1040 x 10000 =
  // 10400000.
  if (scale != 0 && (ticks > INT64_MAX / scale || ticks < INT64_MIN / scale)) {
    return ticks < 0 ? INT64_MIN / 2 : INT64_MAX / 2;
  }
  return ticks * scale;
}

// The sign of b is tested first, so the bound subtracted from the limit cannot overflow itself.
int64_t sat_add(int64_t a, int64_t b) {
  if (b > 0 && a > INT64_MAX - b) return INT64_MAX;
  if (b < 0 && a < INT64_MIN - b) return INT64_MIN;
  return a + b;
}

// Locates the track's next frame and its times. 0 with *at and *n the
// frame's bytes, 1 end of stream, -1 read error.
int locate(smkvds *s, uint64_t *at, uint64_t *n) {
  uint64_t data, size, number, head;
  int16_t rel;
  // Each turn takes one block. Blocks of other tracks are passed over, a spent Cluster leads to
  // the next one, and a block header that cannot be read is reported as end of stream.
  for (;;) {
    int rc = next_block(s, &data, &size, &number, &rel, &head);
    if (rc < 0) return 1;
    if (rc == 1) {
      if (next_cluster(s) != 0) return 1;
      continue;
    }
    // While skip is set, blocks are dropped until one starts exactly at base_time. The test comes
    // before the track number is compared, so a block of another track can clear it too, and a
    // matching block of this track is itself returned.
    if (s->skip && block_time(s, rel) == s->base_time) s->skip = 0;
    if (number == s->track->number && !s->skip) break;
  }
  int64_t start;
  // Under this rule block times are ignored and starts are counted out: with base_time 0 and
  // frame_duration 400000, the frame at counter 2 starts at 800000. The counter stops at INT32_MAX
  // instead of wrapping.
  if (s->rule == kRuleDefaultDuration) {
    // Frame durations are below 2^32 / 100 and the counter below 2^31.
    start = sat_add(s->base_time, int64_t{s->counter} * s->frame_duration);
    if (s->counter < INT32_MAX) ++s->counter;
  } else {
    start = block_time(s, rel);
  }
  // An unknown duration (0) is learned from the distance between two starts. A prev_start of 0
  // reads as none, so starts 0, 400000, 800000 give 400000 only at the third frame; until then a
  // frame's end equals its start. INT64_MIN is handled apart because it cannot be negated.
  if (s->frame_duration == 0 && s->prev_start != 0) {
    s->frame_duration = sat_add(start, s->prev_start == INT64_MIN ? INT64_MAX : -s->prev_start);
  }
  s->prev_start = start;
  s->cur_start = start;
  s->cur_end = sat_add(start, s->frame_duration);
  uint8_t flags;
  if (head >= size || wio_byte(&s->io, &flags) != 0) return -1;
  ++head;
  int lace = smkvd_skip_lacing(&s->io, flags, size - head);
  if (lace < 0) return -1;  // the block is dropped: its cursor has moved on
  // Only the lacing header is passed over, so a laced block comes out as one piece with all its
  // frames. For size 1000, head 4 and a lacing header of 3 bytes, the result is 993 bytes from
  // data + 7.
  head += static_cast<uint64_t>(lace);
  *at = data + head;
  *n = size - head;
  return 0;
}

// Turns 4-byte NAL lengths into start codes, up to the first that runs past.
void avc_to_annexb(uint8_t *p, uint64_t n) {
  uint64_t i = 0;
  while (n - i >= 4) {
    uint64_t len =
        (uint64_t{p[i]} << 24) | (uint64_t{p[i + 1]} << 16) | (uint64_t{p[i + 2]} << 8) | p[i + 3];
    p[i] = p[i + 1] = p[i + 2] = 0;
    p[i + 3] = 1;
    // Past this test i + 4 + len is at most n, which keeps the unsigned n - i from wrapping in the
    // loop condition.
    if (len > n - i - 4) return;
    i += 4 + len;
  }
}

// The times are stored as a pair or not at all; one null pointer drops both.
void put_times(const smkvds *s, int64_t *t_start, int64_t *t_end) {
  if (t_start != nullptr && t_end != nullptr) {
    *t_start = s->cur_start;
    *t_end = s->cur_end;
  }
}
}  // namespace

// Returns the length of the lacing header, 0 without lacing, and leaves the io on the first frame
// byte. The count byte holds the number of frames less one, which is also how many sizes are
// stored, as the last frame's size is implied. Fixed-size lacing (4) stores none, so its header is
// the count byte alone.
int smkvd_skip_lacing(win_io *io, uint8_t flags, uint64_t room) {
  int lacing = flags & 0x06;
  if (lacing == 0) return 0;
  uint8_t count;
  if (room < 1 || wio_byte(io, &count) != 0) return -1;
  uint64_t used = 1;
  for (int k = 0; k < count && lacing != 4; ++k) {
    if (lacing == 2) {  // Xiph: runs of bytes, 255 goes on
      uint8_t b;
      // A size of 600 is stored as 255, 255, 90: three bytes, the first below 255 ending the run.
      // Only the bytes used matter here, not the sum.
      do {
        if (used >= room || wio_byte(io, &b) != 0) return -1;
        ++used;
      } while (b == 255);
    } else {  // EBML-coded sizes
      uint64_t v;
      int bytes;
      if (mkv_read_num(io, 4, &v, &bytes) != 0) return -1;
      used += static_cast<uint64_t>(bytes);
      if (used > room) return -1;
    }
  }
  return used > room ? -1 : static_cast<int>(used);
}

// Reads the Cluster's leading fields and stops at its first block, so the cost does not grow with
// the Cluster. The walk's results 0 and 1 are both success.
int parse_cluster(win_io *io, smkvd_cluster *c) {
  bool found = false;
  int rc =
      mkv_walk(io, c->data, c->size, true, [&](uint32_t id, uint64_t at, uint64_t, uint64_t sz) {
        switch (id) {
          case kIdTimecode:
            return mkv_read_uint(io, sz, &c->timecode);
          case kIdPosition:
            return mkv_read_uint(io, sz, &c->position);
          case kIdPrevSize:
            return mkv_read_uint(io, sz, &c->prev_size);
          case kIdBlockGroup:
          case kIdSimpleBlock:
            // The element's own position is kept, not its data, because parse_cluster_blockgroup
            // reads the header again from there.
            c->next_block = at;
            (id == kIdBlockGroup ? c->group_size : c->simple_size) = static_cast<uint32_t>(sz);
            found = true;
            return 1;
          default:
            return 0;
        }
      });
  if (rc < 0) return -1;
  // A Cluster without blocks leaves nothing to read in it.
  if (!found) c->next_block = mkv_add(c->data, c->size);
  return 0;
}

int parse_cluster_blockgroup(win_io *io, uint64_t *block, uint64_t *size, smkvd_cluster *c) {
  uint64_t end = mkv_add(c->data, c->size);
  while (c->next_block < end) {
    wio_seek(io, c->next_block);
    uint32_t id;
    uint64_t sz;
    if (mkv_read_header(io, true, &id, &sz) != 0) return -1;
    uint64_t data = io->pos;
    if (id == kIdSimpleBlock) {
      c->simple_size = static_cast<uint32_t>(sz);
      // The cursor moves on before the caller touches the block, so a block that fails later is
      // not met again.
      c->next_block = mkv_add(data, sz);
      *block = data;
      *size = sz;
      return 0;
    }
    // Another kind of element among the blocks stops the walk, and next_block takes that as the
    // end of the Cluster.
    if (id != kIdBlockGroup) return -1;
    c->group_size = static_cast<uint32_t>(sz);
    c->next_block = mkv_add(data, sz);
    bool found = false;
    // A group is searched for its Block child only. One that has none is passed over and the outer
    // loop goes on to the next element.
    int rc = mkv_walk(io, data, sz, true, [&](uint32_t cid, uint64_t, uint64_t at, uint64_t csz) {
      if (cid != kIdBlock) return 0;
      *block = at;
      *size = csz;
      found = true;
      return 1;
    });
    if (rc < 0) return -1;
    if (found) return 0;
  }
  return -1;
}

extern "C" {

smkvds *smkvds_open(smkvd *d, int i, int *err) {
  // A bad reader or index returns nullptr without touching *err; the later failures all set it.
  if (!sthmb_tag_ok(d, SMKVD_TAG) || i < 0 || i >= d->track_count) return nullptr;
  smkvds *s = &d->slots[i];
  int code = 0;
  void *h = nullptr;
  // There is one slot per track, so a second open fails until smkvds_close. h is still null on
  // this path, so the cleanup below leaves the running stream's handle alone.
  if (s->open) {
    code = SMKVD_ERR_OPEN;
  } else if ((h = d->ops.open(&d->ops, SREADER_STREAM_MODE)) == nullptr) {
    code = SMKVD_ERR_OPEN;
  } else if (!d->cluster_known && !d->cues_present) {
    code = SMKVD_ERR_UNSUPPORTED;
  } else {
    wio_init(&s->io, &d->ops, h);
    // Each stream has its own handle and its own copy of the first Cluster's cursor, so reading
    // one track does not move another.
    s->cursor = d->first;
    if (parse_cluster(&s->io, &s->cursor) != 0) code = SMKVD_ERR_HEADER;
  }
  if (code != 0) {
    if (h != nullptr) d->ops.close(h);
    if (err != nullptr) *err = code;
    return nullptr;
  }
  s->ops = &d->ops;
  s->h = h;
  s->pending = 0;
  s->cur_start = s->cur_end = 0;
  s->open = 1;
  s->index = i;
  s->self = s;
  if (err != nullptr) *err = 0;
  return s;
}

// The slot belongs to the reader, so nothing is freed, only the handle is closed. A second close
// finds `open` at 0 and does nothing.
void smkvds_close(smkvds *s) {
  if (!slot_ok(s) || !s->open) return;
  if (s->h != nullptr) s->ops->close(s->h);
  s->h = nullptr;
  s->open = 0;
}

// Frames can be read in two steps: a call with a null buf reports size and times and parks the
// frame, and the next call with a buffer reads it. Repeating the null call reports the same frame,
// since locate, which moves the cursor and the counter, is not run again.
int smkvds_get_frm(smkvds *s, void *buf, int bufsize, int *size, int64_t *t_start, int64_t *t_end) {
  if (!slot_ok(s)) return SMKVD_ERR_HANDLE;
  if (!s->open) return SMKVD_ERR_NOTOPEN;
  if (size == nullptr) return SMKVD_ERR_HANDLE;
  *size = 0;
  uint64_t at, n;
  bool was_pending = s->pending != 0;
  if (was_pending) {
    at = s->pending_pos;
    n = static_cast<uint64_t>(s->pending);
    *size = s->pending;
    put_times(s, t_start, t_end);
    if (buf == nullptr) return 0;
    // Cleared before the size test, so a buffer that is too small uses the frame up and the next
    // call goes on to the following one. A negative bufsize counts as 0, as the cast to unsigned
    // would make it huge.
    s->pending = 0;
    if (n > static_cast<uint64_t>(bufsize < 0 ? 0 : bufsize)) return SMKVD_ERR_MEMORY;
  } else {
    int rc = locate(s, &at, &n);
    if (rc != 0) return rc;
    put_times(s, t_start, t_end);
    if (n > INT32_MAX) return SMKVD_ERR_READ;
    *size = static_cast<int>(n);
    if (buf == nullptr) {
      // An empty frame cannot be parked, because pending == 0 means that nothing is waiting; it is
      // used up by this call.
      if (n == 0) return 0;
      s->pending = static_cast<int32_t>(n);
      s->pending_pos = at;
      return 0;
    }
    if (n > static_cast<uint64_t>(bufsize < 0 ? 0 : bufsize)) return SMKVD_ERR_MEMORY;
  }
  wio_seek(&s->io, at);
  if (wio_read(&s->io, buf, n) != 0) {
    return was_pending && !is_avc(s) ? SMKVD_ERR_SHORT : SMKVD_ERR_READ;
  }
  if (is_avc(s)) avc_to_annexb(static_cast<uint8_t *>(buf), n);
  return 0;
}

int smkvds_get_format(smkvds *s, void *buf, int *len) {
  if (!slot_ok(s)) return SMKVD_ERR_HANDLE;
  if (!s->open) return SMKVD_ERR_NOTOPEN;
  return smkvd_get_format(s->owner, s->index, buf, len);
}

int smkvds_get_info_vid(smkvds *s, smkvd_info_vid *out) {
  if (!slot_ok(s)) return SMKVD_ERR_HANDLE;
  if (!s->open) return SMKVD_ERR_NOTOPEN;
  return smkvd_get_info_vid(s->owner, s->index, out);
}

int smkvds_get_info_aud(smkvds *s, smkvd_info_aud *out) {
  if (!slot_ok(s)) return SMKVD_ERR_HANDLE;
  if (!s->open) return SMKVD_ERR_NOTOPEN;
  return smkvd_get_info_aud(s->owner, s->index, out);
}

// Subtitle info has no success result: an open stream reports unsupported, a closed one not open.
int smkvds_get_info_sub(smkvds *s) {
  if (!slot_ok(s)) return SMKVD_ERR_HANDLE;
  return s->open ? SMKVD_ERR_UNSUPPORTED : SMKVD_ERR_NOTOPEN;
}
}
