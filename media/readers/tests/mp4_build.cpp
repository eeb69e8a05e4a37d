/*
 * Assembles a one-track MP4 as a byte vector, from the innermost tables outwards: each table is
 * filled with big-endian helpers, wrapped in a box, and appended to its parent's payload. The runs
 * first give every sample a chunk number. The movie box is then built twice, once with zero
 * offsets to learn its size and once with the real chunk offsets, because it stands before the
 * sample data it points into.
 */
#include "mp4_build.h"

void put32(std::vector<uint8_t> &v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

namespace {
void put16(std::vector<uint8_t> &v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}
void add(std::vector<uint8_t> &v, const std::vector<uint8_t> &w) {
  v.insert(v.end(), w.begin(), w.end());
}

// Puts the four zero bytes of version and flags before the payload, so field positions in the
// vectors passed here count from after those bytes.
std::vector<uint8_t> full(const char *type, const std::vector<uint8_t> &payload) {
  std::vector<uint8_t> p{0, 0, 0, 0};
  add(p, payload);
  return box(type, p);
}

// Chunk of every sample, from the runs.
std::vector<int> chunk_of(const mp4_track_spec &t, int *chunks) {
  std::vector<int> out;
  size_t s = 0;
  int chunk = 0;
  for (size_t r = 0; r < t.runs.size() && s < t.samples.size(); ++r) {
    // Run starts count from 1 while c counts from 0, and end is exclusive. Runs {1,2},{3,1} with
    // five samples give chunks 0,0,1,1,2 and a count of 3. The last run is open-ended and stops
    // only when the samples run out, so its per-chunk count must not be 0.
    uint32_t end = r + 1 < t.runs.size() ? t.runs[r + 1].first - 1 : 0xFFFFFFFF;
    for (uint32_t c = t.runs[r].first - 1; c < end && s < t.samples.size(); ++c, ++chunk) {
      for (uint32_t k = 0; k < t.runs[r].second && s < t.samples.size(); ++k, ++s)
        out.push_back(chunk);
    }
  }
  *chunks = chunk;
  return out;
}

std::vector<uint8_t> moov(const mp4_track_spec &t, const std::vector<uint32_t> &offsets) {
  uint32_t n = static_cast<uint32_t>(t.samples.size());
  std::vector<uint8_t> mvhd(96, 0);
  mvhd[11] = 0;
  mvhd[8] = static_cast<uint8_t>(t.timescale >> 24);
  mvhd[9] = static_cast<uint8_t>(t.timescale >> 16);
  mvhd[10] = static_cast<uint8_t>(t.timescale >> 8);
  mvhd[11] = static_cast<uint8_t>(t.timescale);
  uint32_t dur = n * t.delta;
  for (int i = 0; i < 4; ++i) mvhd[12 + i] = static_cast<uint8_t>(dur >> (24 - 8 * i));
  std::vector<uint8_t> tkhd(80, 0);
  for (int i = 0; i < 4; ++i) tkhd[16 + i] = static_cast<uint8_t>(dur >> (24 - 8 * i));
  std::vector<uint8_t> mdhd(20, 0);
  for (int i = 0; i < 4; ++i) {
    mdhd[8 + i] = static_cast<uint8_t>(t.timescale >> (24 - 8 * i));
    mdhd[12 + i] = static_cast<uint8_t>(dur >> (24 - 8 * i));
  }
  std::vector<uint8_t> hdlr(20, 0);
  hdlr[4] = 'v', hdlr[5] = 'i', hdlr[6] = 'd', hdlr[7] = 'e';
  hdlr.push_back(0);
  std::vector<uint8_t> entry(78, 0);
  entry[7] = 1;
  put16(entry, 0);
  entry[24] = 0, entry[25] = 64, entry[26] = 0, entry[27] = 48;
  // Cuts the entry back to its fixed 78 bytes, since a child box such as avcC has to start right
  // there.
  entry.resize(78);
  entry[74] = 0, entry[75] = 24;
  if (t.nal_len > 0) {
    // The low two bits of the fifth byte hold the prefix length less one: 4 gives 0xFF, 2 gives
    // 0xFD.
    std::vector<uint8_t> avcc{1, 0x42, 0, 0x1E, static_cast<uint8_t>(0xFC | (t.nal_len - 1)), 0xE1};
    put16(avcc, 4);
    add(avcc, {0x67, 0x42, 0x00, 0x1E});
    avcc.push_back(1);
    put16(avcc, 2);
    add(avcc, {0x68, 0xCE});
    add(entry, box("avcC", avcc));
  }
  std::vector<uint8_t> stsd;
  put32(stsd, 1);
  add(stsd, box(t.codec.c_str(), entry));
  std::vector<uint8_t> stts;
  put32(stts, 1);
  put32(stts, n);
  put32(stts, t.delta);
  std::vector<uint8_t> stsc;
  put32(stsc, static_cast<uint32_t>(t.runs.size()));
  for (auto &r : t.runs) {
    put32(stsc, r.first);
    put32(stsc, r.second);
    put32(stsc, 1);
  }
  std::vector<uint8_t> stsz;
  put32(stsz, t.const_size);
  put32(stsz, n);
  // A nonzero common size stands for all samples, so the per-sample list is left out.
  if (t.const_size == 0) {
    for (auto &s : t.samples) put32(stsz, static_cast<uint32_t>(s.size()));
  }
  std::vector<uint8_t> stco;
  put32(stco, static_cast<uint32_t>(offsets.size()));
  for (uint32_t o : offsets) put32(stco, o);
  std::vector<uint8_t> stbl;
  add(stbl, full("stsd", stsd));
  add(stbl, full("stts", stts));
  // The flag alone decides whether the box is written; an empty sync list with the flag set gives
  // a table of no entries. Stored numbers count from 1, hence k + 1.
  if (t.stss) {
    std::vector<uint8_t> stss;
    put32(stss, static_cast<uint32_t>(t.sync.size()));
    for (uint32_t k : t.sync) put32(stss, k + 1);
    add(stbl, full("stss", stss));
  }
  add(stbl, full("stsc", stsc));
  add(stbl, full("stsz", stsz));
  add(stbl, full("stco", stco));
  std::vector<uint8_t> minf = box("stbl", stbl);
  std::vector<uint8_t> mdia = full("mdhd", mdhd);
  add(mdia, full("hdlr", hdlr));
  add(mdia, box("minf", minf));
  std::vector<uint8_t> trak = full("tkhd", tkhd);
  add(trak, box("mdia", mdia));
  std::vector<uint8_t> mv = full("mvhd", mvhd);
  add(mv, box("trak", trak));
  return box("moov", mv);
}
}  // namespace

// The size field counts its own 8-byte header, so an empty payload gives 8. The type must have at
// least four characters.
std::vector<uint8_t> box(const char *type, const std::vector<uint8_t> &payload) {
  std::vector<uint8_t> v;
  put32(v, static_cast<uint32_t>(payload.size() + 8));
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(type[i]));
  add(v, payload);
  return v;
}

std::vector<uint8_t> build_mp4(const mp4_track_spec &t) {
  int chunks = 0;
  std::vector<int> of = chunk_of(t, &chunks);
  std::vector<uint8_t> ftyp{'i', 's', 'o', 'm', 0, 0, 2, 0};
  std::vector<uint8_t> head = box("ftyp", ftyp);
  // Sizes of the movie box do not depend on the offsets' values.
  std::vector<uint32_t> offsets(static_cast<size_t>(chunks), 0);
  size_t moov_size = moov(t, offsets).size();
  // The 8 is the mdat header, which lies between the movie box and the first sample byte.
  uint32_t pos = static_cast<uint32_t>(head.size() + moov_size + 8);
  std::vector<uint8_t> data;
  for (size_t s = 0; s < t.samples.size(); ++s) {
    // Only the first sample of a chunk sets an offset; the others follow it without gaps.
    if (s == 0 || of[s] != of[s - 1])
      offsets[static_cast<size_t>(of[s])] = pos + static_cast<uint32_t>(data.size());
    add(data, t.samples[s]);
  }
  add(head, moov(t, offsets));
  add(head, box("mdat", data));
  return head;
}
