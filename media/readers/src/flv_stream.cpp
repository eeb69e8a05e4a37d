// FLV streams: frames in file order through a handle of the stream's own
// (AVC length prefixes turned into start codes), and seeks by the metadata's
// key-frame table, by a byte estimate with resynchronisation and a tag walk,
// or to the next key frame.
#include <stdlib.h>
#include <string.h>

#include "flv_internal.h"
#include "sreaders/fal.h"
#include "sthmb/sthmb_reader.h"
#include "sthmb/sthmb_tag.h"

namespace {
// Step of seek_estimate: a scan starts 32,768 bytes before the estimate, and a retry goes back by
// the same amount again.
constexpr int64_t kBackOff = 0x8000;

bool ok(const sflvds *s) {
  return sthmb_tag_ok(s, SFLVDS_TAG);
}

// Key-frame pairs of the metadata: times that rise and positions inside the
// media data, others dropped.
int build_keys(sflvds *s, const sflvd *d) {
  // Times are in seconds and become 100 ns units, so 2.5 becomes 25,000,000. The shorter array
  // sets the number of pairs, since a time without a position is no use.
  const sflvd_metadata &md = d->md;
  if (md.times.values == nullptr || md.file_positions.values == nullptr) return 0;
  int n = md.times.count < md.file_positions.count ? md.times.count : md.file_positions.count;
  // Lets a first time of 0 in: last also starts at 0, so without this flag the rising-time test
  // would drop it. Times 0, 2, 2, 4 keep 0, 2 and 4.
  bool any = false;
  int64_t last = 0;
  for (int k = 0; k < n; ++k) {
    mblk_seek_elem e;
    e.time = flv_meta_int(md.times.values[k] * 1e7, 0, 9.2e18);
    e.pos = flv_meta_int(md.file_positions.values[k], 0, 9.2e18);
    if ((any && e.time <= last) || e.pos < d->data_start || e.pos >= d->file_size) continue;
    int rc = sflvd_mblk_elem_add(&s->keys, &e);
    if (rc != 0) return rc;
    any = true;
    last = e.time;
  }
  return sflvd_mblk_upd_meta(&s->keys, sflvd_mblk_seek_key);
}

// Also undoes a half-built stream, whose config and handle are still null where opening stopped
// early. The handle is closed before the memset, which wipes the ops needed for closing.
void drop(sflvds *s) {
  sflvd_mblk_dtor(&s->keys);
  free(s->sh.config);
  if (s->h != nullptr) s->ops.close(s->h);
  memset(s, 0, sizeof *s);
  free(s);
}

// Parks the handle where the tag search finds nothing more, so after a failed delivery choose
// returns 1 until a seek moves the handle.
void to_end(sflvds *s) {
  flv_seek(&s->ops, s->h, s->sh.data_end);
}

// After a delivered body: its PreviousTagSize, then the next tag of the
// stream prefetched.
int next_tag(sflvds *s, int64_t *t_end) {
  uint8_t b[4];
  // The stored size counts the 11-byte header too: a body of 500 bytes must be followed by 511. On
  // a mismatch no next tag is looked for.
  if (s->ops.read(s->h, b, 4) != 4 || sreader_be32(b) != static_cast<uint32_t>(s->cur.size) + 11) {
    return SFLVD_ERR_HANDLE;
  }
  int64_t pos = 0;
  if (flv_tell(&s->ops, s->h, &pos) != 0) return SFLVD_ERR_HANDLE;
  // The search leaves the handle directly behind the found tag's header, the position choose
  // checks for. Finding none is no error here: the frame just delivered still counts, and its end
  // time falls back to its own time.
  if (sflvd_tag_next(&s->ops, s->h, &pos, s->sh.tag_type, 0, &s->sh.data_end, &s->next) != 0) {
    s->next.found = 0;
  }
  if (t_end != nullptr) *t_end = s->next.found ? s->next.time : s->cur.time;
  return 0;
}

int finish(sflvds *s, int64_t body_at, int64_t *t_end) {
  // An absolute seek, so it does not matter how much of the body the caller has read.
  if (flv_seek(&s->ops, s->h, body_at + s->cur.size) != 0) return 1;
  return next_tag(s, t_end) == 0 ? 0 : 1;
}

// An AVC tag measured or delivered: with a buffer the tag is finished;
// without one the handle goes back behind the tag header for the read to
// come.
int done(sflvds *s, int64_t body_at, void *buf, int64_t *t_end) {
  if (buf != nullptr) return finish(s, body_at, t_end);
  if (flv_seek(&s->ops, s->h, body_at) != 0) return 1;
  if (t_end != nullptr) *t_end = s->cur.time;
  return 0;
}

// The tag to deliver: the prefetched one, the next of the stream's type
// from the handle's position, or the current one after a size query.
int choose(sflvds *s) {
  int64_t pos = 0;
  if (s->advance) {
    // Cleared first, so a failed choice leaves no current tag, which sflvds_seek would otherwise
    // take as the start of its key-frame walk.
    s->cur.type = 0;
    s->cur.size = 0;
    s->cur.found = 0;
    if (s->next.found) {
      // The prefetched header is already consumed, so the handle must stand at the body, 11 bytes
      // past the tag's position.
      if (flv_tell(&s->ops, s->h, &pos) != 0 || pos != s->next.pos + kFlvTagHeader) return 1;
      s->cur = s->next;
      // If this delivery fails before next_tag refills the prefetch, the next choice searches from
      // the handle instead of taking this tag again.
      s->next = sflvd_tag{};
    } else {
      if (flv_tell(&s->ops, s->h, &pos) != 0) return 1;
      if (sflvd_tag_next(&s->ops, s->h, &pos, s->sh.tag_type, 0, &s->sh.data_end, &s->cur) != 0) {
        s->cur.found = 0;
        return 1;
      }
    }
    return 0;
  }
  // A call after a size query reuses the tag, which works because the query left the handle at the
  // body's start. If a failed AVC query moved it to the data end, the call is refused here.
  if (!s->cur.found || flv_tell(&s->ops, s->h, &pos) != 0 || pos != s->cur.pos + kFlvTagHeader) {
    return SFLVD_ERR_HANDLE;
  }
  return 0;
}

int plain_frame(sflvds *s, void *buf, int bufsize, int *size, int64_t *t_end) {
  // Two bytes come before AAC data (sound format, then packet type), one before other codecs: an
  // AAC body of 200 bytes holds a frame of 198.
  int hdr = s->sh.codec == kFlvAacTag ? 2 : 1;
  int frame = s->cur.size - hdr;
  if (frame < 0) frame = 0;
  // A size query reads nothing, so the handle stays at the body's start, as choose requires for
  // the delivery.
  if (buf == nullptr) {
    *size = frame;
    return 0;
  }
  // A buffer that is too small still consumes the tag: the body is skipped and the following tag
  // prefetched, so the next call goes on with that one and this frame is lost.
  if (bufsize < frame) {
    *size = s->cur.size - 1;
    if (flv_skip(&s->ops, s->h, s->cur.size) != 0) return 1;
    return next_tag(s, t_end) == 0 ? SFLVD_ERR_BUFFER : 1;
  }
  if (flv_skip(&s->ops, s->h, s->cur.size - frame) != 0) return 1;
  if (frame > 0 && s->ops.read(s->h, buf, frame) != frame) return 1;
  *size = frame;
  return next_tag(s, t_end);
}

// A sequence header inside the stream: converted (size first), and written
// only when it fits.
int avc_config(sflvds *s, int64_t p, int m, void *buf, int bufsize, int *size, int64_t *t_end) {
  // The declared size has to fit in the media data before it is used for an allocation.
  if (int64_t{m} > s->sh.data_end - p) {
    to_end(s);
    return 1;
  }
  auto *body = static_cast<uint8_t *>(malloc(static_cast<size_t>(m)));
  sflvd_rdbuf rb;
  int n = 0;
  // The first pass has no output buffer and yields just the converted length n; the second, after
  // the rewind, converts the same m bytes into buf once n is known to fit.
  bool good = body != nullptr && sflvd_rdbuf_init(&rb, body, m, &s->ops, s->h, 1) == 0 &&
              sh_video_avc_dec_cfg(&s->sh, &rb, nullptr, &n, nullptr, nullptr) == 0;
  if (good && buf != nullptr) {
    sflvd_rdbuf_rewind(&rb, m);
    good = n <= bufsize && sh_video_avc_dec_cfg(&s->sh, &rb, buf, &n, nullptr, nullptr) == 0;
  }
  free(body);
  // Failure, a buffer that is too small included, ends delivery until a seek, while plain_frame
  // loses just the one tag.
  if (!good) {
    to_end(s);
    return 1;
  }
  *size = n;
  return done(s, p, buf, t_end);
}

// NAL units: each length prefix becomes a start code, a length past the tag
// cut to the tag.
int avc_units(sflvds *s, int64_t p, int m, void *buf, int bufsize, int *size, int64_t *t_end) {
  auto *out = static_cast<uint8_t *>(buf);
  // A prefix size outside 1 to 4 bytes falls back to 4, which is also the size of lb.
  int len_size = s->sh.nal_len >= 1 && s->sh.nal_len <= 4 ? s->sh.nal_len : 4;
  // Output can outgrow the tag: with 2-byte prefixes, units of 10 and 20 bytes take 34 bytes in
  // the tag and 38 here, so the buffer size has to come from a query.
  int64_t total = 0;
  int remaining = m;
  bool failed = false;
  while (remaining > 0) {
    uint8_t lb[4];
    if (s->ops.read(s->h, lb, len_size) != len_size) {
      failed = true;
      break;
    }
    uint32_t length = 0;
    for (int k = 0; k < len_size; ++k) length = (length << 8) | lb[k];
    remaining -= len_size;
    // A prefix with nothing behind it fails the whole tag, even when earlier units were already
    // copied.
    if (remaining < 1) {
      failed = true;
      break;
    }
    // Compared as unsigned, so a length with its top bit set is cut as well and does not turn
    // negative in the cast below.
    if (length > static_cast<uint32_t>(remaining)) length = static_cast<uint32_t>(remaining);
    int n = static_cast<int>(length);
    if (out != nullptr) {
      if (total + 4 + n > bufsize) {
        failed = true;
        break;
      }
      static const uint8_t kStart[4] = {0, 0, 0, 1};
      memcpy(out + total, kStart, 4);
      if (n > 0 && s->ops.read(s->h, out + total + 4, n) != n) {
        failed = true;
        break;
      }
    } else if (flv_skip(&s->ops, s->h, n) != 0) {
      failed = true;
      break;
    }
    remaining -= n;
    total += n + 4;
  }
  if (failed || total > INT32_MAX) {
    *size = 0;
    to_end(s);
    return 1;
  }
  *size = static_cast<int>(total);
  return done(s, p, buf, t_end);
}

int avc_frame(sflvds *s, void *buf, int bufsize, int *size, int64_t *t_end) {
  int64_t p = s->cur.pos + kFlvTagHeader;
  uint8_t head[5];
  // The body begins with 5 bytes: frame type and codec, packet type, and a 3-byte composition
  // time, which is not added to the reported times.
  int m = s->cur.size - 5;
  if (s->ops.read(s->h, head, 5) != 5) {
    to_end(s);
    return 1;
  }
  if (m < 1) return 1;
  switch (head[1]) {
    case 0:
      return avc_config(s, p, m, buf, bufsize, size, t_end);
    case 1:
      return avc_units(s, p, m, buf, bufsize, size, t_end);
    // Other packet types, such as 2 for the end of a sequence, give an empty frame and success.
    default:
      *size = 0;
      return done(s, p, buf, t_end);
  }
}

// A key-frame walk forward from the current tag, or, with none, from the
// tag at the handle's position, which may itself be the key frame.
int seek_next_key(sflvds *s, bool had_cur, int64_t *time_out) {
  sflvd_crawl c;
  // sflvds_seek has already cleared cur.found, hence the separate flag; the tag's position and
  // size are still in place for the walk.
  if (had_cur) {
    sflvd_crawl_init_keyfrm(&c, &s->cur, s, 1);
    if (sflvd_crawl_run(&c, 1) != 0) return 1;
  } else {
    sflvd_tag t;
    uint8_t b = 0;
    if (sflvd_tag_read(&s->ops, s->h, &t) != 0) return 1;
    t.found = 1;
    // An audio tag counts as a key frame. For video the upper half of the first body byte decides:
    // 0x17 gives 1, a key frame, and 0x27 gives 2, which is not one.
    if (s->sh.tag_type == SFLVD_TAG_AUDIO) {
      t.key = 1;
    } else if (s->ops.read(s->h, &b, 1) == 1) {
      t.key = (b >> 4) == 1;
    } else {
      return 1;
    }
    sflvd_crawl_init_keyfrm(&c, &t, s, 1);
    if (sflvd_crawl_run(&c, 0) != 0) return 1;
  }
  if (time_out != nullptr) *time_out = c.result;
  return 0;
}

int seek_estimate(sflvds *s, int64_t target, int64_t *time_out) {
  const sflvd_sh &sh = s->sh;
  int64_t pos = 0;
  // A position can be derived from a time just when the duration is known and covers the target.
  if (target > sh.duration || sh.duration <= 0 || flv_tell(&s->ops, s->h, &pos) != 0) {
    return SFLVD_ERR_FORMAT;
  }
  auto *buf = static_cast<uint8_t *>(malloc(kFlvScanBytes));
  if (buf == nullptr) return SFLVD_ERR_FORMAT;
  // Assumes an even data rate: with 10,000,000 bytes from offset 13 and a target at 30 s of 120 s,
  // the estimate is 2,500,013 and the scan starts at 2,467,245.
  int64_t estimate =
      sreader_add_sat(sh.data_start, sreader_muldiv(sh.data_size, target, sh.duration));
  sflvd_tag found;
  int rc = SFLVD_ERR_FORMAT;
  for (;;) {
    int64_t start = estimate - kBackOff;
    if (start >= sh.data_end) {
      start = static_cast<int64_t>(0.9 * static_cast<double>(sh.data_end));
    } else if (start < sh.data_start) {
      start = sh.data_start;
    }
    if (flv_seek(&s->ops, s->h, start) != 0 ||
        sflvd_tag_resync(&s->ops, s->h, buf, start, sh.data_end, &found) != 0) {
      break;
    }
    // The tag found is already at or past the target, too late for a forward walk, so scan again
    // from further back. A retry lowers start, and the loop ends at the latest when start is held
    // at data_start.
    if (found.pos > sh.data_start && found.time >= target && start > sh.data_start) {
      estimate = start;
      continue;
    }
    // The found tag's own key flag (its first body byte), for a forward
    // video walk.
    uint8_t b = 0;
    found.key = found.type == SFLVD_TAG_VIDEO && found.size > 0 &&
                flv_seek(&s->ops, s->h, found.pos + kFlvTagHeader) == 0 &&
                s->ops.read(s->h, &b, 1) == 1 && (b >> 4) == 1;
    sflvd_crawl c;
    // Reading the key flag moved the handle into the body; the walk begins at the tag's header.
    if (flv_seek(&s->ops, s->h, found.pos) == 0 &&
        sflvd_crawl_init_seek(&c, &found, &target, s) == 0 && sflvd_crawl_run(&c, 0) == 0) {
      if (time_out != nullptr) *time_out = c.result;
      rc = 0;
    }
    break;
  }
  free(buf);
  return rc;
}
}  // namespace

