// Ogg page and header packet builders of the reader tests.
#include "ogg_build.h"

#include <cstring>

namespace {
// Runs from the top bit down with a start value of 0 and no final inversion, as Ogg checksums do.
// The caller must have zeroed the checksum field, since those bytes are summed too.
uint32_t crc_of(const bytes &page) {
  static uint32_t table[256];
  // Entry 1 tells whether the table is built: once filled it holds 0x04C11DB7. Entry 0 could not
  // serve, because it stays 0.
  if (table[1] == 0) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      table[i] = r;
    }
  }
  uint32_t crc = 0;
  for (uint8_t b : page) crc = (crc << 8) ^ table[((crc >> 24) ^ b) & 0xFF];
  return crc;
}

// Appends the low n bytes of v, lowest first: 0x0102 with n = 4 gives 02 01 00 00. n may be at
// most 8, the width of v.
void le(bytes &b, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bytes with_magic(uint8_t type, const char *name, const bytes &rest) {
  bytes b(7 + rest.size());
  b[0] = type;
  // Copies six characters without a terminator, so name must have at least six. Type and name make
  // the 7-byte prefix.
  memcpy(b.data() + 1, name, 6);
  // An empty vector may return a null data(), which memcpy must not get.
  if (!rest.empty()) memcpy(b.data() + 7, rest.data(), rest.size());
  return b;
}

// Bits most significant first.
struct bit_writer {
  bytes out;
  // Bits already taken in the last byte; 0 means that the next bit opens a new one.
  int used = 0;
  // On an empty writer put(5, 3) leaves the byte 0xA0 and used at 3. Bits of v above n are
  // dropped.
  void put(uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (used == 0) out.push_back(0);
      if ((v >> i) & 1) out.back() |= static_cast<uint8_t>(0x80 >> used);
      used = (used + 1) & 7;
    }
  }
};
}  // namespace

bytes ogg_page(uint32_t serial, int flags, int64_t granule, const std::vector<uint8_t> &lacing,
               const bytes &data, uint32_t sequence) {
  bytes p{'O', 'g', 'g', 'S', 0, static_cast<uint8_t>(flags)};
  le(p, static_cast<uint64_t>(granule), 8);
  le(p, serial, 4);
  le(p, sequence, 4);
  // Holds the checksum's place with zeros until the whole page can be summed.
  le(p, 0, 4);
  // The segment count is one byte, so lacing may have at most 255 values.
  p.push_back(static_cast<uint8_t>(lacing.size()));
  p.insert(p.end(), lacing.begin(), lacing.end());
  p.insert(p.end(), data.begin(), data.end());
  uint32_t crc = crc_of(p);
  // The checksum sits at offset 22: 6 bytes of start, then 8 of granule, 4 of serial and 4 of
  // sequence.
  for (int i = 0; i < 4; ++i) p[22 + i] = static_cast<uint8_t>(crc >> (8 * i));
  return p;
}

std::vector<uint8_t> ogg_lace(size_t n) {
  // 600 gives 255, 255, 90. An exact multiple such as 510 gives 255, 255, 0, and an empty packet a
  // single 0; without that closing value the packet would run on into the next page.
  std::vector<uint8_t> l(n / 255, 255);
  l.push_back(static_cast<uint8_t>(n % 255));
  return l;
}

bytes ogg_packets_page(uint32_t serial, int flags, int64_t granule,
                       const std::vector<bytes> &packets, uint32_t sequence) {
  std::vector<uint8_t> lacing;
  bytes data;
  for (const bytes &p : packets) {
    std::vector<uint8_t> l = ogg_lace(p.size());
    lacing.insert(lacing.end(), l.begin(), l.end());
    data.insert(data.end(), p.begin(), p.end());
  }
  return ogg_page(serial, flags, granule, lacing, data, sequence);
}

bytes ogg_packet(size_t n, uint8_t first) {
  bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
  // Overrides the counter, so callers can tell packets apart or set a frame type. ogg_packet(3, 1)
  // is 1, 10, 17.
  if (n > 0) b[0] = first;
  return b;
}

bytes vorbis_id(int channels, uint32_t rate, uint32_t version, uint32_t nominal) {
  bytes r;
  le(r, version, 4);
  r.push_back(static_cast<uint8_t>(channels));
  le(r, rate, 4);
  le(r, 0, 4);
  le(r, nominal, 4);
  le(r, 0, 4);
  r.push_back(0xB8);  // block sizes 256 and 2048
  r.push_back(1);     // framing
  return with_magic(1, "vorbis", r);
}

bytes comment_body(const std::vector<std::string> &comments) {
  bytes b;
  const char vendor[] = "handset test";
  le(b, sizeof vendor - 1, 4);
  b.insert(b.end(), vendor, vendor + sizeof vendor - 1);
  le(b, comments.size(), 4);
  for (const std::string &c : comments) {
    le(b, c.size(), 4);
    b.insert(b.end(), c.begin(), c.end());
  }
  return b;
}

