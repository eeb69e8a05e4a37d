// WAV reader: the canonical 44-byte header read at fixed places through the
// raw slots, and the file's bytes in caller-sized blocks timed from offset 0.
#include <string.h>

#include "mem.h"
#include "sreaders/fal.h"
#include "sreaders/swavd.h"
#include "sthmb/sthmb_tag.h"

// Creation opens a handle, parses the header and leaves the handle just behind it; from then on
// the handle's own position is the only read state. Reads deliver bytes from there, and seeks only
// move it. Times are byte offsets divided by the header's byte rate, in units of 100 ns, and count
// from the start of the file, header included.
struct swavd {
  uint32_t tag;
  swavd *self;
  swavd_info info;
  mfal_ops ops;
  void *handle;
};

namespace {
constexpr uint32_t kRiff = 0x46464952u;  // "RIFF" read little-endian
constexpr uint32_t kWave = 0x45564157u;  // "WAVE"

bool ok(const swavd *d) {
  return sthmb_tag_ok(d, SWAVD_TAG);
}

// One little-endian field; false when the file ended (or failed) before it.
bool field(swavd *d, int n, uint32_t *v) {
  uint8_t b[4] = {};
  if (d->ops.read(d->handle, b, n) != n) return false;
  *v = little_endian(b, n);
  return true;
}

// 0 parsed, 1 the header ended early (what was read stands), -3 no RIFF/WAVE.
int parse(swavd *d) {
  swavd_info &in = d->info;
  uint32_t v, riff_size, tag;
  if (!field(d, 4, &v)) return 1;
  if (v != kRiff) return SWAVD_ERR_MAGIC;
  if (!field(d, 4, &riff_size)) return 1;
  if (!field(d, 4, &v)) return 1;
  if (v != kWave) return SWAVD_ERR_MAGIC;
  in.wave = SWAVD_TAG;
  // The format chunk's id and size are read only to step over them; the third field is the format
  // tag, where 1 means PCM.
  if (!field(d, 4, &v) || !field(d, 4, &v) || !field(d, 2, &tag)) return 1;
  if (tag == 1) {
    in.media_type = 300;
    in.zero = 0;
  }
  if (!field(d, 2, &v)) return 1;
  in.channels = static_cast<int32_t>(v);
  if (!field(d, 4, &v)) return 1;
  in.sample_rate = static_cast<int32_t>(v);
  if (!field(d, 4, &v)) return 1;
  in.byte_rate = static_cast<int32_t>(v);
  // The first of the two fields, the block alignment, is overwritten by the bit depth.
  if (!field(d, 2, &v) || !field(d, 2, &v)) return 1;
  in.bits = static_cast<int32_t>(v);
  uint32_t rate = static_cast<uint32_t>(in.byte_rate);
  // The division comes first, so the duration is in whole seconds: 400000 bytes at 176400 per
  // second give 2, stored as 20000000.
  in.duration = rate == 0 ? 0 : int64_t{riff_size / rate} * 10000000;
  // The fields above take 36 bytes; the data chunk's id and size complete the 44.
  int64_t chunk = 8;
  d->ops.skip(d->handle, &chunk);
  return 0;
}

int64_t byte_time(const swavd *d, int64_t pos) {
  // The unsigned cast keeps rates of 2^31 and more positive. A rate of 0 yields time 0.
  return sreader_muldiv(pos, 10000000, static_cast<uint32_t>(d->info.byte_rate));
}
}  // namespace

extern "C" {

uint32_t little_endian(const uint8_t *bytes, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n && i < 4; ++i) v |= uint32_t{bytes[i]} << (8 * i);
  return v;
}

swavd *swavd_create(const mfal_ops *ops, swavd_info *info, int *err, const void *) {
  if (info != nullptr) *info = swavd_info{};
  auto *d = static_cast<swavd *>(sthmb_calloc(sizeof(swavd)));
  int code = 0;
  if (d == nullptr) {
    code = SWAVD_ERR_MEMORY;
  } else {
    sthmb_tag_set(d, SWAVD_TAG, d);
    d->handle = ops != nullptr && ops->open != nullptr ? ops->open(ops, 0) : nullptr;
    if (d->handle == nullptr) {
      code = SWAVD_ERR_IO;
    } else {
      d->ops = *ops;
      int rc = parse(d);
      // Only negative codes fail. A header that ended early returns 1 and still gives a usable
      // reader with the remaining fields zero.
      if (rc < 0) {
        code = rc;
        d->ops.close(d->handle);
      }
    }
    if (code != 0) {
      sthmb_tag_set(d, 0, nullptr);
      sthmb_free(d);
    }
  }
  if (code != 0) {
    if (err != nullptr) *err = code;
    return nullptr;
  }
  d->info.seek = 1;
  if (info != nullptr) *info = d->info;
  if (err != nullptr) *err = 0;
  return d;
}

void swavd_delete(swavd *d) {
  if (!ok(d)) return;
  if (d->handle != nullptr) d->ops.close(d->handle);
  sthmb_tag_set(d, 0, nullptr);
  sthmb_free(d);
}

int swavd_get_info(swavd *d, swavd_info *out) {
  if (!ok(d) || out == nullptr) return SWAVD_END;
  *out = d->info;
  return 0;
}

int swavd_get_frm(swavd *d, void *buf, int bufsize, int *size, int64_t *t_start, int64_t *t_end) {
  if (!ok(d)) return SWAVD_END;
  int64_t pos = 0;
  if (d->ops.tell(d->handle, &pos) != 0) return SWAVD_ERR_IO;
  if (t_start != nullptr) *t_start = byte_time(d, pos);
  int got = 0;
  int64_t after = pos;
  if (buf == nullptr) {
    // A size query: what the next call would deliver, nothing read.
    int64_t total = 0;
    d->ops.size(d->handle, &total);
    int64_t left = total > pos ? total - pos : 0;
    // At position 900 of a 1000-byte file, a query for 256 bytes reports 100 and returns
    // SWAVD_END.
    got = bufsize < 0 ? 0 : (left < bufsize ? static_cast<int>(left) : bufsize);
    after = pos + got;
  } else {
    got = bufsize > 0 ? d->ops.read(d->handle, buf, bufsize) : 0;
    if (got < 0) got = 0;
    if (d->ops.tell(d->handle, &after) != 0) return SWAVD_ERR_IO;
  }
  if (size != nullptr) *size = got;
  if (t_end != nullptr) *t_end = byte_time(d, after);
  // The end code can come with data, so callers must use size before stopping. A block that ends
  // exactly at the end of the file returns 0, and the next call returns SWAVD_END with size 0.
  return got < bufsize ? SWAVD_END : 0;
}

int swavd_seek(swavd *d, const int64_t *time_in, int64_t *time_out) {
  if (!ok(d) || time_in == nullptr) return SWAVD_END;
  int64_t t = *time_in;
  if (time_out != nullptr) *time_out = t;
  // The inverse of byte_time: 10000000 at 176400 bytes per second goes to offset 176400. Negative
  // times go to 0, the start of the header.
  int64_t pos = t > 0 ? sreader_muldiv(t, static_cast<uint32_t>(d->info.byte_rate), 10000000) : 0;
  d->ops.seek(d->handle, &pos);
  return 0;
}
}
