// ASF streams: the data packet and payload headers, each field checked
// against the packet, and the media objects of one stream assembled from
// its payloads (whole, split over packets, or compressed into sub-payloads).
#include <stdlib.h>
#include <string.h>

#include "asf_internal.h"
#include "sthmb/sthmb_reader.h"
#include "sthmb/sthmb_tag.h"

namespace {
// A field of length type 0-3 (absent, 1, 2 or 4 bytes) at *at; false when it
// would pass the packet's end.
bool field(const uint8_t *p, uint32_t size, uint32_t *at, int type, uint32_t absent,
           uint32_t *out) {
  // Type 3 stands for four bytes, not three, so the width comes from this table and not from the
  // code itself.
  static const uint32_t kWidth[4] = {0, 1, 2, 4};
  uint32_t w = kWidth[type & 3];
  // An absent field takes no bytes: the cursor stays put and the caller's default is used.
  if (w == 0) {
    *out = absent;
    return true;
  }
  // Testing *at first keeps size - *at from wrapping below zero.
  if (*at > size || size - *at < w) return false;
  uint32_t v = 0;
  // Little-endian: the bytes 34 12 (hex) give 0x1234.
  for (uint32_t i = 0; i < w; ++i) v |= uint32_t{p[*at + i]} << (8 * i);
  *at += w;
  *out = v;
  return true;
}

bool ok(const swmfds *s) {
  return sthmb_tag_ok(s, SWMFDS_TAG);
}

// Moves past the payload just handled, to a new packet when it was the last.
// 0, or -4 when offset and padding pass the packet's length.
int after_payload(swmfds *s) {
  const asf_packet &pk = s->pk;
  // The caller has already moved offset and payload_index past the payload. With length 1000,
  // padding 20 and offset 980 the sum is 1000, so only padding is left and the stream moves to the
  // next packet. The 64-bit sum cannot wrap.
  uint64_t end = uint64_t{s->offset} + pk.padding;
  if (end > pk.length) return SWMFD_ERR_FORMAT;
  if (end == pk.length || s->payload_index >= pk.payloads) {
    asf_at_packet(s, s->packet_pos + s->owner->fp.max_packet);
  }
  return 0;
}

// Appends n bytes to the frame being assembled; -6 when it would not fit.
int append(swmfds *s, void *buf, int bufsize, const uint8_t *src, uint32_t n) {
  // A negative bufsize counts as zero. On failure neither the buffer nor assembled changes.
  if (uint64_t{static_cast<uint32_t>(s->assembled)} + n >
      static_cast<uint64_t>(bufsize < 0 ? 0 : bufsize)) {
    return SWMFD_ERR_BUFFER;
  }
  memcpy(static_cast<uint8_t *>(buf) + s->assembled, src, n);
  s->assembled += static_cast<int32_t>(n);
  return 0;
}

void put(int64_t *dst, int64_t v) {
  if (dst != nullptr) *dst = v;
}

// A frame's end: its start plus the frame time, kept within 64 bits.
int64_t end_of(int64_t start, int64_t span) {
  // A sum past INT64_MAX is held at INT64_MAX, as signed overflow is undefined.
  return span > 0 && start > INT64_MAX - span ? INT64_MAX : start + span;
}
}  // namespace

int asf_parse_packet(const uint8_t *p, uint32_t size, asf_packet *pk) {
  *pk = asf_packet{};
  uint32_t at = 0;
  if (size < 1) return SWMFD_ERR_FORMAT;
  if (p[0] & 0x80) {
    // Error correction data: two bytes, no opaque data, no length type.
    if ((p[0] & 0x0F) != 2 || (p[0] & 0x10) || (p[0] & 0x60)) return SWMFD_ERR_FORMAT;
    // Skips the flag byte and its two data bytes.
    at = 3;
  }
  if (size < at + 2) return SWMFD_ERR_FORMAT;
  uint8_t lt = p[at];
  pk->property_flags = p[at + 1];
  at += 2;
  uint32_t send = 0, dur = 0;
  // The calls must stay in this order, since each moves the cursor to the next field. For example,
  // lt 0x11 means no length field (the length becomes size), no sequence, a two-byte padding field
  // and, from its low bit, multiple payloads.
  if (!field(p, size, &at, (lt >> 5) & 3, size, &pk->length) ||
      !field(p, size, &at, (lt >> 1) & 3, 0, &pk->sequence) ||
      !field(p, size, &at, (lt >> 3) & 3, 0, &pk->padding) || !field(p, size, &at, 3, 0, &send) ||
      !field(p, size, &at, 2, 0, &dur)) {
    return SWMFD_ERR_FORMAT;
  }
  pk->send_time = send;
  pk->duration = static_cast<uint16_t>(dur);
  // With length held within size, later checks against the packet's length also keep reads inside
  // the buffer.
  if (pk->length > size || pk->padding > size) return SWMFD_ERR_FORMAT;
  pk->multiple = lt & 1;
  if (pk->multiple) {
    if (at >= size) return SWMFD_ERR_FORMAT;
    uint8_t f = p[at++];
    // For example, 0x82 means two payloads, each with a two-byte length field.
    pk->payloads = f & 0x3F;
    pk->length_type = f >> 6;
    // Without a length field, the start of the next payload could not be found.
    if (pk->payloads == 0 || pk->length_type == 0) return SWMFD_ERR_FORMAT;
  } else {
    pk->payloads = 1;
  }
  pk->first_payload = at;
  return 0;
}