bytes vorbis_comment_packet(const std::vector<std::string> &comments) {
  bytes b = comment_body(comments);
  // Vorbis wants a framing bit behind the comments; the Theora packet goes without it.
  b.push_back(1);
  return with_magic(3, "vorbis", b);
}

bytes vorbis_setup() {
  return with_magic(5, "vorbis", ogg_packet(40, 0x11));
}

bytes theora_id(int width, int height, uint32_t frn, uint32_t frd, int shift) {
  bit_writer w;
  w.put(3, 8);
  w.put(2, 8);
  w.put(1, 8);
  // Sizes in macroblocks of 16 pixels, rounded up: 64 x 48 gives 4 x 3.
  w.put((width + 15) / 16, 16);
  w.put((height + 15) / 16, 16);
  w.put(width, 24);
  w.put(height, 24);
  w.put(0, 8);
  w.put(0, 8);
  w.put(frn, 32);
  w.put(frd, 32);
  w.put(1, 24);
  w.put(1, 24);
  w.put(0, 8);
  w.put(200000, 24);
  // The last four fields take 6 + 5 + 2 + 3 = 16 bits, so the packet ends on a whole byte.
  w.put(32, 6);
  w.put(shift, 5);
  w.put(0, 2);
  w.put(0, 3);
  return with_magic(0x80, "theora", w.out);
}

bytes theora_comment_packet(const std::vector<std::string> &comments) {
  return with_magic(0x81, "theora", comment_body(comments));
}

bytes theora_setup() {
  return with_magic(0x82, "theora", ogg_packet(30, 0x22));
}

bytes flac_streaminfo(uint32_t rate, int channels, int bits, uint32_t max_frame,
                      uint16_t max_block) {
  bytes s(34, 0);
  s[0] = static_cast<uint8_t>(max_block >> 8);
  s[1] = static_cast<uint8_t>(max_block);
  s[2] = static_cast<uint8_t>(max_block >> 8);
  s[3] = static_cast<uint8_t>(max_block);
  s[7] = static_cast<uint8_t>(max_frame >> 16);
  s[8] = static_cast<uint8_t>(max_frame >> 8);
  s[9] = static_cast<uint8_t>(max_frame);
  s[10] = static_cast<uint8_t>(rate >> 12);
  s[11] = static_cast<uint8_t>(rate >> 4);
  // Three fields share this byte: the low 4 bits of the rate, channels - 1 in 3 bits, and the top
  // bit of bits - 1. For 96000 Hz, 6 channels and 24 bits it is 0x0B, and the next byte 0x70.
  s[12] = static_cast<uint8_t>(((rate & 15) << 4) | ((channels - 1) << 1) | ((bits - 1) >> 4));
  s[13] = static_cast<uint8_t>(((bits - 1) & 15) << 4);
  return s;
}

bytes flac_block(int type, bool last, const bytes &body) {
  bytes b{static_cast<uint8_t>(type | (last ? 0x80 : 0)), static_cast<uint8_t>(body.size() >> 16),
          static_cast<uint8_t>(body.size() >> 8), static_cast<uint8_t>(body.size())};
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

bytes flac_mapping(uint16_t header_packets, const bytes &streaminfo, bool last) {
  bytes b{0x7F,
          'F',
          'L',
          'A',
          'C',
          1,
          0,
          static_cast<uint8_t>(header_packets >> 8),
          static_cast<uint8_t>(header_packets),
          'f',
          'L',
          'a',
          'C'};
  bytes blk = flac_block(0, last, streaminfo);
  b.insert(b.end(), blk.begin(), blk.end());
  return b;
}

// declared_len is written as given and may differ from data.size(), which lets a test announce
// more bytes than follow.
bytes flac_picture(const bytes &data, uint32_t declared_len) {
  bytes b;
  auto be32 = [&b](uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const char mime[] = "image/png";
  be32(3);
  be32(sizeof mime - 1);
  b.insert(b.end(), mime, mime + sizeof mime - 1);
  be32(0);
  for (int i = 0; i < 4; ++i) be32(0);
  be32(declared_len);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

bytes vorbis_file(uint32_t serial, int pages, int per_page, uint32_t rate,
                  const std::vector<std::string> &comments) {
  bytes f = ogg_packets_page(serial, 2, 0, {vorbis_id(1, rate)}, 0);
  bytes h = ogg_packets_page(serial, 0, 0, {vorbis_comment_packet(comments), vorbis_setup()}, 1);
  f.insert(f.end(), h.begin(), h.end());
  int64_t granule = 0;
  for (int p = 0; p < pages; ++p) {
    std::vector<bytes> packets;
    for (int k = 0; k < per_page; ++k) packets.push_back(ogg_packet(40, static_cast<uint8_t>(p)));
    granule += 1024 * per_page;
    // The last data page gets flag 4. Sequence numbers go on from 2 because the headers took 0 and
    // 1.
    bytes page = ogg_packets_page(serial, p + 1 == pages ? 4 : 0, granule, packets,
                                  static_cast<uint32_t>(p + 2));
    f.insert(f.end(), page.begin(), page.end());
  }
  return f;
}
