// Private state of the AVI reader: the demuxer, its stream objects, the frame
// clocks, the index strategies and their key-frame tables and record reader.
#ifndef SREADERS_AVI_INTERNAL_H
#define SREADERS_AVI_INTERNAL_H

#include <stdint.h>

#include "sreaders/mblk.h"
#include "sreaders/savid.h"

#define AVI_FCC(a, b, c, d)                                 \
  (static_cast<uint32_t>(static_cast<uint8_t>(a)) |         \
   (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |  \
   (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | \
   (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24))

constexpr int64_t kAviUnits = 10000000;  // media time units per second
constexpr int kAviHeadLen = 56;          // "avih" and "strh" bodies

struct savid_chunk_hdr {
  uint32_t id;
  uint32_t size;
};

struct savid_movi_node {
  int64_t start;  // right behind the "movi" list type
  int64_t end;
  savid_movi_node *next;
};

struct savid_frmtime {
  int64_t byte_rate;  // 0 for a frame-based stream
  float dur;          // frame duration in media time units
  int32_t frame_based;
  int64_t cur;
  int64_t next;
};
static_assert(sizeof(savid_frmtime) == 32, "the frame clock dumps as 32 bytes");

struct savid_avih {
  uint32_t us_per_frame, max_bytes_per_sec, padding, flags, total_frames, initial_frames, streams,
      suggested, width, height, reserved[4];
};

struct savid_strh {
  uint32_t type, handler, flags;
  uint16_t priority, language;
  uint32_t initial_frames, scale, rate, start, length, suggested, quality, sample_size;
  int16_t left, top, right, bottom;
};

// Memory read buffer of the record reader.
struct savid_rdbuf {
  uint8_t *base;
  uint8_t *cur;
  uint8_t *end;
  int32_t cap;
};

// Fixed-size records of a file region, loaded in batches of at most 32 KiB.
struct savid_rd {
  const mfal_ops *ops;
  int64_t start;
  uint32_t batch_bytes;
  uint32_t per_batch;
  uint32_t left;  // records left in the buffer
  uint32_t rec_size;
  int64_t count;
  savid_rdbuf buf;
  int64_t next;   // index of the next record to hand out
  int64_t first;  // index of the buffer's first record, -1 when none is loaded
};

// Key-frame table: the element list with a block index rebuilt on demand and
// the element added last.
struct savid_mblk {
  mblk list;
  int32_t index_cap;  // bytes of the block index
  int32_t indexed;    // blocks the index covers
  void *last;
};

// Key-frame elements: idx1 table, and the scanning strategies' table.
struct savid_kf16 {
  int64_t time;
  uint32_t entry;
  uint32_t pad;
};
struct savid_kf24 {
  int64_t time;
  int64_t pos;
  uint32_t counter;
  uint32_t pad;
};

enum { SAVID_IX_IDX1 = 0, SAVID_IX_ODML = 1, SAVID_IX_NOIDX = 2, SAVID_IX_SEEKONLY = 3 };

struct savids;
struct savid_indx_base;

struct savid_indx_ops {
  int (*attach)(savid_indx_base *b, savids *s);
  int (*seek_time)(savid_indx_base *b, savids *s, int64_t target, int64_t *reached);
  int (*next)(savid_indx_base *b, savids *s, savid_chunk_hdr *out);
  int (*duration)(savid_indx_base *b, savids *s, int64_t *out);
  void (*dtor)(savid_indx_base *b, savids *s);
  int (*dump)(savid_indx_base *b, uint8_t *buf, int *len, int room);
  int (*seek_next)(savid_indx_base *b, savids *s, int64_t target, int64_t *reached);
  int (*seek_prev)(savid_indx_base *b, savids *s, int64_t target, int64_t *reached);
};

struct savid_indx_base {
  void *priv;
  savid_movi_node *node;  // list node of the current position
  void *ih;               // index handle (idx1, OpenDML)
  int64_t first_start;
  int64_t last_end;
  uint32_t max_chunk;
  uint32_t total_frames;
  int64_t cached_duration;
  int64_t stream_duration;
  int32_t kind;
  int64_t scan_limit;  // 0: none
  int64_t end_time;
  uint32_t end_counter;
  const savid_indx_ops *ops;
};

struct savid;

struct savids {
  uint32_t tag;
  savids *self;
  int32_t open;
  savid *owner;
  savid_frmtime clock;
  savid_strh strh;
  uint8_t *name;
  int32_t name_len;
  int64_t indx_pos;
  uint32_t indx_size;
  uint8_t *format;
  int32_t format_len;
  int32_t number;       // among the kept streams
  int32_t file_number;  // among all stream headers
  int32_t kind;
  savid_indx_base ix;
  uint32_t ids[4];
  int32_t id_count;
  void *h;
  const mfal_ops *ops;
  savid_info_vid vid;
  savid_info_aud aud;
  int64_t duration;
  uint32_t fps;
  savid_frmtime clock2;  // the clock as set up at create
  savid_chunk_hdr chunk;
  int32_t fetch;  // fetch the next chunk before reading
  int32_t media_type;
};

struct savid {
  uint32_t tag;
  savid *self;
  savid_info info;
  savid_avih avih;
  mfal_ops ops;
  savids *streams[SAVID_MAX_STREAMS];
  int32_t count;
  int32_t video_count;
  int32_t audio_count;
  int32_t reserved;
  int32_t headers_seen;
  int64_t idx1_pos;
  uint32_t idx1_size;
  uint32_t idx1_count;
  int32_t all_indx;
  savid_movi_node movi;
  savid_movi_node *movi_tail;
  int32_t movi_count;
  int64_t first_start;
  int64_t last_end;
  int64_t file_size;
  int64_t strl_end;
  int32_t absolute;
  int32_t zero_ids;
  int32_t mode;
  int32_t idx1_seen;
  int32_t avih_seen;
  int32_t avih_twice;
};

// Bounded little-endian loads.
inline uint32_t avi_le16(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}
inline uint32_t avi_le32(const uint8_t *p) {
  return avi_le16(p) | avi_le16(p + 2) << 16;
}
inline uint64_t avi_le64(const uint8_t *p) {
  return static_cast<uint64_t>(avi_le32(p)) | static_cast<uint64_t>(avi_le32(p + 4)) << 32;
}
inline void avi_put32(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
inline void avi_put64(uint8_t *p, uint64_t v) {
  avi_put32(p, static_cast<uint32_t>(v));
  avi_put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// a * b / c in unsigned 64 bits, saturating; 0 for c of 0.
uint64_t savid_muldiv(uint64_t a, uint64_t b, uint64_t c);
int64_t savid_sat64(uint64_t v);
uint64_t savid_mulsat(uint64_t a, uint64_t b);

// I/O on a handle: whole reads only.
bool avi_read(const mfal_ops *ops, void *h, void *buf, int n);
bool avi_seek(const mfal_ops *ops, void *h, int64_t pos);
bool avi_tell(const mfal_ops *ops, void *h, int64_t *pos);
bool avi_skip(const mfal_ops *ops, void *h, int64_t n);

// Frame clock.
int savid_frmtime_ctor(savid_frmtime *c, const savids *s, const savid_avih *avih);
void savid_frmtime_cpy_ctor(savid_frmtime *dst, const savid_frmtime *src);
void savid_frmtime_set(savid_frmtime *c, const int64_t *t);
void savid_frmtime_upd(savid_frmtime *c, int64_t frames, int64_t bytes, int64_t *t_start,
                       int64_t *t_end);
int64_t savid_frmtime_to_frm(const savid_frmtime *c, int64_t t);
int64_t savid_frmtime_to_time(const savid_frmtime *c, int64_t n);

// Chunk identifiers.
int savid_fcc_belongs_to_strm(uint32_t id, const uint32_t *ids, int count);
int savi_is_known_fourcc(uint32_t id);
int savid_first_frame_fpos(const mfal_ops *ops, void *h, int64_t limit, int64_t *pos);
savid_movi_node *savid_find_movi(const int64_t *pos, savid_movi_node *list);
int savi_check_file_read(const mfal_ops *ops, void *h, int64_t n);
int savid_copy_format(const savids *s, void *buf, int *len);

// Record reader and its buffer.
int savid_rdbuf_init(savid_rdbuf *b, int size, const mfal_ops *ops, void *h);
int savid_rdbuf_read(savid_rdbuf *b, void *out, int n);
int savid_rdbuf_meminit(savid_rdbuf *b, const void *data, int n);
int savid_rdbuf_eob(const savid_rdbuf *b);
void savid_rdbuf_deinit(savid_rdbuf *b);
int savid_rd_init(savid_rd *rd, const mfal_ops *ops, int rec_size, const int64_t *start,
                  int64_t count);
int savid_rd_seek(savid_rd *rd, int64_t index);
int savid_rd_read(savid_rd *rd, void *h, void *out);
void savid_rd_deinit(savid_rd *rd);

// Key-frame table.
int savid_mblk_ctor(savid_mblk *l, int elem_size);
void savid_mblk_dtor(savid_mblk *l);
int savid_mblk_elem_add(savid_mblk *l, const void *elem);
int savid_mblk_update(savid_mblk *l);
// The floor element of a time (null before the first or without elements).
void *savid_mblk_floor(savid_mblk *l, int64_t t);
int64_t savid_mblk_last_time(const savid_mblk *l);
int savid_mblk_dump(const savid_mblk *l, uint8_t *buf, int *len, int room);

// What the scanning strategies share: the key-frame table (24-byte
// elements), the chunks passed, and a clock that follows the chunks found.
struct savid_scan {
  savid_mblk table;
  uint32_t counter;
  int32_t kind;
  savid_frmtime clock;
  int32_t media_type;
};

// A legacy index as the strategies walk it: entries read through a record
// reader on a handle, offsets absolute or relative to the first list.
struct savid_idx_view {
  savid_rd *rd;
  void *h;
  int64_t count;
  int32_t absolute;
  int64_t first_start;
};
struct savid_idx1_entry {
  uint32_t id;
  uint32_t flags;
  uint32_t offset;
  uint32_t size;
};
constexpr uint32_t kAviKeyFlag = 0x10;
bool savid_idx_entry(const savid_idx_view *v, int64_t j, savid_idx1_entry *e);
int64_t savid_idx_hdr_pos(const savid_idx_view *v, uint32_t offset);
// The key-frame walk of modes 1 (dir +1) and 2 (dir -1) from entry `from`:
// 0 with the accepted entry, its start time and the stream handle at its
// header; -1 with the stream handle where it was.
int savid_idx_walk(savids *s, const savid_idx_view *v, int64_t from, int dir, int64_t target,
                   int64_t *entry, int64_t *time);
// Adds the key frames of legacy index entries [from, ...) while the scan
// clock's next time is before the target. Returns the entry reached; *end
// when the index ended (or a read failed), with *last_hdr the header
// position of the last entry read. Elements: 16 bytes {time, entry} when
// wide is 0, else 24 bytes {time, header, entry}.
int64_t savid_idx_parse(savid_indx_base *b, savids *s, const savid_idx_view *v, int64_t from,
                        savid_frmtime *clock, savid_mblk *table, int wide, int64_t target,
                        bool *end, int64_t *last_hdr);

// Strategies.
int savid_indx_base_ctor(savid_indx_base *b, const mfal_ops *ops, int open_handle, int priv_size,
                         const savid *d);
void savid_indx_base_dtor(savid_indx_base *b, const mfal_ops *ops);
int savid_idx1_ctor(savid_indx_base *b, savids *s);
int savid_idx1seekonly_ctor(savid_indx_base *b, savids *s);
int savid_noidx_ctor(savid_indx_base *b, savids *s, savid_movi_node *list);
int savid_odml_ctor(savid_indx_base *b, savids *s);
// The linear scan of the media data from the stream handle's position: at
// most max_chunks chunks a call (0: no limit), a resynchronisation of at most
// resync_max bytes (0: no limit); key frames go into st's table when record
// is set. The scan limit ends it at (inclusive) or beyond the position.
int savid_scan_next(savid_indx_base *b, savids *s, savid_scan *st, savid_chunk_hdr *out,
                    int max_chunks, int64_t resync_max, int record, int inclusive);
// The no-index next; also the fallback of the idx1 and OpenDML strategies
// (without a scan state of their own: nothing is recorded).
int savid_noidx_next_frame(savid_indx_base *b, savids *s, savid_chunk_hdr *out);
// Key-frame test of a chunk at the stream handle (body start), which it
// leaves there.
bool savid_scan_is_key(savids *s, savid_scan *st, uint32_t size);
// The chunk at a header position has this identifier and size.
bool savid_chunk_matches(savids *s, int64_t pos, uint32_t id, uint32_t size);

#endif
