/*
 * Composes AVI structures from the inside out, since a chunk can only state its size once its body
 * is complete. Field writers and the concatenation operator form the bodies, avi_chunk adds
 * identifier, size and padding, and lists and the RIFF form are chunks whose body starts with a
 * type code. avi_file joins the stream headers, media chunks and optional index into one file.
 */
#include "avi_build.h"

#include <string.h>

bytes avi_le(uint32_t v, int n) {
  bytes b;
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return b;
}

bytes operator+(bytes a, const bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

namespace {
// Copies exactly four bytes without looking for a terminator, so id must have four readable bytes.
bytes fcc(const char *id) {
  return bytes(id, id + 4);
}
}  // namespace

bytes avi_chunk(const char *id, const bytes &body) {
  // The stored size excludes the pad byte: a 3-byte body records 3 but occupies 12 bytes with its
  // header.
  bytes out = fcc(id) + avi_le(static_cast<uint32_t>(body.size())) + body;
  if (body.size() & 1) out.push_back(0);
  return out;
}

bytes avi_list(const char *type, const bytes &body) {
  // The type code counts towards the size, so an empty list records 4.
  return avi_chunk("LIST", fcc(type) + body);
}

bytes avi_riff(const char *form, const bytes &body) {
  return avi_chunk("RIFF", fcc(form) + body);
}

bytes avi_avih(uint32_t us_per_frame, uint32_t total_frames, uint32_t streams, uint32_t width,
               uint32_t height) {
  bytes b = avi_le(us_per_frame) + avi_le(0) + avi_le(0) + avi_le(0x10) + avi_le(total_frames) +
            avi_le(0) + avi_le(streams) + avi_le(0) + avi_le(width) + avi_le(height);
  // The ten fields take 40 bytes; the rest of the 56-byte header stays zero.
  b.resize(56, 0);
  return avi_chunk("avih", b);
}

bytes avi_strh(const avi_stream_spec &s) {
  bytes b = fcc(s.type.c_str()) + fcc(s.handler.c_str()) + avi_le(0) + avi_le(0) + avi_le(0) +
            avi_le(s.scale) + avi_le(s.rate) + avi_le(0) + avi_le(s.length) + avi_le(s.suggested) +
            avi_le(0) + avi_le(s.sample_size);
  for (int16_t r : s.rect) b = b + avi_le(static_cast<uint16_t>(r), 2);
  return avi_chunk("strh", b);
}

bytes avi_strl(const avi_stream_spec &s) {
  bytes body = avi_strh(s);
  // With an empty format the strf chunk is left out entirely, not written with size 0.
  if (!s.format.empty()) body = body + avi_chunk("strf", s.format);
  return avi_list("strl", body);
}

bytes avi_bih(int32_t width, int32_t height, const char *compression, const bytes &extra) {
  // The size field includes extra, so 8 extra bytes record 48.
  return avi_le(40 + static_cast<uint32_t>(extra.size())) + avi_le(static_cast<uint32_t>(width)) +
         avi_le(static_cast<uint32_t>(height)) + avi_le(1, 2) + avi_le(24, 2) + fcc(compression) +
         avi_le(0) + avi_le(0) + avi_le(0) + avi_le(0) + avi_le(0) + extra;
}

bytes avi_wfx(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t avg, uint16_t align,
              uint16_t bits, const bytes &extra) {
  return avi_le(tag, 2) + avi_le(channels, 2) + avi_le(rate) + avi_le(avg) + avi_le(align, 2) +
         avi_le(bits, 2) + avi_le(static_cast<uint32_t>(extra.size()), 2) + extra;
}

bytes avi_file(const bytes &avih, const std::vector<avi_stream_spec> &streams,
               const std::vector<avi_chunk_spec> &chunks, bool idx1) {
  bytes strls;
  for (const avi_stream_spec &s : streams) strls = strls + avi_strl(s);
  bytes movi, index;
  for (const avi_chunk_spec &c : chunks) {
    // The entry must be built before movi grows, because its offset is the current length plus 4
    // for the list type. The first chunk gets 4; after a 3-byte body, the second gets 16.
    index = index + fcc(c.id.c_str()) + avi_le(c.key ? 0x10 : 0) +
            avi_le(static_cast<uint32_t>(4 + movi.size())) +
            avi_le(static_cast<uint32_t>(c.body.size()));
    movi = movi + avi_chunk(c.id.c_str(), c.body);
  }
  bytes body = avi_list("hdrl", avih + strls) + avi_list("movi", movi);
  if (idx1) body = body + avi_chunk("idx1", index);
  return avi_riff("AVI ", body);
}

bytes avi_vop(bool key, size_t size) {
  // The top two bits after the start code hold the picture type: 00 for I, 01 for P.
  bytes b = {0, 0, 1, 0xB6, static_cast<uint8_t>(key ? 0x00 : 0x40)};
  // Sizes under 5 still return all 5 bytes, so the type is never cut off.
  b.resize(size < b.size() ? b.size() : size, 0x5A);
  return b;
}
