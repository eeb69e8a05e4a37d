// ASF header parse: the Header Object's children (File Properties, Stream
// Properties, Header Extension with Extended Stream Properties, Content and
// Extended Content Description), the Data Object and the Simple Index.
#include <stdlib.h>
#include <string.h>

#include "asf_internal.h"
#include "sreaders/stags_fill.h"

namespace {
uint16_t le16(const uint8_t *p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Built byte by byte, so host byte order and alignment play no part. Each byte is widened before
// its shift, which keeps the top one out of a sign bit.
uint32_t le32(const uint8_t *p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint64_t le64(const uint8_t *p) {
  return le32(p) | (uint64_t{le32(p + 4)} << 32);
}

// The fields of one object read in turn from a file position.
struct reader {
  win_io *io;
  uint64_t file_size;
  // Returns 0 when the bytes were read; the field readers below rely on that and leave their
  // output untouched on failure.
  int bytes(void *dst, uint64_t n) { return wio_read(io, dst, n); }
  int u16(uint16_t *v) {
    uint8_t b[2];
    if (bytes(b, 2) != 0) return -1;
    *v = le16(b);
    return 0;
  }
  int u32(uint32_t *v) {
    uint8_t b[4];
    if (bytes(b, 4) != 0) return -1;
    *v = le32(b);
    return 0;
  }
  int u64(uint64_t *v) {
    uint8_t b[8];
    if (bytes(b, 8) != 0) return -1;
    *v = le64(b);
    return 0;
  }
  // Passing over n bytes; none is no move at all.
  void skip(uint64_t n) { wio_seek(io, sat_add(io->pos, n)); }
  // Sticks at the maximum rather than wrapping, so a huge size from the file leads past its end
  // and not back to an earlier object.
  static uint64_t sat_add(uint64_t a, uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
  }
  // A copy of n bytes that the file can hold, or null.
  uint8_t *copy(uint64_t n) {
    // The first test protects the subtraction in the second. Together they keep a length field
    // from asking for more memory than the file has bytes left.
    if (n > file_size || io->pos > file_size - n) return nullptr;
    // An empty field still gets one byte, so null means failure and nothing else.
    auto *p = static_cast<uint8_t *>(malloc(n == 0 ? 1 : static_cast<size_t>(n)));
    if (p == nullptr) return nullptr;
    if (bytes(p, n) != 0) {
      free(p);
      return nullptr;
    }
    return p;
  }
};

// Reading starts at the object's size field, 16 bytes into the object, so each offset here is 16
// less than its offset in the object.
int parse_file_prop(swmfd *d, reader &r) {
  uint8_t b[88];
  if (r.bytes(b, 88) != 0) return -1;
  auto &fp = d->fp;
  fp.size = le64(b);
  memcpy(fp.file_id, b + 8, 16);
  fp.file_size = le64(b + 24);
  fp.created = le64(b + 32);
  fp.packets = le64(b + 40);
  fp.play_duration = le64(b + 48);
  fp.send_duration = le64(b + 56);
  // Stored in milliseconds and kept in 100 ns units like the durations: 3000 becomes 30,000,000.
  // Values too large to convert saturate.
  uint64_t ms = le64(b + 64);
  fp.preroll = ms > UINT64_MAX / 10000 ? UINT64_MAX : ms * 10000;
  fp.flags = le32(b + 72);
  fp.min_packet = le32(b + 76);
  fp.max_packet = le32(b + 80);
  fp.max_bitrate = le32(b + 84);
  // Any flag beyond the two lowest bits makes the whole header fail.
  return (fp.flags & ~3u) != 0 ? -1 : 0;
}

int parse_content_dsc(swmfd *d, reader &r) {
  uint64_t size;
  uint16_t len[5];
  if (r.u64(&size) != 0) return -1;
  // All five lengths come before the texts. Only the first two texts are read; the rest needs no
  // skip, because the caller moves on by the object's size.
  for (uint16_t &l : len) {
    if (r.u16(&l) != 0) return -1;
  }
  stags_text *dst[2] = {&d->tags.title, &d->tags.artist};
  for (int i = 0; i < 2; ++i) {
    if (len[i] == 0) continue;
    uint8_t *p = r.copy(len[i]);
    if (p == nullptr) return -1;
    // Result 1, already set, is no error: the first value stays. The text holds its own copy, so p
    // is released either way.
    int rc = stags_set_text(dst[i], STAGS_UTF16, p, len[i]);
    free(p);
    if (rc < 0) return -1;
    d->tags_filled = 1;
  }
  return 0;
}

// Stream Properties into the next free slot; a ninth stream is passed over.
int parse_strm_prop(swmfd *d, reader &r) {
  uint8_t b[62];
  if (r.bytes(b, 62) != 0) return -1;
  uint32_t tsd_len = le32(b + 48);
  uint32_t ecd_len = le32(b + 52);
  uint16_t flags = le16(b + 56);
  uint8_t *tsd = r.copy(tsd_len);
  if (tsd == nullptr) return -1;
  // This data is not used; reading it checks that the file really holds it.
  uint8_t *ecd = r.copy(ecd_len);
  if (ecd == nullptr) {
    free(tsd);
    return -1;
  }
  free(ecd);
  // Tested after the reads, so a malformed ninth stream still fails the header while a sound one
  // is ignored.
  if (d->stream_count >= SWMFD_MAX_STREAMS) {
    free(tsd);
    return 0;
  }
  // The slot is not cleared: Extended Stream Properties met earlier may already have left their
  // values in it.
  swmfds &s = d->slots[d->stream_count];
  s.slot = d->stream_count;
  // The low seven bits are the stream number, by which the extended properties find this slot.
  s.number = flags & 0x7F;
  swmf_guid type = swmf_get_guid(b + 8);
  // Fixed-offset fields only where the type-specific data holds them.
  auto u16_at = [&](uint32_t at) -> uint16_t { return at + 2 <= tsd_len ? le16(tsd + at) : 0; };
  auto u32_at = [&](uint32_t at) -> uint32_t { return at + 4 <= tsd_len ? le32(tsd + at) : 0; };
  // Copies codec data, cut to what the type-specific data holds. If memory runs out, codec_len
  // stays 0, so later readers see a stream without codec data.
  auto keep = [&](uint32_t from, uint32_t n) {
    if (from >= tsd_len || n == 0) return;
    if (n > tsd_len - from) n = tsd_len - from;
    s.codec_data = static_cast<uint8_t *>(malloc(n));
    if (s.codec_data == nullptr) return;
    memcpy(s.codec_data, tsd + from, n);
    s.codec_len = n;
  };
  if (swmf_cmp_guid(&type, &SWMF_GUID_MEDIA_AUDIO)) {
    s.kind = SWMFD_KIND_AUDIO;
    ++d->audio_count;
    s.format_tag = u16_at(0);
    s.channels = u16_at(2);
    s.sample_rate = u32_at(4);
    s.avg_bytes = u32_at(8);
    s.block_align = u16_at(12);
    s.bits = u16_at(14);
    // The wave format is 18 bytes long, and its last field, at 16, counts the extra bytes that
    // follow.
    keep(18, u16_at(16));
  } else if (swmf_cmp_guid(&type, &SWMF_GUID_MEDIA_VIDEO)) {
    s.kind = SWMFD_KIND_VIDEO;
    ++d->video_count;
    // The last video stream becomes the owner of the Simple Index; without video the owner stays
    // slot 0.
    d->index_owner = s.slot;
    s.width = u32_at(0);
    s.height = u32_at(4);
    // The bitmap header starts at 11, after width, height, a flag byte and a 16-bit size. Its bit
    // count is then at 11 + 14, its compression code at 11 + 16, and its 40 bytes end at 51, where
    // the codec data begins.
    s.bit_count = u16_at(25);
    s.fourcc = u32_at(27);
    if (tsd_len >= 52) keep(51, tsd_len - 51);
  } else if (swmf_cmp_guid(&type, &SWMF_GUID_MEDIA_COMMAND)) {
    s.kind = SWMFD_KIND_COMMAND;
  } else {
    // An unknown type still takes a slot, so slot numbers follow the order of the streams in the
    // file.
    s.kind = 0;
  }
  free(tsd);
  ++d->stream_count;
  return 0;
}

// Extended Stream Properties: maximum object size, bitrate and frame time for
// the matching slot; none when there is no slot to take them.
void parse_ext_strm_prop(swmfd *d, reader &r) {
  uint8_t b[72];
  if (r.bytes(b, 72) != 0) return;
  uint32_t bitrate = le32(b + 24);
  uint32_t max_object = le32(b + 48);
  uint16_t number = le16(b + 56);
  uint64_t avg = le64(b + 60);
  int target = -1;
  for (int i = 0; i < d->stream_count; ++i) {
    if (d->slots[i].number == number) target = i;
  }
  // With no matching number the newest stream takes the values. Before any stream is known, the
  // objects are spread by their own order: the first goes to slot 0, the second to slot 1, ready
  // for the streams that follow.
  if (target < 0) target = d->stream_count > 0 ? d->stream_count - 1 : d->esp_count;
  ++d->esp_count;
  if (target >= SWMFD_MAX_STREAMS) return;
  swmfds &s = d->slots[target];
  s.max_object_size = max_object;
  s.data_bitrate = bitrate;
  s.avg_time_per_frame = avg > INT64_MAX ? INT64_MAX : static_cast<int64_t>(avg);
}

// start is the position of the object's GUID. The 30 bytes read from start + 16 end at start + 46,
// where the nested objects begin.
int parse_hdr_extension(swmfd *d, reader &r, uint64_t start) {
  uint8_t b[30];
  if (r.bytes(b, 30) != 0) return -1;
  uint32_t data_size = le32(b + 26);
  uint64_t at = start + 46;
  uint64_t used = 0;
  while (used < data_size) {
    // Each nested object is found from its absolute position, so it does not matter how far the
    // one before was read.
    wio_seek(r.io, at + used);
    uint8_t h[24];
    if (r.bytes(h, 24) != 0) return -1;
    uint64_t size = le64(h + 16);
    // A size below 24 cannot cover the object's own GUID and size; zero would lead back to the
    // same object.
    if (size < 24) return -1;
    swmf_guid g = swmf_get_guid(h);
    if (swmf_cmp_guid(&g, &SWMF_GUID_EXT_STRM_PROP)) {
      // The object's fields follow its size; a short one is abandoned.
      wio_seek(r.io, at + used + 16);
      parse_ext_strm_prop(d, r);
    }
    used += size;
  }
  return 0;
}

// The digits of a text value (low bytes of its UTF-16 characters), or the
// first four bytes of a number; digit runs saturate.
int32_t number_of(const uint8_t *v, uint32_t n, uint16_t type) {
  if (type != 0) {
    uint32_t x = 0;
    for (uint32_t i = 0; i < n && i < 4; ++i) x |= uint32_t{v[i]} << (8 * i);
    return static_cast<int32_t>(x);
  }
  int64_t x = 0;
  // Steps over the high bytes and stops at the first character that is no digit: "2004" gives
  // 2004, "07/12" gives 7, and a text without leading digits gives 0.
  for (uint32_t i = 0; i < n; i += 2) {
    uint8_t c = v[i];
    if (c < '0' || c > '9') break;
    x = x * 10 + (c - '0');
    // Tested after each digit, so the 64-bit sum cannot overflow however long the run is.
    if (x > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(x);
}

enum descriptor { kOther, kAlbum, kGenre, kTrack, kYear, kPicture };

// Names recognised by some of their characters, as stored (UTF-16LE).
descriptor name_of(const uint8_t *name, uint16_t len) {
  // Past the end of the name this yields 0, which equals no wanted character, so short names
  // simply fail to match.
  auto ch = [&](int i) { return 2 * i + 1 < len ? static_cast<char>(name[2 * i]) : '\0'; };
  auto at = [&](int from, const char *s) {
    for (int i = 0; s[i] != 0; ++i) {
      if (ch(from + i) != s[i]) return false;
    }
    return true;
  };
  // The second test tells similar names apart: "WM/AlbumTitle" has "Ti" at 8, while
  // "WM/AlbumArtist" has "Ar" there and is passed over.
  if (at(3, "Al") && at(8, "Ti")) return kAlbum;
  if (at(3, "Genre")) return kGenre;
  if (at(3, "Tr") && at(8, "N")) return kTrack;
  if (at(3, "Year")) return kYear;
  if (at(3, "Pic")) return kPicture;
  return kOther;
}

int store_picture(swmfd *d, const uint8_t *v, uint32_t n) {
  stags &g = d->tags;
  // A full picture list or a value too short for the type byte and length is skipped without
  // failing the header.
  if (g.picture_count >= STAGS_MAX_PICTURES || n < 5) return 0;
  uint32_t len = le32(v + 1);
  if (len > n - 5) return 0;  // the data cannot lie inside the value
  // The data is the tail of the value, so the two strings before it need no parsing: a value of
  // 1000 bytes with 900 of data starts at 100.
  const uint8_t *data = v + (n - len);
  auto *p = static_cast<uint8_t *>(malloc(len == 0 ? 1 : len));
  if (p == nullptr) return -1;
  memcpy(p, data, len);
  // The count rises only once the copy exists, so free_object finds owned data behind each counted
  // picture.
  bitb &b = g.pictures[g.picture_count++];
  b = bitb{};
  b.data = p;
  b.length = len;
  b.type = stags_sniff_short(p, len);
  return 0;
}

int parse_ext_content_dsc(swmfd *d, reader &r) {
  uint64_t size;
  uint16_t count;
  if (r.u64(&size) != 0 || r.u16(&count) != 0) return -1;
  if (size < 26) return 0;
  // The 26 bytes are the GUID, the size and the count. The rest bounds the descriptors, so a count
  // that is too high cannot carry the loop beyond the object.
  uint64_t room = size - 26, used = 0;
  for (uint16_t k = 0; k < count && used < room; ++k) {
    uint16_t name_len;
    uint8_t name[254];
    if (r.u16(&name_len) != 0) return -1;
    if (name_len >= room || name_len > sizeof name) return -1;
    uint16_t type, value_len;
    if (r.bytes(name, name_len) != 0 || r.u16(&type) != 0 || r.u16(&value_len) != 0) return -1;
    // Six bytes are the three 16-bit fields: a name of 26 bytes with a value of 8 uses 40.
    used += uint64_t{name_len} + value_len + 6;
    if (used > room) return -1;
    descriptor which = name_of(name, name_len);
    if (which == kOther || (which == kPicture && d->tags.picture_count >= STAGS_MAX_PICTURES)) {
      // The value must still be passed over, as the next descriptor starts right behind it.
      r.skip(value_len);
      continue;
    }
    uint8_t *v = r.copy(value_len);
    if (v == nullptr) return -1;
    int rc = 0;
    switch (which) {
      case kAlbum:
        // Folds 1, already set, into 0, because the test after the switch takes any nonzero value
        // as failure.
        rc = stags_set_text(&d->tags.album, STAGS_UTF16, v, value_len) < 0 ? -1 : 0;
        break;
      case kGenre:
        rc = stags_set_text(&d->tags.genre, STAGS_UTF16, v, value_len) < 0 ? -1 : 0;
        break;
      case kTrack:
        // Unlike the texts, a number is overwritten by a later descriptor of the same name; the
        // year works likewise.
        d->tags.track = number_of(v, value_len, type);
        break;
      case kYear:
        d->tags.year = number_of(v, value_len, type);
        break;
      default:
        rc = store_picture(d, v, value_len);
        break;
    }
    free(v);
    if (rc != 0) return -1;
    d->tags_filled = 1;
  }
  return 0;
}

// Uses the first packet's position, the packet size and the preroll, so File Properties and the
// Data Object must have been walked before it. Trouble here does not fail the header; it returns
// nothing.
void parse_simple_index(swmfd *d, reader &r) {
  uint8_t b[40];
  if (r.bytes(b, 40) != 0) return;
  uint64_t size = le64(b);
  if (size < 56) return;  // too short to hold an entry: no index
  uint64_t interval = le64(b + 24);
  uint64_t n = le32(b + 36);
  // The stated entry count is cut to what the object can hold, and then to what the file can,
  // before it decides the size of the table. An entry has six bytes and the fields before the
  // first one take 56.
  if ((size - 56) / 6 < n) n = (size - 56) / 6;
  if (n * 6 > d->file_size) n = d->file_size / 6;
  swmfds &o = d->slots[d->index_owner];
  // A later index replaces an earlier one, so the old table is released first.
  free(o.index);
  o.index = nullptr;
  o.index_count = 0;
  // Up to four entries are still stored but do not make the index usable for seeking.
  d->index_usable = n > 4 ? 1 : 0;
  if (n == 0) return;
  auto *t =
      static_cast<swmfd_index_entry *>(malloc(static_cast<size_t>(n) * sizeof(swmfd_index_entry)));
  if (t == nullptr) {
    d->index_usable = 0;
    return;
  }
  o.index = t;
  uint8_t e[6];
  if (r.bytes(e, 6) != 0) return;
  // The first entry has to name packet 0; otherwise the index is marked unusable and its table
  // stays empty.
  if (le32(e) != 0) {
    d->index_usable = 0;
    return;
  }
  uint64_t preroll = d->fp.preroll;
  uint64_t packet = d->fp.max_packet;
  t[0] = {static_cast<int64_t>(d->first_packet), 0, 0};
  int32_t filled = 1;
  for (uint64_t k = 1; k < n; ++k) {
    // A cut file keeps the entries read so far, and index_count covers just those.
    if (r.bytes(e, 6) != 0) break;
    uint32_t number = le32(e);
    // Packets have one fixed size, so a number turns into a position: first packet 5050, size 8000
    // and number 12 give 101,050.
    uint64_t at = d->first_packet + uint64_t{number} * packet;
    // Entry k stands for k intervals, less the preroll and not below 0. With an interval of
    // 10,000,000 and a preroll of 30,000,000, entry 3 gets time 0 and entry 5 gets 20,000,000.
    uint64_t when = interval != 0 && k > UINT64_MAX / interval ? UINT64_MAX : k * interval;
    int64_t time =
        when > preroll
            ? static_cast<int64_t>(when - preroll > INT64_MAX ? INT64_MAX : when - preroll)
            : 0;
    t[filled++] = {static_cast<int64_t>(at > INT64_MAX ? INT64_MAX : at), time, number};
  }
  o.index_count = filled;
}
}  // namespace

// After the open there is one way out, at the bottom, so the file is closed on success and failure
// alike. What was stored in d before a failure is left to the caller to free.
int swmfd_parse_hdr(swmfd *d) {
  static_assert(sizeof(win_io) < 4096, "the parse handle's state lives on the stack");
  win_io io;
  void *h = wio_open(&io, &d->ops, &d->file_size);
  if (h == nullptr) return -1;
  reader r{&io, d->file_size};
  // Failure is assumed until the file starts with the Header Object and a Data Object stands
  // exactly where the header says it ends.
  int rc = -4;
  uint8_t head[30];
  swmf_guid g;
  if (r.bytes(head, 30) == 0 && (g = swmf_get_guid(head), swmf_cmp_guid(&g, &SWMF_GUID_HDR))) {
    uint64_t header_size = le64(head + 16);
    uint8_t data_guid[16];
    wio_seek(&io, header_size);
    if (r.bytes(data_guid, 16) == 0 &&
        (g = swmf_get_guid(data_guid), swmf_cmp_guid(&g, &SWMF_GUID_DATA))) {
      rc = 0;
    }
  }
  // The header's own fields take 30 bytes. From there its children, the Data Object and the index
  // objects are walked as one flat chain, each found by the size of the one before.
  uint64_t pos = 30;
  while (rc == 0) {
    wio_seek(&io, pos);
    uint8_t gb[16];
    if (r.bytes(gb, 16) != 0) break;  // the end of the file
    g = swmf_get_guid(gb);
    uint64_t size;
    if (r.u64(&size) != 0) {
      // Objects whose fields are read fail on a short read; others end the walk.
      bool known =
          swmf_cmp_guid(&g, &SWMF_GUID_CONTENT_DSC) || swmf_cmp_guid(&g, &SWMF_GUID_FILE_PROP) ||
          swmf_cmp_guid(&g, &SWMF_GUID_HDR_EXTENSION) ||
          swmf_cmp_guid(&g, &SWMF_GUID_EXTENDED_CONTENT_DSC) ||
          swmf_cmp_guid(&g, &SWMF_GUID_CODEC_LIST) || swmf_cmp_guid(&g, &SWMF_GUID_STRM_PROP) ||
          swmf_cmp_guid(&g, &SWMF_GUID_STRM_BITRATE_PROP);
      if (known) rc = -4;
      break;
    }
    // Back to the size field, which the object parsers expect to read as their first field.
    wio_seek(&io, pos + 16);
    int step = 0;
    if (swmf_cmp_guid(&g, &SWMF_GUID_CONTENT_DSC)) {
      step = parse_content_dsc(d, r);
    } else if (swmf_cmp_guid(&g, &SWMF_GUID_FILE_PROP)) {
      step = parse_file_prop(d, r);
    } else if (swmf_cmp_guid(&g, &SWMF_GUID_HDR_EXTENSION)) {
      step = parse_hdr_extension(d, r, pos);
    } else if (swmf_cmp_guid(&g, &SWMF_GUID_EXTENDED_CONTENT_DSC)) {
      step = parse_ext_content_dsc(d, r);
    } else if (swmf_cmp_guid(&g, &SWMF_GUID_STRM_PROP)) {
      step = parse_strm_prop(d, r);
    } else if (swmf_cmp_guid(&g, &SWMF_GUID_CODEC_LIST) ||
               swmf_cmp_guid(&g, &SWMF_GUID_STRM_BITRATE_PROP)) {
      step = size < 24 ? -1 : 0;
    } else if (swmf_cmp_guid(&g, &SWMF_GUID_DATA)) {
      uint8_t b[34];
      // These 34 bytes and the GUID make up the 50 bytes before the first packet; the packet count
      // lies at 24, and its low 32 bits are kept.
      if (r.bytes(b, 34) != 0) break;
      d->total_packets = le32(b + 24);
      d->first_packet = pos + 50;
      if (size < 50) {
        // A Data Object without its size (written as a stream): packets run
        // to the end of the file.
        d->data_end = d->file_size;
        break;
      }
      d->data_end = pos + size;
    } else if (swmf_cmp_guid(&g, &SWMF_GUID_SIMPLE_INDEX)) {
      wio_seek(&io, pos + 16);
      parse_simple_index(d, r);
    } else if (size < 24) {
      break;
    }
    if (step != 0) {
      rc = -4;
      break;
    }
    // Too small to step over its own GUID and size, so the walk ends here, keeping what was
    // parsed.
    if (size < 24) break;
    // A saturated position makes the next GUID read fail, which ends the walk like the end of the
    // file.
    pos = reader::sat_add(pos, size);
  }
  d->ops.close(h);
  return rc;
}
