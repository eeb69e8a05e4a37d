// FLV script data: the onMetaData ECMA array of the first tag read into
// sflvd_metadata through the key table, every other AMF0 value parsed and
// passed over.
#include <math.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "flv_internal.h"

namespace {
// Objects and arrays nest at most this deep; a deeper value ends the parse
// (each level costs only a few bytes, so a body could otherwise nest
// millions of levels).
constexpr int kMaxDepth = 32;
constexpr int kMaxName = 32;
// Offset 0 is a real field, so "no field" needs a value of its own.
constexpr size_t kNoField = static_cast<size_t>(-1);

struct amf_prop {
  size_t field;  // offset in sflvd_metadata, or kNoField
  int size;      // value bytes of the raw-bytes reader
};

// Each nesting level works on a copy: changes to md and depth end with the level, while rb is
// shared and keeps advancing.
struct amf_ctx {
  sflvd_rdbuf *rb;
  sflvd_metadata *md;  // null: parse and discard
  int depth;
};

// A reader consumes one value and returns 0; another result ends the list that holds the value.
typedef int (*amf_reader)(amf_ctx *c, const amf_prop *p);

int raw_bytes(amf_ctx *c, const amf_prop *p);
int number(amf_ctx *c, const amf_prop *p);
int object(amf_ctx *c, const amf_prop *p);
int number_array(amf_ctx *c, const amf_prop *p);
int string(amf_ctx *c, const amf_prop *p);
int ecma_array(amf_ctx *c, const amf_prop *p);
int strict_array(amf_ctx *c, const amf_prop *p);

// The row's reader alone decides how many bytes a known name's value takes.
struct key_row {
  uint8_t type;  // declared AMF0 type, not compared with the marker
  const char *name;
  size_t field;
  int size;  // -1: variable
  amf_reader read;
};

#define MD(f) offsetof(sflvd_metadata, f)
// The keyframes row uses the object reader, and its offset only shows that a field exists. Members
// inside, such as filepositions and times, are looked up here again and stored through their own
// offsets.
const key_row kKeys[23] = {
    {1, "hasKeyframes", MD(has_keyframes), 1, raw_bytes},
    {1, "hasVideo", MD(has_video), 1, raw_bytes},
    {1, "hasMetadata", MD(has_metadata), 1, raw_bytes},
    {1, "hasCuePoints", MD(has_cue_points), 1, raw_bytes},
    {1, "canSeekToEnd", MD(can_seek_to_end), 1, raw_bytes},
    {0, "duration", MD(duration), 8, number},
    {0, "lasttimestamp", MD(last_timestamp), 8, number},
    {0, "lastkeyframetimestamp", MD(last_keyframe_timestamp), 8, number},
    {0, "filesize", MD(file_size), 8, number},
    {0, "datasize", MD(data_size), 8, number},
    {0, "videocodecid", MD(video_codec_id), 8, number},
    {0, "width", MD(width), 8, number},
    {0, "height", MD(height), 8, number},
    {0, "framerate", MD(frame_rate), 8, number},
    {0, "videodatarate", MD(video_data_rate), 8, number},
    {0, "videosize", MD(video_size), 8, number},
    {0, "audiocodecid", MD(audio_codec_id), 8, number},
    {0, "audiosize", MD(audio_size), 8, number},
    {0, "audiodatarate", MD(audio_data_rate), 8, number},
    {0, "audiodelay", MD(audio_delay), 8, number},
    {3, "keyframes", MD(keyframes), -1, object},
    {10, "filepositions", MD(file_positions), -1, number_array},
    {10, "times", MD(times), -1, number_array},
};
#undef MD

// Readers of values whose name has no row, by type marker 0-12.
struct generic_row {
  amf_reader read;  // null: no payload
  int size;
};
// Indexed by the marker. Type 11, a date, has 10 bytes: an 8-byte number and a 2-byte time zone.
const generic_row kGeneric[13] = {
    {raw_bytes, 8},    {raw_bytes, 1},  {string, 0},  {object, 0},     {nullptr, 0},
    {nullptr, 0},      {nullptr, 0},    {nullptr, 0}, {ecma_array, 0}, {nullptr, 0},
    {strict_array, 0}, {raw_bytes, 10}, {nullptr, 0},
};

// Null means that the value is parsed for its length but not stored.
uint8_t *target(amf_ctx *c, const amf_prop *p) {
  if (c->md == nullptr || p->field == kNoField) return nullptr;
  return reinterpret_cast<uint8_t *>(c->md) + p->field;
}

// Stores the bytes in file order without swapping, so the rows with a field use it just for
// one-byte flags.
int raw_bytes(amf_ctx *c, const amf_prop *p) {
  return sflvd_rdbuf_read(c->rb, target(c, p), p->size);
}

double be_double(const uint8_t b[8]) {
  uint64_t u = sreader_be64(b);
  double d;
  memcpy(&d, &u, sizeof d);
  return d;
}

int number(amf_ctx *c, const amf_prop *p) {
  uint8_t b[8];
  if (sflvd_rdbuf_read(c->rb, b, 8) != 0) return -1;
  uint8_t *t = target(c, p);
  if (t != nullptr) {
    double d = be_double(b);
    // NaN is stored as 0 so that later arithmetic and comparisons on the field work normally.
    if (isnan(d)) d = 0;
    memcpy(t, &d, sizeof d);
  }
  return 0;
}

int string(amf_ctx *c, const amf_prop *p) {
  uint16_t raw;
  if (sflvd_rdbuf_int16(c->rb, &raw) != 0) return -1;
  // The length is taken as signed, so 0x8000 and above fail here.
  auto n = static_cast<int16_t>(raw);
  if (n < 0) return -1;
  return sflvd_rdbuf_read(c->rb, target(c, p), n);
}

int property(amf_ctx *c);

// Members until 00 00 09; a failing member ends the object, which still
// succeeds.
int object(amf_ctx *c, const amf_prop *p) {
  amf_ctx in = *c;
  // Below an unknown name nothing may be stored; otherwise a nested "width" would overwrite the
  // real one.
  if (p->field == kNoField) in.md = nullptr;
  if (++in.depth > kMaxDepth) return -1;
  for (;;) {
    uint8_t end[3];
    // Running out of bytes ends the object like the end mark does.
    if (sflvd_rdbuf_read(c->rb, end, 3) != 0) return 0;
    if (end[0] == 0 && end[1] == 0 && end[2] == 9) return 0;
    // The three bytes were the start of the next member's name, so they are put back for
    // property().
    sflvd_rdbuf_rewind(c->rb, 3);
    if (property(&in) != 0) return 0;
  }
}

// Reads count named members, or fewer when the body ends or a member fails; the members read
// before that are kept. Only a missing count or too deep nesting is an error.
int ecma_array(amf_ctx *c, const amf_prop *p) {
  uint32_t count;
  if (sflvd_rdbuf_int32(c->rb, &count) != 0) return -1;
  amf_ctx in = *c;
  if (p->field == kNoField) in.md = nullptr;
  if (++in.depth > kMaxDepth) return -1;
  for (uint32_t i = 0; i < count && !sflvd_rdbuf_eob(c->rb); ++i) {
    if (property(&in) != 0) break;
  }
  return 0;
}

// Elements have a marker but no name, so nothing can be stored and md is dropped. Unlike in
// ecma_array, a failing element fails the whole array, because the start of the next one is then
// unknown. A negative count reads as empty.
int strict_array(amf_ctx *c, const amf_prop *) {
  uint32_t raw;
  if (sflvd_rdbuf_int32(c->rb, &raw) != 0) return -1;
  auto count = static_cast<int32_t>(raw);
  amf_ctx in = *c;
  in.md = nullptr;
  if (++in.depth > kMaxDepth) return -1;
  for (int32_t i = 0; i < count && !sflvd_rdbuf_eob(c->rb); ++i) {
    uint8_t marker;
    if (sflvd_rdbuf_byte(c->rb, &marker) != 0 || marker > 12) return -1;
    const generic_row &g = kGeneric[marker];
    amf_prop none{kNoField, g.size};
    if (g.read != nullptr && g.read(&in, &none) != 0) return -1;
  }
  return 0;
}

// "filepositions" and "times": numbers into an owned array, at most as many
// as the bytes left can hold; a later array replaces an earlier one.
int number_array(amf_ctx *c, const amf_prop *p) {
  uint32_t raw;
  if (sflvd_rdbuf_int32(c->rb, &raw) != 0) return -1;
  auto count = static_cast<int32_t>(raw);
  // An element takes 9 bytes, a marker and a double. With 1802 bytes left at most 200 fit, which
  // keeps a huge count from causing a huge allocation.
  int32_t room = sflvd_rdbuf_remained(c->rb) / 9;
  if (count < 0) count = 0;
  if (count > room) count = room;
  double *values = nullptr;
  if (count > 0) {
    values = static_cast<double *>(malloc(sizeof(double) * static_cast<size_t>(count)));
    if (values == nullptr) {
      uint8_t *t = target(c, p);
      if (t != nullptr) {
        auto *pair = reinterpret_cast<sflvd_num_array *>(t);
        // Without memory the earlier array is dropped too, so the field ends up empty instead of
        // stale.
        free(pair->values);
        *pair = sflvd_num_array{};
      }
      return -1;
    }
  }
  int32_t n = 0;
  while (n < count && !sflvd_rdbuf_eob(c->rb)) {
    uint8_t marker;
    uint8_t b[8];
    // An element that is not a number ends the list, and those before it are kept.
    if (sflvd_rdbuf_byte(c->rb, &marker) != 0 || marker != 0) break;
    if (sflvd_rdbuf_read(c->rb, b, 8) != 0) break;
    values[n++] = be_double(b);
  }
  uint8_t *t = target(c, p);
  if (t == nullptr) {
    free(values);
    return 0;
  }
  auto *pair = reinterpret_cast<sflvd_num_array *>(t);
  // The metadata owns the array: the earlier one is freed before values takes its place.
  free(pair->values);
  pair->count = n;
  pair->values = values;
  return 0;
}

// A row matches when its first len bytes equal the name, and the earliest match wins, so the row
// order matters.
const key_row *find_key(const char *name, int len) {
  for (const key_row &k : kKeys) {
    if (strlen(k.name) >= static_cast<size_t>(len) && memcmp(k.name, name, len) == 0) return &k;
  }
  return nullptr;
}

// Reads a name, a marker and a value. A known name goes to its row's reader; any other is passed
// over by its marker. Markers above 12 fail, since their length is not known.
int property(amf_ctx *c) {
  char name[kMaxName];
  int16_t len = 0;
  uint8_t marker;
  if (sflvd_rdbuf_ecma_str(c->rb, name, &len, kMaxName) != 0 ||
      sflvd_rdbuf_byte(c->rb, &marker) != 0) {
    return -1;
  }
  if (const key_row *k = find_key(name, len)) {
    amf_prop p{k->field, k->size};
    return k->read(c, &p) != 0 ? -1 : 0;
  }
  if (marker > 12) return -1;
  const generic_row &g = kGeneric[marker];
  if (g.read == nullptr) return 0;
  amf_prop p{kNoField, g.size};
  return g.read(c, &p) != 0 ? -1 : 0;
}
}  // namespace

