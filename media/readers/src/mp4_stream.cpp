// MP4 track streams: sample tables read a window at a time through handles
// of their own; H.264 samples leave with start codes in place of lengths.
#include <stdlib.h>
#include <string.h>

#include "mp4_internal.h"
#include "sthmb/sthmb_tag.h"

namespace {
bool ok(const smp4fds *s) {
  return sthmb_tag_ok(s, SMP4FDS_TAG);
}
// A const_size of 0 means that sizes vary and come from the stsz table. Otherwise tbl[kStsz] stays
// unopened and must not be read.
bool listed(const smp4fds *s) {
  return s->track.const_size == 0;
}

void tbl_close(mp4_tbl *r) {
  smp4fd_rdbuf_deinit(&r->buf);
  if (r->handle != nullptr) r->ops->close(r->handle);
  *r = mp4_tbl{};
}

// On failure no handle is left open, so the caller has nothing to undo. An empty table fails too,
// because the seek to entry 0 is then out of range. ops is kept as a pointer and must outlive the
// record.
int tbl_open(mp4_tbl *r, const mfal_ops *ops, const mp4_table &t) {
  *r = mp4_tbl{};
  r->count = t.count;
  r->offset = t.offset;
  r->entry_size = t.entry_size;
  r->decode = t.decode;
  r->ops = ops;
  if (t.entry_size < 1 || t.decode == nullptr) return -1;
  r->window_entries = 1024 / t.entry_size;
  if (r->window_entries > t.count) r->window_entries = t.count;
  r->handle = ops->open(ops, 0);
  if (r->handle == nullptr || mp4_tbl_seek(r, 0) != 0) {
    tbl_close(r);
    return -1;
  }
  return 0;
}

// Works on a half-built stream as well, since calloc left the handles not yet opened null. It must
// run before s is freed, as the tables' ops pointer aims at s->ops.
void deinit(smp4fds *s) {
  for (mp4_tbl &r : s->tbl) {
    if (r.handle != nullptr || r.buf.heap != nullptr) tbl_close(&r);
  }
  if (s->data != nullptr) s->ops.close(s->data);
  s->data = nullptr;
  mp4_sh_deinit(&s->track);
}

// Swaps *p for a heap copy of its bytes; null stays null and counts as success. On failure *p
// becomes null, so the source's pointer cannot be freed through the copy.
template <typename T>
bool dup(T **p, size_t bytes) {
  if (*p == nullptr) return true;
  void *c = malloc(bytes > 0 ? bytes : 1);
  if (c == nullptr) {
    *p = nullptr;
    return false;
  }
  memcpy(c, *p, bytes);
  *p = static_cast<T *>(c);
  return true;
}

// Deep copy of what the track record owns; pointers not copied are cleared so
// that the copy can always be released.
bool copy_track(smp4fd_sh *dst, const smp4fd_sh &src) {
  *dst = src;
  dst->esds = nullptr;
  dst->config = nullptr;
  dst->sync = nullptr;
  dst->entries = nullptr;
  smp4fd_sh tmp = src;
  if (!dup(&tmp.esds, sizeof(smp4fd_esds))) return false;
  dst->esds = tmp.esds;
  if (!dup(&tmp.config, static_cast<size_t>(src.config_len))) return false;
  dst->config = tmp.config;
  if (!dup(&tmp.sync, static_cast<size_t>(src.sync_count) * 4)) return false;
  dst->sync = tmp.sync;
  if (src.entries != nullptr) {
    dst->entries = static_cast<uint8_t **>(
        calloc(static_cast<size_t>(src.entry_count) + 1, sizeof(uint8_t *)));
    if (dst->entries == nullptr) return false;
    for (int i = 0; i < src.entry_count; ++i) {
      uint8_t *e = src.entries[i];
      if (e != nullptr && !dup(&e, kVidEntry)) return false;
      dst->entries[i] = e;
    }
  }
  return true;
}

int read_exact(smp4fds *s, void *buf, int n) {
  return n <= 0 || s->ops.read(s->data, buf, n) == n ? 0 : -1;
}

int skip(smp4fds *s, int64_t n) {
  return n <= 0 || s->ops.skip(s->data, &n) == 0 ? 0 : -1;
}

// Delivers the current sample; *size becomes its size with start codes.
int sample_data(smp4fds *s, uint8_t *buf, int bufsize, int *size) {
  int32_t sz = s->size;
  if (sz <= 0) {
    *size = sz < 0 ? 0 : sz;
    return 0;
  }
  int L = s->track.nal_len;
  if (L == 0) {
    *size = sz;
    if (buf == nullptr) return 0;
    // The sample is skipped even when it does not fit, because smp4fds_get_frm moves to the next
    // sample on SMP4FD_ERR_BUFFER and the data handle has to follow.
    if (bufsize < sz) return skip(s, sz) == 0 ? SMP4FD_ERR_BUFFER : SMP4FD_ERR_HANDLE;
    return read_exact(s, buf, sz) == 0 ? 0 : SMP4FD_ERR_HANDLE;
  }
  int64_t mark;
  if (s->ops.tell(s->data, &mark) != 0) return SMP4FD_ERR_HANDLE;
  int64_t out = 0;
  int64_t rem = sz;
  int rc = 0;
  bool empty = false;
  static const uint8_t kStart[4] = {0, 0, 0, 1};
  while (rem > 0) {
    // A unit needs its L length bytes and at least one byte more; a shorter rest makes the whole
    // sample count as empty.
    if (rem - L < 1) {
      empty = true;
      break;
    }
    if (buf != nullptr) {
      // Every start code is checked against the buffer before it is written.
      if (out + 4 > bufsize) {
        rc = SMP4FD_ERR_BUFFER;
        break;
      }
      memcpy(buf + out, kStart, 4);
    }
    uint8_t lb[4];
    if (read_exact(s, lb, L) != 0) {
      empty = true;
      break;
    }
    int64_t n = 0;
    for (int i = 0; i < L; ++i) n = (n << 8) | lb[i];
    if (n > rem - L) n = rem - L;
    if (buf != nullptr) {
      if (out + 4 + n > bufsize) {
        rc = SMP4FD_ERR_BUFFER;
        break;
      }
      if (read_exact(s, buf + out + 4, static_cast<int>(n)) != 0) {
        empty = true;
        break;
      }
    } else if (skip(s, n) != 0) {
      empty = true;
      break;
    }
    // Each L-byte length becomes a 4-byte start code. With L = 2, a 12-byte sample holding units
    // of 3 and 5 bytes gives out = 7, then 16, while rem goes 12, 7, 0.
    out += 4 + n;
    rem -= L + n;
  }
  if (empty) out = 0;
  // A size query returns to the sample's start so that the next call can deliver it. A delivery
  // goes to the sample's end wherever the loop stopped, since the next sample of the chunk is read
  // from there.
  int64_t back = buf == nullptr ? mark : mp4_add(mark, sz);
  if (s->ops.seek(s->data, &back) != 0) return SMP4FD_ERR_HANDLE;
  *size = out > INT32_MAX ? INT32_MAX : static_cast<int>(out);
  if (empty) return 0;
  if (rc != 0) return rc;
  return buf != nullptr && *size > bufsize ? SMP4FD_ERR_BUFFER : 0;
}

int sample_next(smp4fds *s) {
  if (s->sample >= s->track.stsz.count) return -1;
  s->time = mp4_add(s->time, s->duration);
  if (s->left_in_time > 0) s->left_in_time--;
  if (s->left_in_chunk > 0) s->left_in_chunk--;
  s->sample++;
  return 0;
}
}  // namespace

