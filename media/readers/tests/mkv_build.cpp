/*
 * Composes Matroska bytes from the inside out: a payload is wrapped in its ID and size, and the
 * result becomes part of the payload of the element around it. build_mkv writes the EBML header,
 * then one Segment holding SeekHead, Info, Tracks, Tags, Clusters and Cues in that order.
 * Positions in the SeekHead and Cues count from the first byte of the Segment's data, so whatever
 * lies before a target must have its size settled first.
 */
#include "mkv_build.h"

#include <string.h>

namespace {
// The length marker is already part of an ID, so dropping leading zero bytes is enough: 0xA3 gives
// one byte, 0x1549A966 four. ID 0 still gives one byte.
bytes id_bytes(uint32_t id) {
  bytes b;
  for (int s = 24; s >= 0; s -= 8) {
    if ((id >> s) != 0 || s == 0) b.push_back(static_cast<uint8_t>(id >> s));
  }
  return b;
}

bytes size_bytes(uint64_t n, int len) {
  if (len == 0) {
    // Value bits that are all ones mean an unknown size, so that code is passed over: 126 fits one
    // byte (0xFE), while 127 takes two (0x40 0x7F).
    len = 1;
    while (len < 8 && n >= (uint64_t{1} << (7 * len)) - 1) ++len;
  }
  bytes b(static_cast<size_t>(len));
  for (int i = len - 1; i >= 0; --i) {
    b[static_cast<size_t>(i)] = static_cast<uint8_t>(n);
    n >>= 8;
  }
  // The marker shares the first byte with the value, so a caller that fixes len must pass an n
  // below 2^(7 * len).
  b[0] |= static_cast<uint8_t>(0x80 >> (len - 1));
  return b;
}

// Encodes the earlier clusters again just to measure them, so it must build a Cluster exactly as
// build_mkv does. index may not exceed the number of clusters.
uint64_t cluster_offset(const mkv_file &f, const bytes &before_clusters, size_t index) {
  uint64_t at = before_clusters.size();
  for (size_t i = 0; i < index; ++i) {
    bytes c = cat({uint_el(0xE7, f.clusters[i].timecode), f.clusters[i].blocks});
    at += el(0x1F43B675, c).size();
  }
  return at;
}
}  // namespace

void append(bytes &to, const bytes &b) {
  to.insert(to.end(), b.begin(), b.end());
}

bytes el(uint32_t id, const bytes &data, int size_len) {
  return cat({id_bytes(id), size_bytes(data.size(), size_len), data});
}

bytes uint_el(uint32_t id, uint64_t v) {
  bytes d;
  do {
    d.insert(d.begin(), static_cast<uint8_t>(v));
    v >>= 8;
  } while (v != 0);
  return el(id, d);
}

bytes str_el(uint32_t id, const std::string &s) {
  return el(id, bytes(s.begin(), s.end()));
}

