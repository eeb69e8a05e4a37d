// ASF seeking: by the Simple Index (next, previous, or the entry at or
// before a time), by the packet count of a lone audio stream, or by a crawl
// over the packets' send times with a backward search for a key frame; then
// a scan to the first key-frame start of the stream.
#include "asf_internal.h"
#include "sthmb/sthmb_tag.h"

namespace {
// total x time / span (unsigned 64-bit); a product past 64 bits, which no
// real file reaches, is taken in floating point instead of wrapping.
uint64_t scaled(uint64_t total, uint64_t time, uint64_t span) {
  if (span == 0) return 0;
  if (time == 0 || total <= UINT64_MAX / time) return total * time / span;
  double k = static_cast<double>(total) * static_cast<double>(time) / static_cast<double>(span);
  return k >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(k);
}

uint64_t span_of(const swmfd *d) {
  return d->fp.play_duration > d->fp.preroll ? d->fp.play_duration - d->fp.preroll : 0;
}

uint64_t packet_at(const swmfd *d, uint64_t k) {
  uint64_t step = d->fp.max_packet;
  if (step != 0 && k > (UINT64_MAX - d->first_packet) / step) return UINT64_MAX;
  return d->first_packet + k * step;
}

bool starts_key(const swmfds *s, const asf_payload &pl) {
  if (pl.stream != s->number) return false;
  if (s->kind != SWMFD_KIND_AUDIO && !pl.key) return false;
  return pl.compressed || pl.object_offset == 0;
}

// Walks the loaded packet's payloads from its first, to the stream's first
// key-frame start (1 with the payload's offset, index and time); counts the
// stream's payloads into *count.
int walk(swmfds *s, int *count, uint32_t *at, int32_t *index, int64_t *time) {
  const swmfd *d = s->owner;
  uint32_t off = s->pk.first_payload;
  for (int32_t i = 0; i < s->pk.payloads && off < s->pk.length; ++i) {
    asf_payload pl;
    int rc = asf_parse_payload(s->packet, d->fp.max_packet, &s->pk, off, &pl);
    if (rc != 0) return rc;
    if (pl.rest_passed) break;
    if (pl.stream == s->number && count != nullptr) ++*count;
    if (starts_key(s, pl)) {
      if (at != nullptr) *at = off;
      if (index != nullptr) *index = i;
      if (time != nullptr) *time = asf_payload_time(d, s->pk, pl);
      return 1;
    }
    off = pl.data + pl.length;
  }
  return 0;
}

// Packet by packet from pos to the first key-frame start of the stream.
int scan(swmfds *s, uint64_t pos, int64_t *time_out) {
  const swmfd *d = s->owner;
  s->assembled = 0;
  for (;;) {
    asf_at_packet(s, pos);
    if (pos < d->first_packet || pos >= d->data_end) return SWMFD_END;
    int rc = asf_load_packet(s);
    if (rc != 0) return rc;
    uint32_t at;
    int32_t index;
    int64_t t;
    rc = walk(s, nullptr, &at, &index, &t);
    if (rc < 0) return rc;
    if (rc == 1) {
      *time_out = t;
      s->offset = at;
      s->payload_index = index;
      return 0;
    }
    pos = packet_at(d, (pos - d->first_packet) / d->fp.max_packet + 1);
  }
}

int rewind(swmfds *s, int64_t *time_out) {
  const swmfd *d = s->owner;
  int64_t t;
  if (swmfd_crawl_get_ts(s, static_cast<int64_t>(d->first_packet), &t) != 0)
    return SWMFD_ERR_NOTOPEN;
  *time_out = t > static_cast<int64_t>(d->fp.preroll) ? t : 0;
  asf_at_packet(s, d->first_packet);
  s->assembled = 0;
  s->packet_counter = 0;
  s->current_entry = 0;
  return 0;
}

const swmfds &index_owner(const swmfds *s) {
  return s->owner->slots[s->owner->index_owner];
}
}  // namespace

