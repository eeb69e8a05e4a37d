// Matroska seeking: the cue table read at the first seek, the search by
// time, the three seek modes on the file's shared cue index, and the count of
// Clusters.
#include <stdlib.h>
#include <string.h>

#include "mkv_walk.h"
#include "sthmb/sthmb_tag.h"

namespace {
// Converts ticks of timecode_scale nanoseconds to units of 100 ns. With a scale of 1000000, 5000
// ticks are 5000000000 ns and give 50000000.
int64_t cue_time(const smkvd *d, uint64_t ticks) {
  uint64_t scale = d->info.timecode_scale;
  // Divides instead of multiplying, so the test itself cannot overflow. Larger tick counts all
  // give INT64_MAX / 100, the highest value the normal path can reach, which keeps ascending times
  // in order for the search.
  if (scale != 0 && ticks > static_cast<uint64_t>(INT64_MAX) / scale) return INT64_MAX / 100;
  return static_cast<int64_t>(scale * ticks) / 100;
}

int parse_cuetrackpositions(smkvd *d, win_io *io, smkvd_cue *c) {
  int rc = mkv_walk(io, c->ctp_data, c->ctp_size, false,
                    [&](uint32_t id, uint64_t, uint64_t, uint64_t sz) {
                      uint64_t v;
                      switch (id) {
                        case kIdCueTrack:
                          if (mkv_read_uint(io, sz, &v) != 0) return -1;
                          c->track = static_cast<uint32_t>(v);
                          return 0;
                        case kIdCueClusterPosition:
                          if (mkv_read_uint(io, sz, &c->cluster_position) != 0) return -1;
                          // Only the first position is noted. Later cues find first_cue_read set,
                          // as does this whole walk if parse_cues_first already ran during the
                          // header parse.
                          if (!d->first_cue_read) {
                            d->first_cue_cluster = c->cluster_position;
                            d->first_cue_read = 1;
                            d->first_cue_found = 1;
                          }
                          return 0;
                        case kIdCueBlockNumber:
                          if (mkv_read_uint(io, sz, &v) != 0) return -1;
                          c->block_number = static_cast<uint32_t>(v);
                          return 0;
                        default:
                          return 0;
                      }
                    });
  return rc == 0 ? 0 : -1;
}

int parse_cuepoint(smkvd *d, win_io *io, smkvd_cue *c) {
  int rc =
      mkv_walk(io, c->data, c->size, true, [&](uint32_t id, uint64_t, uint64_t at, uint64_t sz) {
        if (id == kIdCueTime) return mkv_read_uint(io, sz, &c->time);
        // Only the first CueTrackPositions of a cue point counts; those that follow, for other
        // tracks, are passed over.
        if (id != kIdCueTrackPositions || c->has_positions) return 0;
        c->ctp_data = at;
        c->ctp_size = static_cast<uint32_t>(sz);
        c->has_positions = 1;
        return parse_cuetrackpositions(d, io, c);
      });
  return rc == 0 ? 0 : -1;
}

// Replaces the table with a larger copy. On failure the old table and its capacity stay valid, so
// the cues read so far are not lost.
bool grow(smkvd *d) {
  // Doubling keeps a long table's reading linear.
  uint32_t cap = d->cue_capacity == 0 ? 256 : d->cue_capacity * 2;
  // Capacities run 256, 512, 1024 and so on. Doubling 0x80000000 wraps to 0, which the first test
  // catches; the second keeps the byte count within 32 bits.
  if (cap <= d->cue_capacity || cap > UINT32_MAX / sizeof(smkvd_cue)) return false;
  auto *t = static_cast<smkvd_cue *>(malloc(cap * sizeof(smkvd_cue)));
  if (t == nullptr) return false;
  if (d->cue_count > 0) memcpy(t, d->cues, d->cue_count * sizeof(smkvd_cue));
  free(d->cues);
  d->cues = t;
  d->cue_capacity = cap;
  return true;
}
}  // namespace

// Restarts the count but keeps the allocated table for reuse.
int parse_cues(smkvd *d, win_io *io, smkvd_elem *e) {
  d->cue_count = 0;
  int rc =
      mkv_walk(io, e->data, e->size, true, [&](uint32_t id, uint64_t, uint64_t at, uint64_t sz) {
        if (id != kIdCuePoint) return 0;
        // Has to come before the reference below is taken, because grow moves the table.
        if (d->cue_count == d->cue_capacity && !grow(d)) return -1;
        smkvd_cue &c = d->cues[d->cue_count];
        c = smkvd_cue{};
        c.data = at;
        c.size = static_cast<uint32_t>(sz);
        if (parse_cuepoint(d, io, &c) != 0) return -1;
        ++d->cue_count;
        return 0;
      });
  return rc == 0 ? 0 : -1;
}