int asf_parse_payload(const uint8_t *p, uint32_t size, const asf_packet *pk, uint32_t at,
                      asf_payload *pl) {
  *pl = asf_payload{};
  if (at >= size) return SWMFD_ERR_FORMAT;
  // The top bit marks a key frame and the low seven give the stream: 0x82 is stream 2 with the key
  // bit set.
  uint8_t sn = p[at++];
  pl->stream = sn & 0x7F;
  pl->key = sn >> 7;
  uint8_t pf = pk->property_flags;
  if (!field(p, size, &at, (pf >> 4) & 3, 0, &pl->object_number) ||
      !field(p, size, &at, (pf >> 2) & 3, 0, &pl->object_offset) ||
      !field(p, size, &at, pf & 3, 0, &pl->replicated)) {
    return SWMFD_ERR_FORMAT;
  }
  if (pl->replicated > size || size - at < pl->replicated) return SWMFD_ERR_FORMAT;
  const uint8_t *rep = p + at;
  // Four bytes are enough for the object size; the presentation time needs eight.
  if (pl->replicated >= 4)
    pl->object_size = uint32_t{rep[0]} | (uint32_t{rep[1]} << 8) | (uint32_t{rep[2]} << 16) |
                      (uint32_t{rep[3]} << 24);
  if (pl->replicated >= 8) {
    pl->presentation = uint32_t{rep[4]} | (uint32_t{rep[5]} << 8) | (uint32_t{rep[6]} << 16) |
                       (uint32_t{rep[7]} << 24);
  }
  // A replicated length of exactly 1 marks a compressed payload. The single byte is the time step
  // between its sub-payloads, and object_offset then carries a time, which asf_payload_time uses.
  if (pl->replicated == 1) {
    pl->compressed = true;
    pl->delta = rep[0];
  }
  at += pl->replicated;
  // This returns success with an empty payload, so callers must test rest_passed before using the
  // data.
  if (at >= pk->length) {
    pl->rest_passed = true;  // the replicated data ran to the packet's end
    pl->data = pk->length;
    pl->length = 0;
    return 0;
  }
  uint32_t len;
  if (pk->multiple) {
    if (!field(p, size, &at, pk->length_type, 0, &len)) return SWMFD_ERR_FORMAT;
  } else {
    if (uint64_t{at} + pk->padding > pk->length) return SWMFD_ERR_FORMAT;
    // A lone payload has no length field and takes what is left before the padding: length 1000,
    // padding 20 and data at 40 give 940 bytes.
    len = pk->length - pk->padding - at;
  }
  if (at > size || len > size - at) return SWMFD_ERR_FORMAT;
  pl->data = at;
  pl->length = len;
  return 0;
}

int64_t asf_payload_time(const swmfd *d, const asf_packet &pk, const asf_payload &pl) {
  // Compressed payloads have a replicated length of 1, so they fail the first test and take their
  // time from object_offset.
  uint32_t ms = pl.replicated >= 2 ? pl.presentation
                : pl.compressed    ? pl.object_offset
                                   : pk.send_time;
  // Milliseconds are scaled by 10000, while preroll is subtracted unscaled and so must already be
  // in those units: 5000 ms with a preroll of 30000000 gives 20000000. The cap keeps the cast from
  // turning negative.
  int64_t t = int64_t{ms} * 10000 -
              static_cast<int64_t>(d->fp.preroll > INT64_MAX ? INT64_MAX : d->fp.preroll);
  return t < 0 ? 0 : t;
}

// Leaves assembled alone, so an object split over packets survives the move; a seek has to clear
// it separately.
void asf_at_packet(swmfds *s, uint64_t pos) {
  s->loaded = 0;
  s->offset = 0;
  s->payload_index = 0;
  s->in_compressed = 0;
  wio_seek(&s->io, pos);
}