bytes f64_el(uint32_t id, double v) {
  uint64_t bits;
  memcpy(&bits, &v, 8);
  bytes d(8);
  for (int i = 0; i < 8; ++i)
    d[static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  return el(id, d);
}

bytes simple_block(int track, int16_t rel, uint8_t flags, const bytes &payload) {
  // The track number is a one-byte EBML number, which limits it to values below 127; rel is
  // big-endian two's complement, so -5 becomes FF FB.
  bytes d = {static_cast<uint8_t>(0x80 | track),
             static_cast<uint8_t>(static_cast<uint16_t>(rel) >> 8), static_cast<uint8_t>(rel),
             flags};
  append(d, payload);
  return el(0xA3, d);
}

bytes block_group(const bytes &block_data, const bytes &more) {
  return el(0xA0, cat({el(0xA1, block_data), more}));
}

bytes track_entry(const mkv_track &t) {
  bytes e = cat({uint_el(0xD7, static_cast<uint64_t>(t.number)),
                 uint_el(0x83, static_cast<uint64_t>(t.type)), str_el(0x86, t.codec)});
  if (!t.codec_private.empty()) append(e, el(0x63A2, t.codec_private));
  // The flag lets a test write the element with value 0, which a reader could treat differently
  // from an absent one.
  if (t.default_duration != 0 || t.has_default_duration) {
    append(e, uint_el(0x23E383, t.default_duration));
  }
  if (t.type == 1) {
    append(e, el(0xE0, cat({uint_el(0xB0, t.width), uint_el(0xBA, t.height)})));
  } else if (t.type == 2) {
    append(e, el(0xE1, f64_el(0xB5, t.sampling)));
  }
  append(e, t.extra);
  return el(0xAE, e);
}

bytes simple_tag(const std::string &name, const std::string &value) {
  return el(0x67C8, cat({str_el(0x45A3, name), str_el(0x4487, value)}));
}

bytes build_mkv(const mkv_file &f) {
  bytes ebml = el(0x1A45DFA3, cat({uint_el(0x4286, 1), str_el(0x4282, f.doctype)}));
  bytes info = cat({uint_el(0x2AD7B1, f.timecode_scale), f64_el(0x4489, f.duration)});
  if (!f.title.empty()) append(info, str_el(0x7BA9, f.title));
  append(info, f.info_extra);
  bytes tracks;
  for (const mkv_track &t : f.tracks) append(tracks, track_entry(t));
  bytes head = cat({el(0x1549A966, info), el(0x1654AE6B, tracks)});
  if (!f.tags.empty()) append(head, el(0x1254C367, f.tags));
  // The SeekHead has a fixed size (positions in 8 bytes), so the offsets it
  // names are known before it is written.
  auto seek = [](uint32_t id, uint64_t pos) {
    bytes p(8);
    for (int i = 0; i < 8; ++i)
      p[static_cast<size_t>(i)] = static_cast<uint8_t>(pos >> (56 - 8 * i));
    return el(0x4DBB, cat({el(0x53AB, id_bytes(id)), el(0x53AC, p)}));
  };
  size_t seekhead_size = 0;
  // Each entry takes 21 bytes whatever its position, so four entries and a five-byte header make
  // 89.
  if (f.seekhead) {
    bytes probe = el(0x114D9B74, cat({seek(0x1549A966, 0), seek(0x1654AE6B, 0), seek(0x1254C367, 0),
                                      seek(0x1C53BB6B, 0)}));
    seekhead_size = probe.size();
  }
  uint64_t info_at = seekhead_size;
  uint64_t tracks_at = info_at + el(0x1549A966, info).size();
  uint64_t tags_at = tracks_at + el(0x1654AE6B, tracks).size();
  bytes clusters;
  for (const mkv_cluster &c : f.clusters) {
    append(clusters, el(0x1F43B675, cat({uint_el(0xE7, c.timecode), c.blocks})));
  }
  bytes before(seekhead_size, 0);
  append(before, head);
  uint64_t cues_at = before.size() + clusters.size();
  bytes cues;
  for (auto &cp : f.cue_points) {
    uint64_t pos = cluster_offset(f, before, static_cast<size_t>(cp.second));
    append(cues, el(0xBB, cat({uint_el(0xB3, cp.first),
                               el(0xB7, cat({uint_el(0xF7, 1), uint_el(0xF1, pos)}))})));
  }
  bytes body;
  if (f.seekhead) {
    bytes sh = cat({seek(0x1549A966, info_at), seek(0x1654AE6B, tracks_at)});
    // An absent Tags or Cues still gets an entry, under another four-byte ID, so the SeekHead
    // keeps the size measured by the probe.
    append(sh, f.tags.empty() ? seek(0x1B538667, 0) : seek(0x1254C367, tags_at));
    append(sh, f.cues ? seek(0x1C53BB6B, cues_at) : seek(0x1B538667, 0));
    append(body, el(0x114D9B74, sh));
  }
  append(body, head);
  append(body, clusters);
  if (f.cues) append(body, el(0x1C53BB6B, cues));
  return cat({ebml, el(0x18538067, body, 8)});
}