// The result is in 100 ns units, like the track duration: a delta of 3000 at a timescale of 30000
// is 0.1 s, or 1000000.
int64_t mp4_delta_time(uint32_t delta, int64_t timescale) {
  return static_cast<int64_t>(sflv_conv_time(delta, static_cast<uint64_t>(timescale)));
}

int mp4_tbl_seek(mp4_tbl *r, int32_t n) {
  if (n < 0 || n >= r->count) return -1;
  int64_t p = r->offset + int64_t{n} * r->entry_size;
  if (r->ops->seek(r->handle, &p) != 0) return -1;
  r->left = 0;
  return 0;
}

// Entries come out in sequence: n checks the range and sizes the window, but the entry returned is
// the one at the cursor. Call mp4_tbl_seek before reading out of order. Returns 1 for an index
// outside the table and -1 on a read failure, and mp4_sample_offset tells the two apart.
int mp4_tbl_read(mp4_tbl *r, uint32_t *out, int32_t n) {
  if (r->count == 0 || n < 0 || n >= r->count) return 1;
  if (r->left == 0) {
    int32_t k = r->count - n < r->window_entries ? r->count - n : r->window_entries;
    if (smp4fd_rdbuf_init(&r->buf, k * r->entry_size, r->ops, r->handle, 1) != 0) return -1;
    r->left = k;
  }
  uint8_t *e = r->buf.rb.cursor;
  if (sflvd_rdbuf_read(&r->buf.rb, nullptr, r->entry_size) != 0) return -1;
  r->decode(e, out);
  r->left--;
  return 0;
}