int swmfd_index_search_timestamp(const swmfds *owner, int64_t time) {
  int lo = -1, hi = owner->index_count;
  while (hi - lo > 1) {
    int mid = (lo + hi) >> 1;
    if (owner->index[mid].time > time) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return lo;
}

int swmfd_crawl_get_ts(swmfds *s, int64_t position, int64_t *time) {
  const swmfd *d = s->owner;
  uint64_t pos = position < 0 ? 0 : static_cast<uint64_t>(position);
  if (pos >= d->data_end) return SWMFD_END;
  if (pos < d->first_packet) {
    *time = 0;
    asf_at_packet(s, d->first_packet);
    return 0;
  }
  asf_at_packet(s, pos);
  int rc = asf_load_packet(s);
  asf_at_packet(s, pos);
  if (rc != 0) return rc;
  *time = int64_t{s->pk.send_time} * 10000;
  return 0;
}

int swmfd_seek_crawl(swmfds *s, const int64_t *time_in, int64_t *time_out) {
  const swmfd *d = s->owner;
  const uint64_t step = d->fp.max_packet;
  int64_t target = *time_in;
  uint64_t k = scaled(d->total_packets, static_cast<uint64_t>(target), span_of(d));
  uint64_t pos = packet_at(d, k);
  int64_t t;
  int rc = swmfd_crawl_get_ts(s, static_cast<int64_t>(pos > INT64_MAX ? INT64_MAX : pos), &t);
  if (rc != 0) return rc;
  if (t < target) {
    while (t < target) {
      pos += step;
      if ((rc = swmfd_crawl_get_ts(s, static_cast<int64_t>(pos), &t)) != 0) return rc;
    }
  } else {
    while (t >= target && pos >= d->first_packet + step) {
      pos -= step;
      if ((rc = swmfd_crawl_get_ts(s, static_cast<int64_t>(pos), &t)) != 0) return rc;
    }
  }
  if (pos < d->first_packet) pos = d->first_packet;
  // Back to a packet that holds a key-frame start of the stream.
  int counted = 0;
  for (;;) {
    asf_at_packet(s, pos);
    if ((rc = asf_load_packet(s)) != 0) return rc;
    rc = walk(s, &counted, nullptr, nullptr, nullptr);
    if (rc < 0) return rc;
    if (rc == 1) break;
    if (counted > 511) return SWMFD_ERR_NOINDEX;
    if (pos < d->first_packet + step) return SWMFD_END;  // left the data going back
    pos -= step;
  }
  return scan(s, pos, time_out);
}

extern "C" int swmfds_seek(swmfds *s, const int64_t *time_in, int64_t *time_out, int mode) {
  if (!sthmb_tag_ok(s, SWMFDS_TAG) || time_out == nullptr) return SWMFD_ERR_HANDLE;
  if (!s->open) return SWMFD_ERR_NOTOPEN;
  const swmfd *d = s->owner;
  const swmfds &o = index_owner(s);
  if (mode == 1 || mode == 2) {
    if (!d->index_usable) return SWMFD_ERR_NOINDEX;
    int c = s->current_entry;
    if (o.index_count == 0 || c >= o.index_count) return SWMFD_END;
    int next = -1;
    if (mode == 1) {
      for (int k = c + 1; k < o.index_count; ++k) {
        if (o.index[k].packet != o.index[c].packet) {
          next = k;
          break;
        }
      }
    } else {
      for (int k = c - 1; k >= 0; --k) {
        if (o.index[k].packet != o.index[c].packet) {
          next = k;
          break;
        }
      }
    }
    if (next < 0) return SWMFD_END;
    s->current_entry = next;
    return scan(s, static_cast<uint64_t>(o.index[next].pos), time_out);
  }
  if (mode != 0) return SWMFD_ERR_NOTOPEN;
  if (time_in == nullptr) return SWMFD_ERR_HANDLE;
  int64_t t = *time_in;
  if (t <= 0 || static_cast<uint64_t>(t) > span_of(d)) return rewind(s, time_out);
  if (!d->index_usable) return swmfd_seek_crawl(s, time_in, time_out);
  if (d->stream_count == 1 && s->kind == SWMFD_KIND_AUDIO) {
    uint64_t k = scaled(d->total_packets, static_cast<uint64_t>(t), span_of(d));
    return scan(s, packet_at(d, k), time_out);
  }
  int e = swmfd_index_search_timestamp(&o, t);
  if (e < 0) return SWMFD_ERR_NOTOPEN;
  s->current_entry = e;
  return scan(s, static_cast<uint64_t>(o.index[e].pos), time_out);
}