extern "C" {

// Clearing the struct after the frees makes a repeated call harmless.
void sflvd_metadata_deinit(sflvd_metadata *md) {
  free(md->file_positions.values);
  free(md->times.values);
  *md = sflvd_metadata{};
}

// md must be initialised beforehand, because its arrays are freed before parsing and on failure
// after the body is loaded. A first tag of another type returns 0 and leaves md and data_start
// untouched.
int sflvd_metadata_init(const mfal_ops *ops, void *h, const int64_t *first_tag, sflvd_metadata *md,
                        int64_t *data_start) {
  sflvd_tag t;
  int64_t file_size = 0;
  if (flv_seek(ops, h, *first_tag) != 0) return SFLVD_ERR_IO;
  if (sflvd_tag_read(ops, h, &t) != 0) return SFLVD_ERR_FORMAT;
  if (t.type != SFLVD_TAG_SCRIPT) return 0;
  // An empty body is an error. Otherwise the next tag follows the 11-byte header, the body and the
  // 4-byte size: a tag at 13 with 300 bytes gives 328.
  if (t.size < 1) return SFLVD_ERR_FORMAT;
  *data_start = *first_tag + t.size + 15;
  // The body is loaded whole, so it must be in the file.
  if (ops->size(h, &file_size) != 0 || t.size > file_size - t.pos - kFlvTagHeader) {
    return SFLVD_ERR_FORMAT;
  }
  auto *body = static_cast<uint8_t *>(malloc(static_cast<size_t>(t.size)));
  if (body == nullptr) return SFLVD_ERR_MEMORY;
  sflvd_rdbuf rb;
  int rc = SFLVD_ERR_FORMAT;
  char name[kMaxName];
  int16_t len = 0;
  uint8_t first = 0, marker = 0;
  if (sflvd_rdbuf_init(&rb, body, t.size, ops, h, 1) == 0) {
    // A body that does not begin with a string marker is accepted, with nothing read from it.
    if (sflvd_rdbuf_byte(&rb, &first) == 0 && first != 2) {
      rc = 0;
    } else if (sflvd_rdbuf_ecma_str(&rb, name, &len, kMaxName) == 0 &&
               sflvd_rdbuf_byte(&rb, &marker) == 0 && len == 10 &&
               memcmp(name, "onMetaData", 10) == 0 && marker == 8) {
      sflvd_metadata_deinit(md);
      amf_ctx c{&rb, md, 0};
      // Field 0 is used only because it differs from kNoField, so ecma_array keeps md for the
      // members.
      amf_prop whole{0, 0};
      rc = ecma_array(&c, &whole) == 0 ? 0 : SFLVD_ERR_FORMAT;
    }
  }
  free(body);
  if (rc != 0) sflvd_metadata_deinit(md);
  return rc;
}
}

// NaN, infinities and values outside lo to hi give 0, because converting a double that does not
// fit is undefined. Others lose their fraction: 29.97 becomes 29. The caller's limits must
// themselves fit int64_t.
int64_t flv_meta_int(double v, double lo, double hi) {
  if (!isfinite(v) || v < lo || v > hi) return 0;
  return static_cast<int64_t>(v);
}