int mp4_load_chunk(smp4fds *s) {
  uint32_t off[3] = {0, 0, 0};
  int rc = mp4_tbl_read(&s->tbl[kStco], off, s->chunk);
  if (rc != 0) return rc;
  if (s->track.chunk_offset_size == 8) {
    uint64_t v;
    // dec_u64 laid the 64-bit value over two words in host order; memcpy takes it back the same
    // way.
    memcpy(&v, off, sizeof v);
    s->chunk_offset = v > INT64_MAX ? INT64_MAX : static_cast<int64_t>(v);
  } else {
    s->chunk_offset = off[0];
  }
  s->chunk++;
  return s->ops.seek(s->data, &s->chunk_offset) == 0 ? 0 : -1;
}

int mp4_start(smp4fds *s) {
  s->time = s->duration = 0;
  s->next_stsc = s->next_stts = 0;
  s->left_in_chunk = s->left_in_time = 0;
  s->sample = s->chunk = 0;
  memset(s->run, 0, sizeof s->run);
  memset(s->next_run, 0, sizeof s->next_run);
  int rc = 0;
  for (int i = 0; i < 4; ++i) {
    if (s->tbl[i].handle != nullptr && mp4_tbl_seek(&s->tbl[i], 0) != 0) rc = -1;
  }
  int32_t chunks = s->track.stco.count;
  if (s->tbl[kStsc].count == 0) {
    s->run[0] = 0;
    s->run[1] = 1;
    s->run[2] = 1;
    s->next_run[0] = chunks;
  } else {
    uint32_t e[3];
    if (mp4_tbl_read(&s->tbl[kStsc], e, 0) != 0) rc = -1;
    memcpy(s->run, e, sizeof e);
    if (s->tbl[kStsc].count > 1 && mp4_tbl_read(&s->tbl[kStsc], e, 1) == 0) {
      memcpy(s->next_run, e, sizeof e);
    } else {
      s->next_run[0] = chunks;
      s->next_run[1] = 1;
    }
  }
  s->next_stsc = 2;
  s->pending = 1;
  return rc;
}

// Prepares the current sample: its size, its duration and, at a chunk boundary, the data position.
// Inside a chunk the handle already stands at the sample, left there by sample_data. Run it once
// per sample, as the stsz read consumes an entry; smp4fds_get_frm guards this with pending.
int mp4_sample_offset(smp4fds *s) {
  const smp4fd_sh &t = s->track;
  if (s->sample >= t.stsz.count) return -1;
  if (!listed(s)) s->size = t.const_size;
  if (s->left_in_time == 0) {
    uint32_t e[2];
    if (mp4_tbl_read(&s->tbl[kStts], e, s->next_stts) == 0) {
      s->next_stts++;
      s->time_entry[0] = e[0];
      s->time_entry[1] = e[1];
      s->left_in_time = e[0] > INT32_MAX ? INT32_MAX : static_cast<int32_t>(e[0]);
      s->duration = mp4_delta_time(e[1], t.timescale);
      // A zero delta falls back to the average: a duration of 100000000 over 250 samples gives
      // 400000 each.
      if (s->duration == 0 && t.stsz.count > 0) s->duration = t.duration / t.stsz.count;
    }
  }
  if (s->left_in_chunk == 0) {
    // Runs are keyed by their first chunk. With decoded entries {0, 3, 1} and {2, 2, 1} and five
    // chunks, chunks 0 and 1 hold 3 samples each; at chunk 2 the second run takes over with 2, and
    // next_run[0] becomes 5.
    if (s->chunk == s->next_run[0]) {
      if (s->tbl[kStsc].count == 0) return -1;
      memcpy(s->run, s->next_run, sizeof s->run);
      uint32_t e[3];
      int rc = mp4_tbl_read(&s->tbl[kStsc], e, s->next_stsc);
      if (rc == 0) {
        memcpy(s->next_run, e, sizeof e);
      } else {
        s->next_run[0] = t.stco.count;
        if (rc == 1) s->next_run[1] = 1;
      }
      s->next_stsc++;
    }
    s->left_in_chunk = s->run[1];
    int rc = mp4_load_chunk(s);
    if (rc != 0) return rc;
  }
  if (listed(s)) {
    uint32_t v;
    if (mp4_tbl_read(&s->tbl[kStsz], &v, s->sample) != 0) return -1;
    s->size = v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
  }
  return 0;
}