int asf_load_packet(swmfds *s) {
  const swmfd *d = s->owner;
  uint32_t size = d->fp.max_packet;
  uint64_t at = s->io.pos;
  if (wio_read(&s->io, s->packet, size) != 0) {
    wio_seek(&s->io, at);
    return SWMFD_ERR_SHORT;
  }
  int rc = asf_parse_packet(s->packet, size, &s->pk);
  // The position returns to this packet's start whether or not parsing worked. Loading never
  // advances the stream; asf_at_packet does.
  wio_seek(&s->io, at);
  if (rc != 0) return rc;
  s->packet_pos = at;
  s->loaded = 1;
  s->offset = s->pk.first_payload;
  s->payload_index = 0;
  s->in_compressed = 0;
  return 0;
}

extern "C" {

swmfds *swmfds_open(swmfd *d, int i, int *err) {
  // On a bad tag *err is not written.
  if (!sthmb_tag_ok(d, SWMFD_TAG)) return nullptr;
  auto fail = [&](int code) -> swmfds * {
    if (err != nullptr) *err = code;
    return nullptr;
  };
  if (i < 0 || i >= d->stream_count) return fail(SWMFD_ERR_HANDLE);
  swmfds *s = &d->slots[i];
  s->tag = SWMFDS_TAG;
  s->self = s;
  s->owner = d;
  s->ops = &d->ops;
  // Each slot holds one reading state, so a stream can be open only once at a time.
  if (s->open) return fail(SWMFD_ERR_HANDLE);
  void *h = d->ops.open(&d->ops, SREADER_STREAM_MODE);
  if (h == nullptr) return fail(SWMFD_ERR_SHORT);
  wio_init(&s->io, &d->ops, h);
  uint8_t head[24];
  swmf_guid g;
  if (wio_read(&s->io, head, 24) != 0 ||
      (g = swmf_get_guid(head), !swmf_cmp_guid(&g, &SWMF_GUID_HDR)) || d->fp.max_packet == 0 ||
      d->fp.max_packet > d->file_size) {
    // Packets lie in the file: a packet size beyond it is no packet size.
    d->ops.close(h);
    return fail(SWMFD_ERR_FORMAT);
  }
  // Holds one packet at a time and is freed in swmfds_close. The slot is marked open only at the
  // end, so a failure here leaves it closed.
  s->packet = static_cast<uint8_t *>(malloc(d->fp.max_packet));
  if (s->packet == nullptr) {
    d->ops.close(h);
    return fail(SWMFD_ERR_MEMORY);
  }
  s->h = h;
  asf_at_packet(s, d->first_packet);
  s->current_entry = 0;
  s->assembled = 0;
  s->packet_counter = 0;
  s->open = 1;
  return s;
}

void swmfds_close(swmfds *s) {
  // A second close does nothing. The slot itself is part of the swmfd and is not freed.
  if (!ok(s) || !s->open) return;
  if (s->h != nullptr) s->ops->close(s->h);
  s->h = nullptr;
  free(s->packet);
  s->packet = nullptr;
  s->open = 0;
}

int swmfds_get_frm(swmfds *s, void *buf, int bufsize, int *size, int64_t *t_start, int64_t *t_end,
                   void *) {
  if (!ok(s)) return SWMFD_ERR_HANDLE;
  if (!s->open) return SWMFD_ERR_NOTOPEN;
  const swmfd *d = s->owner;
  const uint32_t psize = d->fp.max_packet;
  for (;;) {
    bool passed = false;
    if (!s->loaded) {
      if (s->io.pos < d->first_packet || s->io.pos >= d->data_end) return SWMFD_END;
      int rc = asf_load_packet(s);
      if (rc != 0) return rc;
      ++s->packet_counter;
    }
    while (s->payload_index < s->pk.payloads && s->offset < s->pk.length) {
      if (s->in_compressed) {
        // An empty compressed payload also ends here, without giving a frame.
        if (s->comp_pos >= s->comp_end) {
          s->in_compressed = 0;
          s->offset = s->comp_end;
          ++s->payload_index;
          continue;
        }
        // Each sub-payload is a length byte followed by its data: 3 a b c 2 d e holds two frames,
        // and comp_pos moves by 4, then by 3.
        uint32_t n = s->packet[s->comp_pos];
        if (n > s->comp_end - s->comp_pos - 1) return SWMFD_ERR_FORMAT;  // past its payload
        if (size != nullptr) *size = static_cast<int>(n);
        // A size query leaves comp_pos as it is, so the next call with a buffer gets this same
        // frame.
        if (buf == nullptr) return 0;
        s->assembled = 0;
        int rc = append(s, buf, bufsize, s->packet + s->comp_pos + 1, n);
        if (rc != 0) return rc;
        // With a step of 40 ms, the third sub-payload (sub_index 2) starts 800000 after comp_time.
        int64_t t = s->comp_time + int64_t{s->sub_index} * s->comp_delta;
        put(t_start, t);
        put(t_end, end_of(t, s->avg_time_per_frame));
        s->comp_pos += 1 + n;
        ++s->sub_index;
        s->assembled = 0;
        if (s->comp_pos >= s->comp_end) {
          s->in_compressed = 0;
          s->offset = s->comp_end;
          ++s->payload_index;
          int e = after_payload(s);
          if (e != 0) return e;
        }
        return 0;
      }
      asf_payload pl;
      int rc = asf_parse_payload(s->packet, psize, &s->pk, s->offset, &pl);
      if (rc != 0) return rc;
      int64_t time = asf_payload_time(d, s->pk, pl);
      bool mine = pl.stream == s->number;
      // The size reported is that of the whole object, not of this fragment, so the caller can
      // allocate once.
      if (buf == nullptr && mine && pl.replicated >= 2 && !pl.rest_passed) {
        if (size != nullptr) *size = static_cast<int>(pl.object_size);
        return 0;
      }
      // The offset still points at this payload's header, so the padding check after the loop is
      // skipped.
      if (pl.rest_passed) {
        passed = true;
        break;
      }
      if (!mine) {
        s->offset = pl.data + pl.length;
        ++s->payload_index;
        continue;
      }
      if (pl.compressed) {
        // Nothing is copied yet: the next turn of the loop delivers the first sub-payload, and
        // offset stays on this header until the last one is done.
        s->in_compressed = 1;
        s->comp_pos = pl.data;
        s->comp_end = pl.data + pl.length;
        s->sub_index = 0;
        s->comp_time = time;
        s->comp_delta = int64_t{pl.delta} * 10000;
        continue;
      }
      // Without a size in the replicated data, the payload counts as the whole object.
      uint32_t object_size = pl.replicated >= 4 ? pl.object_size : pl.length;
      if (buf == nullptr) {
        if (size != nullptr) *size = static_cast<int>(object_size);
        return 0;
      }
      if (pl.object_offset == 0) s->assembled = 0;  // a new object starts
      rc = append(s, buf, bufsize, s->packet + pl.data, pl.length);
      if (rc != 0) return rc;
      s->offset = pl.data + pl.length;
      ++s->payload_index;
      // Complete when enough bytes are gathered or when this payload reaches the object's end: for
      // 3000 bytes sent as 1400, 1400 and 200, the last has offset 2800 and 2800 + 200 = 3000.
      bool complete = static_cast<uint32_t>(s->assembled) == object_size ||
                      uint64_t{pl.object_offset} + pl.length == object_size;
      if (complete) {
        // The times come from the payload that completes the object.
        put(t_start, time);
        put(t_end, end_of(time, s->avg_time_per_frame));
        if (size != nullptr) *size = s->assembled;
        s->assembled = 0;
        int e = after_payload(s);
        return e != 0 ? e : 0;
      }
    }
    // The packet is done: on to the next.
    if (!passed && uint64_t{s->offset} + s->pk.padding > s->pk.length) return SWMFD_ERR_FORMAT;
    // An unfinished object keeps its assembled count here, and its next payload is appended behind
    // it in the same buffer.
    asf_at_packet(s, s->packet_pos + psize);
  }
}

// This call and the two below need an open stream; they pass its slot to the owner's query and
// return that result unchanged.
int swmfds_get_format(swmfds *s, void *buf, int *len) {
  if (!ok(s)) return SWMFD_ERR_HANDLE;
  if (!s->open) return SWMFD_ERR_NOTOPEN;
  return swmfd_get_format(s->owner, s->slot, buf, len);
}

int swmfds_get_info_vid(swmfds *s, swmfd_info_vid *out) {
  if (!ok(s)) return SWMFD_ERR_HANDLE;
  if (!s->open) return SWMFD_ERR_NOTOPEN;
  return swmfd_get_info_vid(s->owner, s->slot, out);
}

int swmfds_get_info_aud(swmfds *s, swmfd_info_aud *out) {
  if (!ok(s)) return SWMFD_ERR_HANDLE;
  if (!s->open) return SWMFD_ERR_NOTOPEN;
  return swmfd_get_info_aud(s->owner, s->slot, out);
}
}