// Pointer and length must agree: both set or both empty. The size of buf is not passed, so the
// caller first asks for len with a null buf and then provides that much room.
int sflvd_sh_format(const sflvd_sh *sh, void *buf, int *len) {
  if ((sh->config != nullptr && sh->config_len <= 0) ||
      (sh->config == nullptr && sh->config_len != 0)) {
    return SFLVD_ERR_FORMAT;
  }
  if (len != nullptr) *len = sh->config_len;
  if (buf != nullptr && sh->config_len > 0)
    memcpy(buf, sh->config, static_cast<size_t>(sh->config_len));
  return 0;
}

extern "C" {

// The steps run while rc is 0, so a failure in one of them falls through to the single drop call.
// A bad d or index returns null without writing *err.
sflvds *sflvds_open(sflvd *d, int i, int *err) {
  if (!sthmb_tag_ok(d, SFLVD_TAG) || i < 0 || i >= d->stream_count) return nullptr;
  int rc = 0;
  auto *s = static_cast<sflvds *>(calloc(1, sizeof(sflvds)));
  if (s == nullptr) {
    if (err != nullptr) *err = SFLVD_ERR_MEMORY;
    return nullptr;
  }
  s->ops = d->ops;
  s->owner = d;
  // Set up before the first step that can fail, because drop destroys the table in either case.
  sflvd_mblk_ctor(&s->keys, sizeof(mblk_seek_elem));
  s->h = s->ops.open(&s->ops, SREADER_STREAM_MODE);
  if (s->h == nullptr) rc = SFLVD_ERR_IO;
  if (rc == 0) rc = build_keys(s, d);
  if (rc == 0) {
    s->sh = d->sh[i];
    // The struct copy took over the owner's config pointer. The stream needs memory of its own
    // because drop frees config, and the null stands when there is nothing to copy.
    s->sh.config = nullptr;
    if (d->sh[i].config_len > 0) {
      s->sh.config = static_cast<uint8_t *>(malloc(static_cast<size_t>(d->sh[i].config_len)));
      if (s->sh.config == nullptr) {
        rc = SFLVD_ERR_MEMORY;
      } else {
        memcpy(s->sh.config, d->sh[i].config, static_cast<size_t>(d->sh[i].config_len));
      }
    }
  }
  if (rc == 0) {
    // Opening a stream can raise the owner's duration but not lower it.
    if (s->sh.duration > d->info.duration) d->info.duration = s->sh.duration;
    if (flv_seek(&s->ops, s->h, s->sh.first_frame) != 0) rc = SFLVD_ERR_IO;
  }
  if (rc != 0) {
    drop(s);
    if (err != nullptr) *err = rc;
    return nullptr;
  }
  // Makes the first sflvds_get_frm search for a tag, as there is no current one yet.
  s->advance = 1;
  // Set last, so the tag that the other calls check stands on a complete stream.
  sthmb_tag_set(s, SFLVDS_TAG, s);
  if (err != nullptr) *err = 0;
  return s;
}

void sflvds_close(sflvds *s) {
  if (!ok(s)) return;
  drop(s);
}

int sflvds_get_info_vid(sflvds *s, sflvd_info_vid *out) {
  if (!ok(s) || out == nullptr) return SFLVD_ERR_HANDLE;
  // Copies the front of sflvd_sh, so sflvd_info_vid has to match the layout of its first bytes; a
  // field moved in one must move in the other.
  memcpy(out, &s->sh, sizeof *out);
  return 0;
}

int sflvds_get_info_aud(sflvds *s, sflvd_info_aud *out) {
  if (!ok(s) || out == nullptr) return SFLVD_ERR_HANDLE;
  // The same layout rule ties sflvd_info_aud to the front of sflvd_sh.
  memcpy(out, &s->sh, sizeof *out);
  return 0;
}

int sflvds_get_format(sflvds *s, void *buf, int *len) {
  if (!ok(s)) return SFLVD_ERR_HANDLE;
  return sflvd_sh_format(&s->sh, buf, len);
}

// With a buffer, a call delivers a tag and moves on. With a null buf it measures: the tag stays
// current and the handle returns to its body, so a query that reports 1,000 bytes can be repeated
// or followed by the call that fetches them. A result of 1 stands for the end of the stream as
// well as for failed reads.
int sflvds_get_frm(sflvds *s, void *buf, int bufsize, int *size, int64_t *t_start, int64_t *t_end) {
  if (!ok(s) || size == nullptr) return SFLVD_ERR_HANDLE;
  int rc = choose(s);
  if (rc != 0) return rc;
  if (!s->cur.found || s->cur.size - 1 < 1) return 1;
  s->advance = buf != nullptr;
  *size = 0;
  if (t_start != nullptr) *t_start = s->cur.time;
  // Preset to the frame's own time; a delivery replaces it with the next tag's time when there is
  // one.
  if (t_end != nullptr) *t_end = s->cur.time;
  if (s->sh.codec == kFlvH264) return avc_frame(s, buf, bufsize, size, t_end);
  return plain_frame(s, buf, bufsize, size, t_end);
}

int sflvds_seek(sflvds *s, const int64_t *time_in, int64_t *time_out, int mode) {
  if (!ok(s) || mode < 0 || mode > 2) return SFLVD_ERR_HANDLE;
  // Both tags are forgotten before the seek can fail, so after a failed seek the next read
  // searches from wherever the handle stands.
  bool had_cur = s->cur.found != 0;
  s->cur.found = 0;
  s->next = sflvd_tag{};
  s->advance = 1;
  if (mode == 2) return SFLVD_ERR_HANDLE;
  if (mode == 1) return seek_next_key(s, had_cur, time_out);
  if (time_in == nullptr) return SFLVD_ERR_HANDLE;
  int64_t target = *time_in;
  if (target == 0) {
    if (flv_seek(&s->ops, s->h, s->sh.first_frame) != 0) return SFLVD_ERR_IO;
    if (time_out != nullptr) *time_out = 0;
    return 0;
  }
  if (sflvd_mblk_elem_cnt(&s->keys) > 0) {
    auto *e = static_cast<const mblk_seek_elem *>(
        sflvd_mblk_elem_find(&s->keys, &target, sflvd_mblk_seek_cmp));
    // A target without an entry is an error; the byte estimate serves streams whose table is
    // empty.
    if (e == nullptr) return SFLVD_ERR_FORMAT;
    mblk_seek_elem k;
    memcpy(&k, e, sizeof k);
    // The next read takes the first tag of the stream's own type from this position on, so an
    // audio stream lands on the audio that follows. time_out gets the entry's time, which can
    // differ from the target.
    if (flv_seek(&s->ops, s->h, k.pos) != 0) return SFLVD_ERR_FORMAT;
    if (time_out != nullptr) *time_out = k.time;
    return 0;
  }
  return seek_estimate(s, target, time_out);
}
}