extern "C" {

// Builds the stream in steps, each run only if the ones before it worked. The tables get handles
// apart from the one for sample data, so table reads do not move the data position. A failure
// after the allocation ends in deinit and SMP4FD_ERR_PARSE.
smp4fds *smp4fds_open(smp4fd *d, int i, int *err) {
  if (!sthmb_tag_ok(d, SMP4FD_TAG)) return nullptr;
  auto fail = [err](int code) -> smp4fds * {
    if (err != nullptr) *err = code;
    return nullptr;
  };
  if (i < 0 || i >= d->track_count || d->tracks[i].timescale == 0) return fail(SMP4FD_ERR_PARSE);
  auto *s = static_cast<smp4fds *>(calloc(1, sizeof(smp4fds)));
  if (s == nullptr) return fail(SMP4FD_ERR_MEMORY);
  const smp4fd_sh &t = d->tracks[i];
  s->ops = d->ops;
  bool good = t.timescale > 0 && copy_track(&s->track, t);
  good = good && (s->data = s->ops.open(&s->ops, 2)) != nullptr;
  good = good && tbl_open(&s->tbl[kStco], &s->ops, t.stco) == 0;
  good = good && tbl_open(&s->tbl[kStsc], &s->ops, t.stsc) == 0;
  good = good && tbl_open(&s->tbl[kStts], &s->ops, t.stts) == 0;
  if (good && t.const_size == 0) good = tbl_open(&s->tbl[kStsz], &s->ops, t.stsz) == 0;
  good = good &&
         (t.handler == MP4_FCC('v', 'i', 'd', 'e') || t.handler == MP4_FCC('s', 'o', 'u', 'n'));
  if (good) {
    sthmb_tag_set(s, SMP4FDS_TAG, s);
    good = mp4_start(s) == 0;
  }
  if (!good) {
    deinit(s);
    free(s);
    return fail(SMP4FD_ERR_PARSE);
  }
  if (err != nullptr) *err = 0;
  return s;
}

void smp4fds_close(smp4fds *s) {
  if (!ok(s)) return;
  deinit(s);
  s->tag = 0;
  s->self = nullptr;
  free(s);
}

// A call with buf null reports size and times and stays on the sample, with pending clear so that
// the tables are not read twice. A call with a buffer delivers and moves on, also when the buffer
// was too small.
int smp4fds_get_frm(smp4fds *s, void *buf, int bufsize, int *size, int64_t *t_start,
                    int64_t *t_end) {
  if (!ok(s) || size == nullptr) return SMP4FD_ERR_HANDLE;
  if (s->pending) {
    if (mp4_sample_offset(s) != 0) return SMP4FD_END;
    s->pending = 0;
  }
  int rc = sample_data(s, static_cast<uint8_t *>(buf), bufsize, size);
  if (t_start != nullptr) *t_start = s->time;
  if (t_end != nullptr) *t_end = mp4_add(s->time, s->duration);
  if (buf == nullptr) return rc;
  if (rc == 0 || rc == SMP4FD_ERR_BUFFER) {
    if (sample_next(s) != 0) {
      s->pending = 1;
      return SMP4FD_END;
    }
  }
  s->pending = 1;
  return rc;
}

// Mode 0 goes to a time from 0 to the track duration, both included; modes 1 and 2 step through
// mp4_seek_keyfrm with +1 and -1. After a move, pending makes the next smp4fds_get_frm load the
// sample.
int smp4fds_seek(smp4fds *s, const int64_t *time_in, int64_t *time_out, int mode) {
  if (!ok(s)) return SMP4FD_ERR_HANDLE;
  const smp4fd_sh &t = s->track;
  if (mode == 1 || mode == 2) {
    if (mp4_seek_keyfrm(s, mode == 1 ? 1 : -1) != 0) return SMP4FD_END;
    s->pending = 1;
    if (time_out != nullptr) *time_out = s->time;
    return 0;
  }
  if (mode != 0) return SMP4FD_ERR_HANDLE;
  if (time_in == nullptr || *time_in < 0 || *time_in > t.duration) return SMP4FD_ERR_HANDLE;
  if (*time_in == 0) {
    if (time_out != nullptr) *time_out = 0;
    return mp4_start(s) == 0 ? 0 : SMP4FD_ERR_HANDLE;
  }
  if (t.seek == nullptr || t.seek(s, *time_in) < 0) return SMP4FD_ERR_NOSYNC;
  s->pending = 1;
  if (time_out != nullptr) *time_out = s->time;
  return 0;
}

int smp4fds_get_info_vid(smp4fds *s, smp4fd_info_vid *out) {
  if (!ok(s) || out == nullptr) return SMP4FD_ERR_HANDLE;
  *out = s->track.vid;
  return 0;
}

int smp4fds_get_info_aud(smp4fds *s, smp4fd_info_aud *out) {
  if (!ok(s) || out == nullptr) return SMP4FD_ERR_HANDLE;
  *out = s->track.aud;
  return 0;
}

int smp4fds_get_format(smp4fds *s, void *buf, int *len) {
  if (!ok(s) || len == nullptr) return SMP4FD_ERR_HANDLE;
  *len = s->track.config != nullptr ? s->track.config_len : 0;
  if (buf != nullptr && *len > 0) memcpy(buf, s->track.config, static_cast<size_t>(*len));
  return 0;
}
}
