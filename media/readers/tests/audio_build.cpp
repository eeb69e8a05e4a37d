/*
 * Assembles small audio headers, tags and frames as byte vectors, field by field. The three put_
 * helpers append to the caller's vector, while the other builders return a new one that can be
 * joined with further pieces. Larger pieces reuse smaller ones: the Xing frame starts from a plain
 * MPEG frame, and STREAMINFO is wrapped by the general FLAC block builder. Arguments are written
 * without validation, so each caller must keep them within the width of their fields.
 */
#include "audio_build.h"

#include <string.h>

void put_be(bytes &b, uint64_t v, int n) {
  // Only the low n bytes survive: 0x1234 with n = 1 appends 0x34. n must not exceed 8, the width
  // of v.
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put_le(bytes &b, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put_str(bytes &b, const std::string &s) {
  b.insert(b.end(), s.begin(), s.end());
}

bytes mp3_frame(uint32_t header, int size, uint8_t fill) {
  bytes b;
  put_be(b, header, 4);
  // size is the whole frame including the 4 header bytes, so it must be at least 4 to keep the
  // header intact.
  b.resize(static_cast<size_t>(size), fill);
  return b;
}

bytes mp3_frames(uint32_t header, int size, int count) {
  bytes b;
  for (int i = 0; i < count; ++i) {
    // The fill cycles through 0x10 to 0x16, so neighbouring frames differ while no filler byte is
    // 0xFF, which would begin a sync.
    bytes f = mp3_frame(header, size, static_cast<uint8_t>(0x10 + i % 7));
    b.insert(b.end(), f.begin(), f.end());
  }
  return b;
}

bytes mp3_xing(const char *word, uint32_t flags, uint32_t frames, uint32_t bytes_total,
               const uint8_t *toc) {
  // 4 header bytes and 32 bytes of zero side information put the word at offset 36, its place in
  // an MPEG-1 stereo frame.
  bytes b = mp3_frame(kMp3Hdr128, 36, 0);
  put_str(b, word);
  put_be(b, flags, 4);
  // An absent field takes no space, so later ones move up: flags 3 puts frames at offset 44 and
  // bytes_total at 48.
  if (flags & 1) put_be(b, frames, 4);
  if (flags & 2) put_be(b, bytes_total, 4);
  // toc must point to 100 bytes when this flag is set; otherwise it is not read.
  if (flags & 4) b.insert(b.end(), toc, toc + 100);
  if (flags & 8) put_be(b, 50, 4);
  b.resize(417, 0);
  return b;
}

bytes id3v2(int version, const bytes &frames, int padding, uint8_t flags) {
  bytes b;
  put_str(b, "ID3");
  b.push_back(static_cast<uint8_t>(version));
  b.push_back(0);
  b.push_back(flags);
  uint32_t size = static_cast<uint32_t>(frames.size() + padding);
  // Seven bits go in each byte, leaving the top bit clear: 257 becomes 00 00 02 01. The size
  // covers frames and padding but not the 10-byte header.
  for (int s = 21; s >= 0; s -= 7) b.push_back(static_cast<uint8_t>((size >> s) & 0x7F));
  b.insert(b.end(), frames.begin(), frames.end());
  b.resize(b.size() + padding, 0);
  return b;
}

bytes id3_frame(int version, const char *id, const bytes &body) {
  bytes b;
  put_str(b, id);
  uint32_t n = static_cast<uint32_t>(body.size());
  // The size field depends on the version: a 200-byte body gives 00 00 C8 in version 2, 00 00 00
  // C8 in 3 and 00 00 01 48 in 4.
  if (version == 2) {
    put_be(b, n, 3);
  } else if (version == 3) {
    put_be(b, n, 4);
  } else {
    for (int s = 21; s >= 0; s -= 7) b.push_back(static_cast<uint8_t>((n >> s) & 0x7F));
  }
  if (version != 2) put_be(b, 0, 2);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

bytes id3v1(const std::string &title, const std::string &year, int track, int genre) {
  bytes b(128, 0);
  memcpy(b.data(), "TAG", 3);
  memcpy(b.data() + 3, title.data(), title.size() < 30 ? title.size() : 30);
  memcpy(b.data() + 33, "Artist", 6);
  memcpy(b.data() + 63, "Album", 5);
  memcpy(b.data() + 93, year.data(), year.size() < 4 ? year.size() : 4);
  memcpy(b.data() + 97, "comment", 7);
  if (track > 0) {
    b[125] = 0;
    b[126] = static_cast<uint8_t>(track);
  } else {
    // A nonzero byte here keeps the comment field from reading as ID3v1.1, where a zero at 125
    // announces a track number.
    b[125] = 'x';
  }
  b[127] = static_cast<uint8_t>(genre);
  return b;
}

bytes adts_frame(int length, int sf_index, int channels, int fullness) {
  bytes b;
  b.push_back(0xFF);
  b.push_back(0xF1);  // MPEG-4, layer 0, no CRC
  b.push_back(static_cast<uint8_t>((1 << 6) | (sf_index << 2) | (channels >> 2)));
  // The 13-bit length spans three bytes: 371 gives 0 here, then 46, then 3 in the top bits of the
  // byte shared with fullness.
  b.push_back(static_cast<uint8_t>(((channels & 3) << 6) | ((length >> 11) & 3)));
  b.push_back(static_cast<uint8_t>(length >> 3));
  b.push_back(static_cast<uint8_t>(((length & 7) << 5) | (fullness >> 6)));
  b.push_back(static_cast<uint8_t>((fullness & 0x3F) << 2));
  while (static_cast<int>(b.size()) < length) b.push_back(0x21);
  return b;
}

bytes flac_streaminfo(int block, int max_frame, int rate, int channels, int bits, uint64_t total,
                      bool last, int max_block) {
  bytes s;
  put_be(s, static_cast<uint64_t>(block), 2);
  // A negative max_block repeats block, making minimum and maximum equal.
  put_be(s, static_cast<uint64_t>(max_block < 0 ? block : max_block), 2);
  put_be(s, 10, 3);
  put_be(s, static_cast<uint64_t>(max_frame), 3);
  // Fields of 20, 3, 5 and 36 bits fill the 64. 44100 Hz, stereo, 16 bits and a zero total give
  // 0x0AC442F000000000.
  uint64_t packed = (uint64_t(rate) << 44) | (uint64_t(channels - 1) << 41) |
                    (uint64_t(bits - 1) << 36) | (total & 0xFFFFFFFFFULL);
  put_be(s, packed, 8);
  s.resize(34, 0xAB);  // MD5
  bytes b;
  put_str(b, "fLaC");
  bytes blk = flac_block(0, s, last);
  b.insert(b.end(), blk.begin(), blk.end());
  return b;
}

bytes flac_block(int type, const bytes &body, bool last) {
  bytes b;
  b.push_back(static_cast<uint8_t>((last ? 0x80 : 0) | type));
  put_be(b, body.size(), 3);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

uint8_t flac_crc8(const uint8_t *p, size_t n) {
  uint8_t c = 0;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // Processes the high bit first; a single input byte 0x01 yields 0x07.
    for (int k = 0; k < 8; ++k) c = static_cast<uint8_t>((c & 0x80) ? (c << 1) ^ 0x07 : c << 1);
  }
  return c;
}

bytes flac_frame(uint64_t n, int block, int length) {
  bytes b = {0xFF, 0xF8, 0x79, 0x18};  // 16-bit block size follows; 44100 Hz; stereo; 16 bits
  // Coded number, UTF-8 style.
  if (n < 0x80) {
    b.push_back(static_cast<uint8_t>(n));
  } else if (n < 0x800) {
    // For example, 300 is coded as C4 AC.
    b.push_back(static_cast<uint8_t>(0xC0 | (n >> 6)));
    b.push_back(static_cast<uint8_t>(0x80 | (n & 0x3F)));
  } else {
    // Three bytes carry 16 bits, so n must stay below 0x10000.
    b.push_back(static_cast<uint8_t>(0xE0 | (n >> 12)));
    b.push_back(static_cast<uint8_t>(0x80 | ((n >> 6) & 0x3F)));
    b.push_back(static_cast<uint8_t>(0x80 | (n & 0x3F)));
  }
  put_be(b, static_cast<uint64_t>(block - 1), 2);
  // The checksum covers every header byte before it, so it has to be appended after the block
  // size.
  b.push_back(flac_crc8(b.data(), b.size()));
  b.push_back(0x00);  // constant subframe
  while (static_cast<int>(b.size()) < length) b.push_back(0x35);
  return b;
}

bytes wav_header(uint32_t riff_size, int format, int channels, int rate, int byte_rate, int bits) {
  bytes b;
  put_str(b, "RIFF");
  put_le(b, riff_size, 4);
  put_str(b, "WAVEfmt ");
  put_le(b, 16, 4);
  put_le(b, static_cast<uint64_t>(format), 2);
  put_le(b, static_cast<uint64_t>(channels), 2);
  put_le(b, static_cast<uint64_t>(rate), 4);
  put_le(b, static_cast<uint64_t>(byte_rate), 4);
  put_le(b, static_cast<uint64_t>(channels * bits / 8), 2);
  put_le(b, static_cast<uint64_t>(bits), 2);
  put_str(b, "data");
  // riff_size includes 36 header bytes after its own field, so 1036 declares 1000 data bytes; it
  // must be at least 36.
  put_le(b, riff_size - 36, 4);
  return b;
}
