/*
 * Assembles ASF files byte by byte, so that tests can make layouts and faults an encoder would not
 * write. Small appenders write little-endian fields into byte vectors, and asf_object puts a GUID
 * and a size before any finished body. The stream and descriptor builders return complete objects,
 * which the caller places in the file spec. build_asf then joins the header, the data packets and
 * an optional index in that order, taking sizes and counts from the parts already built. Sizes are
 * not checked against what the packets hold, and some fields can be overridden to be wrong on
 * purpose.
 */
#include "asf_build.h"

#include <string.h>

#include <tuple>

namespace {
const uint8_t kHeader[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                             0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
// Differs from kHeader in the first byte alone.
const uint8_t kData[16] = {0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                           0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const uint8_t kIndex[16] = {0x90, 0x08, 0x00, 0x33, 0xB1, 0xE5, 0xCF, 0x11,
                            0x89, 0xF4, 0x00, 0xA0, 0xC9, 0x03, 0x49, 0xCB};
const uint8_t kFileProps[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const uint8_t kExtContent[16] = {0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11,
                                 0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};
const uint8_t kHdrExt[16] = {0xB5, 0x03, 0xBF, 0x5F, 0x2E, 0xA9, 0xCF, 0x11,
                             0x8E, 0xE3, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const uint8_t kExtStream[16] = {0xCB, 0xA5, 0xE6, 0x14, 0x72, 0xC6, 0x32, 0x43,
                                0x83, 0x99, 0xA9, 0x69, 0x52, 0x06, 0x5B, 0x5A};

// Values wider than n bytes lose their high part. n must not exceed 8, or the shift would pass the
// width of v.
void le(abytes &b, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void app(abytes &b, const abytes &x) {
  b.insert(b.end(), x.begin(), x.end());
}
void app(abytes &b, const uint8_t *p, size_t n) {
  b.insert(b.end(), p, p + n);
}
}  // namespace

const uint8_t kAsfVideo[16] = {0xC0, 0xEF, 0x19, 0xBC, 0x4D, 0x5B, 0xCF, 0x11,
                               0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
const uint8_t kAsfAudio[16] = {0x40, 0x9E, 0x69, 0xF8, 0x4D, 0x5B, 0xCF, 0x11,
                               0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
const uint8_t kAsfStreamProps[16] = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                     0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};

abytes rep8(uint32_t size, uint32_t ms) {
  abytes b;
  le(b, size, 4);
  le(b, ms, 4);
  return b;
}

// The size field counts its own 24 bytes of GUID and size, so an empty body gives 24.
abytes asf_object(const uint8_t guid[16], const abytes &body) {
  abytes b;
  app(b, guid, 16);
  le(b, body.size() + 24, 8);
  app(b, body);
  return b;
}

abytes asf_stream_props(int number, const uint8_t type[16], const abytes &tsd) {
  abytes b;
  app(b, type, 16);
  app(b, abytes(16, 0));  // error correction type
  le(b, 0, 8);
  le(b, tsd.size(), 4);
  le(b, 0, 4);
  le(b, static_cast<uint64_t>(number), 2);
  le(b, 0, 4);
  app(b, tsd);
  return asf_object(kAsfStreamProps, b);
}

abytes asf_video(int number, const char *fourcc, const abytes &codec_data) {
  abytes t;
  le(t, 96, 4);
  le(t, 64, 4);
  t.push_back(2);
  // The format data is a 40-byte bitmap header plus the codec data, and its length stands both
  // here and in biSize; 4 bytes of codec data make both 44.
  le(t, 40 + codec_data.size(), 2);
  le(t, 40 + codec_data.size(), 4);  // biSize
  le(t, 96, 4);
  le(t, 64, 4);
  le(t, 1, 2);
  le(t, 24, 2);  // biBitCount
  app(t, reinterpret_cast<const uint8_t *>(fourcc), 4);
  app(t, abytes(20, 0));
  app(t, codec_data);
  return asf_stream_props(number, kAsfVideo, t);
}

abytes asf_audio(int number, uint16_t tag, uint32_t rate, uint32_t avg_bytes, uint16_t align) {
  abytes t;
  le(t, tag, 2);
  le(t, 1, 2);
  le(t, rate, 4);
  le(t, avg_bytes, 4);
  le(t, align, 2);
  le(t, 16, 2);
  le(t, 0, 2);
  return asf_stream_props(number, kAsfAudio, t);
}

abytes utf16(const std::string &s) {
  abytes b;
  // The cast stops a negative char from spreading its sign into the high byte. A char becomes one
  // unit, so UTF-8 sequences are not decoded.
  for (char c : s) le(b, static_cast<uint8_t>(c), 2);
  le(b, 0, 2);
  return b;
}

abytes asf_ext_content(const std::vector<std::tuple<std::string, uint16_t, abytes>> &d) {
  abytes b;
  le(b, d.size(), 2);
  for (auto &[name, type, value] : d) {
    abytes n = utf16(name);
    // Both lengths are in bytes and include the terminator that utf16 adds, so "First" counts 12.
    le(b, n.size(), 2);
    app(b, n);
    le(b, type, 2);
    le(b, value.size(), 2);
    app(b, value);
  }
  return asf_object(kExtContent, b);
}

abytes asf_ext_stream(int number, uint32_t bitrate, uint32_t max_object, uint64_t avg_100ns) {
  abytes e;
  le(e, 0, 8);
  le(e, 0, 8);
  le(e, bitrate, 4);
  for (int i = 0; i < 5; ++i) le(e, 0, 4);
  le(e, max_object, 4);
  le(e, 0, 4);
  le(e, static_cast<uint64_t>(number), 2);
  le(e, 0, 2);
  le(e, avg_100ns, 8);
  le(e, 0, 2);
  le(e, 0, 2);
  abytes esp = asf_object(kExtStream, e);
  // The extension's fixed part: a 16-byte GUID left at zero, a 2-byte field and the size of the
  // objects inside it.
  abytes h(16, 0);
  le(h, 6, 2);
  le(h, esp.size(), 4);
  app(h, esp);
  return asf_object(kHdrExt, h);
}

namespace {
abytes packet(const asf_packet_spec &p, uint32_t size) {
  abytes b;
  // The low bits of 0x82 announce two bytes of error correction data, so two follow. A first byte
  // of 0 writes nothing, and the packet starts with its length flags.
  if (p.first & 0x80) {
    b.push_back(p.first);
    b.push_back(0);
    b.push_back(0);
  } else if (p.first != 0) {
    b.push_back(p.first);
  }
  bool multiple = p.multiple || p.payloads.size() != 1;
  // Bit 0 marks multiple payloads, and the value 2 in a type field means a 2-byte field. A plain
  // multiple packet gives 0x11, and one with a packet length 0x51.
  uint8_t lt = static_cast<uint8_t>((multiple ? 1 : 0) | (2 << 3) | (p.length >= 0 ? (2 << 5) : 0));
  b.push_back(lt);
  b.push_back(0x5D);  // replicated 1 byte, offset 4, object number 1, stream 1
  size_t padding_at = 0;
  if (p.length >= 0) le(b, static_cast<uint64_t>(p.length), 2);
  // The padding is known after the payloads are written, so its place is kept and filled in below.
  padding_at = b.size();
  le(b, 0, 2);
  le(b, p.send_ms, 4);
  le(b, 100, 2);
  // The low six bits hold the count, so at most 63 payloads fit; 0x80 makes the payload lengths 2
  // bytes wide.
  if (multiple) b.push_back(static_cast<uint8_t>(p.payloads.size() | 0x80));
  for (const asf_payload_spec &pl : p.payloads) {
    b.push_back(static_cast<uint8_t>(pl.stream | (pl.key ? 0x80 : 0)));
    b.push_back(static_cast<uint8_t>(pl.object));
    le(b, pl.offset, 4);
    b.push_back(static_cast<uint8_t>(pl.replicated.size()));
    app(b, pl.replicated);
    // A single payload has no length field. Its reader must work it out from the packet size and
    // the padding, so a wrong padding changes the payload.
    if (multiple) le(b, pl.data.size(), 2);
    app(b, pl.data);
  }
  // A 256-byte multiple packet with one 10-byte payload uses 14 + 27 = 41 bytes and gets 215 of
  // padding. An override changes the field but not the bytes, and content beyond the packet size
  // is cut by the resize.
  uint32_t pad = b.size() < size ? static_cast<uint32_t>(size - b.size()) : 0;
  uint32_t field = p.padding >= 0 ? static_cast<uint32_t>(p.padding) : pad;
  b[padding_at] = static_cast<uint8_t>(field);
  b[padding_at + 1] = static_cast<uint8_t>(field >> 8);
  b.resize(size, 0);
  return b;
}
}  // namespace

abytes build_asf(const asf_file_spec &f) {
  abytes fp(16, 0);
  le(fp, 0, 8);  // file size
  le(fp, 0, 8);
  le(fp, f.packets.size(), 8);
  le(fp, f.play_100ns, 8);
  le(fp, f.play_100ns, 8);
  le(fp, f.preroll_ms, 8);
  le(fp, f.flags, 4);
  le(fp, f.packet_size, 4);
  // The maximum packet size lands at byte 30 + 24 + 72 = 126, which the malformed-packet test
  // overwrites, so the file properties must stay the first child with this layout.
  le(fp, f.packet_size, 4);
  le(fp, 0, 4);
  abytes children = asf_object(kFileProps, fp);
  for (const abytes &s : f.streams) app(children, s);
  for (const abytes &x : f.extra) app(children, x);
  size_t count = 1 + f.streams.size() + f.extra.size();
  abytes out;
  app(out, kHeader, 16);
  // The header's own fields take 16 + 8 + 4 + 1 + 1 = 30 bytes.
  le(out, 30 + children.size(), 8);
  le(out, count, 4);
  out.push_back(1);
  out.push_back(2);
  app(out, children);
  abytes data;
  app(data, kData, 16);
  // 50 is the data object's fixed part: 24 for GUID and size, a 16-byte id, the packet count and
  // two more bytes.
  le(data, 50 + uint64_t{f.packet_size} * f.packets.size(), 8);
  app(data, abytes(16, 0));
  le(data, f.packets.size(), 8);
  le(data, 0x0101, 2);
  for (const asf_packet_spec &p : f.packets) app(data, packet(p, f.packet_size));
  app(out, data);
  if (!f.index.empty()) {
    abytes ix(16, 0);
    le(ix, f.index_interval, 8);
    le(ix, 1, 4);
    le(ix, f.index.size(), 4);
    for (uint32_t n : f.index) {
      le(ix, n, 4);
      le(ix, 1, 2);
    }
    app(out, asf_object(kIndex, ix));
  }
  return out;
}