// Index of the last cue at or before time, or -1 if time precedes them all or the table is empty.
// Cue times must ascend. For times 0, 50, 100 and a search for 70, mid is 1 (50), so lo becomes 1;
// then mid is 2 (100), so hi becomes 2, and 1 is returned.
int smkvd_get_searchidx(smkvd *d, int64_t time) {
  int64_t lo = -1, hi = d->cue_count;
  while (hi - lo > 1) {
    int64_t mid = (lo + hi) >> 1;
    int64_t t = cue_time(d, d->cues[mid].time);
    if (time > t) {
      lo = mid;
    } else if (time < t) {
      hi = mid;
    } else {
      return static_cast<int>(mid);
    }
  }
  return static_cast<int>(lo);
}

// Counts the Clusters that follow one another from the saved first one, stopping at the first
// other element. It uses the stream's own handle, so the read position is moved afterwards.
int get_strm_cluster_cnt(smkvds *s) {
  smkvd_cluster &c = s->cursor;
  c.data = c.saved_data;
  c.size = c.saved_size;
  if (parse_cluster(&s->io, &c) != 0) return -1;
  int count = 1;
  uint64_t data = c.data, size = c.size;
  int rc = count;
  for (;;) {
    wio_seek(&s->io, mkv_add(data, size));
    uint32_t id;
    uint64_t sz;
    if (mkv_read_header(&s->io, false, &id, &sz) != 0) {
      rc = -1;
      break;
    }
    if (id != kIdCluster) break;
    // Works on a copy, so that c keeps its own fields while the loop steps on; only next_block is
    // carried back.
    smkvd_cluster next = c;
    next.data = s->io.pos;
    next.size = static_cast<uint32_t>(sz);
    if (parse_cluster(&s->io, &next) != 0) {
      rc = -1;
      break;
    }
    c.next_block = next.next_block;
    data = next.data;
    size = next.size;
    rc = ++count;
  }
  // Every way out of the loop passes here and points the cursor back at the first Cluster.
  c.data = c.saved_data;
  c.size = c.saved_size;
  return rc;
}

extern "C" int smkvds_seek(smkvds *s, const int64_t *time_in, int64_t *time_out, int mode) {
  if (!sthmb_tag_ok_at(s, offsetof(smkvds, tag), SMKVDS_TAG)) return SMKVD_ERR_HANDLE;
  if (!s->open) return SMKVD_ERR_NOTOPEN;
  if (mode == 0 && time_in == nullptr) return SMKVD_ERR_HANDLE;
  smkvd *d = s->owner;
  s->prev_start = 0;
  // Time 0 needs no Cues: the cursor returns to the saved first Cluster. On this path time_out may
  // be null and is not written, and the shared cue index does not move.
  if (mode == 0 && *time_in == 0) {
    smkvd_cluster &c = s->cursor;
    c.data = c.saved_data;
    c.size = c.saved_size;
    if (parse_cluster(&s->io, &c) != 0) return SMKVD_ERR_READ;
    s->base_time = 0;
    s->counter = 0;
    s->pending = 0;
    return 0;
  }
  if (d->cues_present && !d->cue_table_read) {
    if (parse_cues(d, &s->io, &d->cues_elem) != 0) return SMKVD_ERR_UNSUPPORTED;
    // Set only after a complete read, so a failed one is tried again at the next seek.
    d->cue_table_read = 1;
  }
  // No cue point to go to: a file without Cues, or an empty table.
  if (!d->cues_present || d->cue_count == 0) return SMKVD_ERR_UNSUPPORTED;
  if (mode < 0 || mode > 2) return SMKVD_ERR_UNSUPPORTED;
  if (time_out == nullptr) return SMKVD_ERR_HANDLE;
  if (mode == 1) {
    // Stepping stops at the last cue, so a further call selects that cue again; mode 2 does the
    // same at cue 0.
    if (d->cue_index + 1 < d->cue_count) ++d->cue_index;
  } else if (mode == 2) {
    if (d->cue_index > 0) --d->cue_index;
  } else {
    int k = smkvd_get_searchidx(d, *time_in);
    d->cue_index = k < 0 ? 0 : static_cast<uint32_t>(k);  // before the first: the first
  }
  // The index is shared by all track handles of the file. The count was checked to be nonzero
  // above, so the subtraction cannot wrap.
  if (d->cue_index >= d->cue_count) d->cue_index = d->cue_count - 1;
  const smkvd_cue &cue = d->cues[d->cue_index];
  *time_out = cue_time(d, cue.time);
  uint64_t at = mkv_add(d->segment_base, cue.cluster_position);
  wio_seek(&s->io, at);
  uint32_t id;
  uint64_t size;
  if (mkv_read_header(&s->io, true, &id, &size) != 0) return SMKVD_ERR_READ;
  // Returns before the cursor, counter and base time are touched, although the cue index and
  // *time_out have already changed.
  if (id != kIdCluster) return SMKVD_END;
  s->skip = 1;
  s->counter = 0;
  s->base_time = *time_out;
  s->pending = 0;
  smkvd_cluster &c = s->cursor;
  c.pos = at;
  c.data = s->io.pos;
  c.size = static_cast<uint32_t>(size);
  if (parse_cluster(&s->io, &c) != 0) return SMKVD_ERR_UNSUPPORTED;
  return 0;
}
