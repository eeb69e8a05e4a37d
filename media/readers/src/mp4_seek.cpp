// MP4 track stream positioning: time and sample lookups over the tables, and
// the key-frame searches with and without a sync table.
#include <string.h>

#include "mp4_internal.h"
#include "qorvcmn/scmn_mt.h"

namespace {
// True when sizes vary and must be read from the size table.
bool listed(const smp4fds *s) {
  return s->track.const_size == 0;
}

// A per-sample duration that rounds to 0 is taken as 1: it is divided by.
int64_t per_sample(uint32_t delta, int64_t timescale) {
  int64_t d = mp4_delta_time(delta, timescale);
  return d > 0 ? d : 1;
}

// Finds the chunk holding sample k by adding up whole runs. With entries (chunk 0, 3 samples) and
// (chunk 2, 1 sample), the first run covers 2 x 3 = 6 samples; sample 4 lies in chunk 0 + 4 / 3 =
// 1 with 3 - 1 = 2 samples left, itself included.
int sample_to_chunk(smp4fds *s, uint32_t k) {
  mp4_tbl *r = &s->tbl[kStsc];
  int32_t chunks = s->track.stco.count;
  uint32_t cur[3], next[3];
  if (mp4_tbl_seek(r, 0) != 0 || mp4_tbl_read(r, cur, 0) != 0) return -1;
  int32_t idx = 1;
  auto load_next = [&]() {
    if (idx < r->count && mp4_tbl_read(r, next, idx) == 0) return;
    next[0] = static_cast<uint32_t>(chunks);
    next[1] = 1;
    next[2] = 0;
  };
  load_next();
  uint64_t before = 0;
  for (;;) {
    // A run of zero or negative length means that the entries are out of order or point past the
    // last chunk.
    int64_t n_chunks = int64_t{static_cast<int32_t>(next[0])} - static_cast<int32_t>(cur[0]);
    // Samples per chunk are kept as signed 32-bit counts; more is a corrupt table.
    if (n_chunks <= 0 || cur[1] == 0 || cur[1] > INT32_MAX) return -1;
    uint64_t in_run = static_cast<uint64_t>(n_chunks) * cur[1];
    if (k < before + in_run) {
      uint64_t into = k - before;
      s->chunk = static_cast<int32_t>(cur[0] + into / cur[1]);
      s->left_in_chunk = static_cast<int32_t>(cur[1] - into % cur[1]);
      memcpy(s->run, cur, sizeof cur);
      memcpy(s->next_run, next, sizeof next);
      s->next_stsc = idx + 1;
      return 0;
    }
    before += in_run;
    // cur was the last real entry, so k lies beyond the samples the table covers.
    if (idx >= r->count) return -1;
    memcpy(cur, next, sizeof cur);
    ++idx;
    load_next();
  }
}

// Moves the data handle over the m samples before k by adding their sizes and skipping once. m
// must not exceed k, which mp4_seek_core checks; for k = 7 and m = 2 the sizes of samples 5 and 6
// are added.
int skip_sizes(smp4fds *s, uint32_t k, uint32_t m) {
  int64_t total = 0;
  if (m == 0) return 0;
  mp4_tbl *r = &s->tbl[kStsz];
  if (mp4_tbl_seek(r, static_cast<int32_t>(k - m)) != 0) return -1;
  for (uint32_t i = k - m; i < k; ++i) {
    uint32_t v;
    if (mp4_tbl_read(r, &v, static_cast<int32_t>(i)) != 0) return -1;
    total += v;
  }
  return total <= 0 || s->ops.skip(s->data, &total) == 0 ? 0 : -1;
}

// First bytes of the current sample for the key-frame test, H.264 lengths
// turned into start codes as far as the output goes.
int key_data(smp4fds *s, uint8_t *out, int *n) {
  // `out` must hold 128 bytes. The read moves the data handle into the sample, so the caller has
  // to position it again before the sample itself is read.
  uint8_t raw[128];
  int want = s->size < 128 ? s->size : 128;
  *n = 0;
  if (want <= 0) return 0;
  if (s->ops.read(s->data, raw, want) != want) return -1;
  int L = s->track.nal_len;
  if (L == 0) {
    memcpy(out, raw, static_cast<size_t>(want));
    *n = want;
    return 0;
  }
  int i = 0, o = 0;
  while (i + L <= want && o + 4 <= 128) {
    uint32_t len = 0;
    for (int j = 0; j < L; ++j) len = (len << 8) | raw[i + j];
    i += L;
    static const uint8_t kStart[4] = {0, 0, 0, 1};
    memcpy(out + o, kStart, 4);
    o += 4;
    uint32_t c = static_cast<uint32_t>(want - i);
    // The NAL is cut to the bytes that were read, then to the room left in `out`. The second cut
    // matters for prefixes shorter than 4 bytes, where each start code makes the output longer
    // than the input.
    if (len < c) c = len;
    if (c > static_cast<uint32_t>(128 - o)) c = static_cast<uint32_t>(128 - o);
    memcpy(out + o, raw + i, c);
    o += static_cast<int>(c);
    i += static_cast<int>(c);
  }
  *n = o;
  return 0;
}

// The first group of codecs needs no look at the data, as each of their samples can start
// decoding. A codec not listed gives false, so the backward search finds no key frame for it.
bool is_key(smp4fds *s, const uint8_t *b, int n) {
  uint32_t c = s->track.codec;
  if (c == 0xFF || c == 0x55 || c == MP4_FCC('m', 'p', '4', 'a') ||
      c == MP4_FCC('s', 'a', 'w', 'b') || c == MP4_FCC('s', 'a', 'm', 'r') ||
      c == MP4_FCC('s', 'q', 'c', 'p')) {
    return true;
  }
  if (mp4_is_h264(c)) return scmn_is_vkeyfrm(MT_VID_H264, b, n) != 0;
  if (c == MP4_FCC('m', '4', 's', '2') || c == MP4_FCC('m', 'p', '4', 'v')) {
    return scmn_is_vkeyfrm(MT_VID_MPEG4, b, n) != 0;
  }
  if (c == MP4_FCC('s', '2', '6', '3') || c == MP4_FCC('h', '2', '6', '3')) {
    return scmn_is_vkeyfrm(MT_VID_H263, b, n) != 0;
  }
  return false;
}

// Index j with T[j] <= S < T[j+1], the last entry for every S >= last; -1
// when S lies before the first entry.
int sync_find(const smp4fd_sh &t, uint32_t S) {
  int lo = 0, hi = t.sync_count - 1;
  uint32_t last = t.sync[t.sync_count - 1];
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    uint32_t v = t.sync[mid];
    int c;
    if (S < v) {
      c = -1;
    } else if (S == v) {
      c = 0;
    } else if (S >= last) {
      c = mid == t.sync_count - 1 ? 0 : 1;
    } else {
      // mid + 1 is within the table: here v <= S < last, so mid cannot be the last index.
      c = t.sync[mid + 1] <= S ? 1 : 0;
    }
    if (c == 0) return mid;
    if (c > 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return -1;
}

// Puts the position one past the last sample, the state left by seeks that fail or go beyond the
// end.
void to_end(smp4fds *s) {
  s->sample = s->track.stsz.count;
}
}  // namespace

// Finds the sample playing at t and sets the timing fields only; the data position is left to
// mp4_seek_core. With 10 samples of 100 followed by 5 of 200, t = 1250 passes the first entry (A =
// 1000, B = 10) and gives sample 11, time 1200 and 4 samples left in the entry.
int mp4_time_to_sample(smp4fds *s, int64_t t) {
  mp4_tbl *r = &s->tbl[kStts];
  uint32_t e[2];
  if (mp4_tbl_seek(r, 0) != 0 || mp4_tbl_read(r, e, 0) != 0) return -1;
  int64_t D = per_sample(e[1], s->track.timescale);
  int64_t A = 0;
  uint64_t B = 0;
  int32_t idx = 0;
  if (r->count > 1 && mp4_mul(e[0], D) <= t) {
    for (;;) {
      int64_t span = mp4_mul(e[0], D);
      // The last entry is open-ended: a later t is still divided by its duration, which can give a
      // sample past the entry. left_in_time is then held at 0.
      if (idx + 1 >= r->count || mp4_add(A, span) > t) break;
      A = mp4_add(A, span);
      B += e[0];
      ++idx;
      if (mp4_tbl_read(r, e, idx) != 0) return -1;
      D = per_sample(e[1], s->track.timescale);
    }
  }
  int64_t n = (t - A) / D;
  uint64_t k = B + static_cast<uint64_t>(n);
  s->sample = k > INT32_MAX ? INT32_MAX : static_cast<int32_t>(k);
  s->time = mp4_add(A, mp4_mul(n, D));
  s->duration = D;
  int64_t left = static_cast<int64_t>(e[0]) - n;
  s->left_in_time = left > 0 ? static_cast<int32_t>(left) : 0;
  s->time_entry[0] = e[0];
  s->time_entry[1] = e[1];
  s->next_stts = idx + 1;
  return 0;
}

// The reverse lookup, from sample to start time. The stream's fields are written only once the
// entry is found, so a k past the table returns -1 with them unchanged.
int mp4_sample_to_time(smp4fds *s, uint32_t k) {
  mp4_tbl *r = &s->tbl[kStts];
  if (mp4_tbl_seek(r, 0) != 0) return -1;
  int64_t sum = 0;
  uint64_t B = 0;
  for (int32_t idx = 0; idx < r->count; ++idx) {
    uint32_t e[2];
    if (mp4_tbl_read(r, e, idx) != 0) return -1;
    if (k < B + e[0]) {
      int64_t D = per_sample(e[1], s->track.timescale);
      s->time = mp4_add(sum, mp4_mul(static_cast<int64_t>(k - B), D));
      s->duration = D;
      s->left_in_time = static_cast<int32_t>(e[0] - (k - B));
      s->sample = static_cast<int32_t>(k);
      s->time_entry[0] = e[0];
      s->time_entry[1] = e[1];
      s->next_stts = idx + 1;
      return 0;
    }
    // The ticks of a passed entry are converted in one go, so rounding happens once per entry and
    // not once per sample.
    uint64_t span =
        sflv_conv_time(uint64_t{e[0]} * e[1], static_cast<uint64_t>(s->track.timescale));
    sum = mp4_add(sum, span > INT64_MAX ? INT64_MAX : static_cast<int64_t>(span));
    B += e[0];
  }
  return -1;
}

// Places the data handle on the first byte of sample k: the chunk is found, its offset loaded,
// then the samples before k are skipped. Timing is not touched, so callers set it with one of the
// time lookups first.
int mp4_seek_core(smp4fds *s, uint32_t k) {
  if (listed(s) && mp4_tbl_seek(&s->tbl[kStsz], static_cast<int32_t>(k)) != 0) return -1;
  if (sample_to_chunk(s, k) != 0) return -1;
  if (mp4_tbl_seek(&s->tbl[kStco], s->chunk) != 0 || mp4_load_chunk(s) != 0) return -1;
  // The samples of this chunk before k.
  const int64_t before = int64_t{s->run[1]} - s->left_in_chunk;
  if (before < 0 || before > k) return -1;
  uint32_t m = static_cast<uint32_t>(before);
  if (listed(s)) {
    if (skip_sizes(s, k, m) != 0) return -1;
    // skip_sizes has read through the size table, so it is put back on k for the next size read.
    if (mp4_tbl_seek(&s->tbl[kStsz], static_cast<int32_t>(k)) != 0) return -1;
  } else if (m > 0) {
    int64_t n = int64_t{s->track.const_size} * m;
    if (s->ops.skip(s->data, &n) != 0) return -1;
  }
  s->sample = static_cast<int32_t>(k);
  return 0;
}

int mp4_seek_keyfrm(smp4fds *s, int dir) {
  const smp4fd_sh &t = s->track;
  uint32_t S = static_cast<uint32_t>(s->sample);
  if (t.sync_count == 0 || t.sync == nullptr) {
    // Without a sync table every sample is a sync sample.
    uint32_t n = static_cast<uint32_t>(t.stsz.count);
    // After to_end S equals the sample count, and a step back then gives the last sample. S + 1
    // must stay below the count for a step forward.
    if (dir > 0 ? S + 1 >= n : S == 0 || S > n) return -1;
    uint32_t target = dir > 0 ? S + 1 : S - 1;
    return mp4_sample_to_time(s, target) == 0 && mp4_seek_core(s, target) == 0 ? 0 : -1;
  }
  uint32_t last = t.sync[t.sync_count - 1];
  uint32_t count = static_cast<uint32_t>(t.stsz.count);
  // Leaves only cases with an answer: a sync sample before S when going back, one after it when
  // going forward. This also keeps j + 1 below inside the table.
  if (dir < 0 ? !(S > 0 && S > t.sync[0]) : !(S + 1 < count && S < last)) return -1;
  int j = sync_find(t, S);
  if (j < 0) return -1;
  uint32_t target;
  if (dir > 0) {
    target = t.sync[j + 1];
  } else if (t.sync[j] == S) {
    if (j == 0) return -1;
    target = t.sync[j - 1];
  } else {
    target = t.sync[j];
  }
  if (mp4_sample_to_time(s, target) != 0 || mp4_seek_core(s, target) != 0) return -1;
  return 0;
}

// Lands on the sync sample at or before t, so the position may be earlier than asked for. A t at
// or past the duration, or a failed lookup, leaves the stream at its end.
int mp4_seek_stss(smp4fds *s, int64_t t) {
  const smp4fd_sh &tr = s->track;
  int j = -1;
  if (t < tr.duration && mp4_time_to_sample(s, t) == 0 && tr.sync_count > 0 && tr.sync != nullptr) {
    j = sync_find(tr, static_cast<uint32_t>(s->sample));
  }
  if (j >= 0) {
    uint32_t k = tr.sync[j];
    // When the sample found is itself a sync sample, mp4_time_to_sample has already set the right
    // timing and the second lookup is spared.
    bool same = k == static_cast<uint32_t>(s->sample);
    if ((same || mp4_sample_to_time(s, k) == 0) && mp4_seek_core(s, k) == 0) return 0;
  }
  to_end(s);
  return -1;
}

// Without a sync table, key frames are found by reading the samples themselves, from the one at t
// backwards.
int mp4_seek_nostss(smp4fds *s, int64_t t) {
  if (t >= s->track.duration) {
    to_end(s);
    return -1;
  }
  // The old position must be saved here, as mp4_time_to_sample overwrites s->sample.
  uint32_t P = static_cast<uint32_t>(s->sample);
  if (mp4_time_to_sample(s, t) != 0) {
    to_end(s);
    return -1;
  }
  if (s->track.seek_word == 0) return -1;
  uint32_t G = static_cast<uint32_t>(s->sample);
  // A forward seek does not search back past the old position: from P = 100 to G = 130 it tests
  // 130 down to 101 and settles for 101. A seek back from P = 200 tests 130 down to 1 and settles
  // for sample 0, which is taken untested.
  uint32_t lower = P < G ? P : 0;
  uint32_t fallback = P < G ? P + 1 : 0;
  uint32_t X = fallback;
  bool taken = G == 0;
  if (G > 0 && listed(s) && mp4_tbl_seek(&s->tbl[kStsz], static_cast<int32_t>(G)) != 0) {
    taken = true;  // the fallback
  }
  for (uint32_t k = G, tested = 0; !taken; --k) {
    if (k <= lower) {
      taken = true;
      break;
    }
    // Bounds the reading: after 256 samples without a key frame the seek fails and the stream is
    // left at its end.
    if (tested == 256) {
      to_end(s);
      return -1;
    }
    ++tested;
    uint8_t head[128];
    int n;
    // mp4_seek_core leaves both the data handle and the size table on k, so the size read here and
    // the bytes key_data reads belong to the same sample. `head` first serves as the buffer for
    // the size word.
    if (mp4_seek_core(s, k) != 0 ||
        (listed(s) && mp4_tbl_read(&s->tbl[kStsz], reinterpret_cast<uint32_t *>(head),
                                   static_cast<int32_t>(k)) != 0)) {
      taken = true;
      break;
    }
    if (listed(s)) {
      uint32_t v;
      memcpy(&v, head, sizeof v);
      s->size = v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
    } else {
      s->size = s->track.const_size;
    }
    if (key_data(s, head, &n) != 0) {
      taken = true;
      break;
    }
    if (is_key(s, head, n)) {
      X = k;
      taken = true;
    }
  }
  // The timing fields still describe G, so they are recomputed only for another sample. The data
  // position is always set again, because testing a sample reads into it.
  if ((X != G && mp4_sample_to_time(s, X) != 0) || mp4_seek_core(s, X) != 0) {
    to_end(s);
    return -1;
  }
  return 0;
}
