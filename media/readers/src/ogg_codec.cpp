// The Ogg reader's codec table (first match by the stream's first bytes),
// the granule clocks and checks of each codec, the byte reader of the header
// readers and the stream's configuration bytes.
#include <string.h>

#include "mem.h"
#include "ogg_internal.h"
#include "qorvcmn/scmn_mt.h"

namespace {
constexpr uint64_t kUnits = 10000000;  // 100 ns per second
constexpr int32_t kDefaultRate = 44100;

// The key-frame answer for the audio codecs, where decoding may start at any packet.
int answer_one(const soggd_sh *, const uint8_t *, int) {
  return 1;
}

// A negative granule has no time and gives -1. An unset rate falls back to kDefaultRate, which
// also keeps the divisor above zero. 441000 samples at 44100 Hz become 100000000 units, ten
// seconds.
int64_t samples_time(const soggd_sh *sh, const int64_t *granule) {
  if (*granule < 0) return -1;
  int32_t rate = sh->rate > 0 ? sh->rate : kDefaultRate;
  return soggd_muldiv(static_cast<uint64_t>(*granule), kUnits, static_cast<uint64_t>(rate));
}

// In Ogg a granule position of -1 marks a page on which no packet ends, so it carries no time.
int granule_set(const soggd_page *page) {
  return page->granule >= 0 ? 1 : 0;
}

// soggd_codec_find walks the rows until magic_len is 0, so the last row must stay last; its
// function pointers are null and must not be called. FLAC has two rows because its streams start
// in two ways, both handled by the same functions.
const soggd_codec kCodecs[] = {{{'f', 'L', 'a', 'C'},
                                4,
                                MT_AUD_FLAC,
                                soggd_flac_init,
                                soggd_flac_time,
                                soggd_flac_granule_valid,
                                answer_one},
                               {{0x7F, 'F', 'L', 'A', 'C'},
                                5,
                                MT_AUD_FLAC,
                                soggd_flac_init,
                                soggd_flac_time,
                                soggd_flac_granule_valid,
                                answer_one},
                               {{0x01, 'v', 'o', 'r', 'b', 'i', 's'},
                                7,
                                MT_AUD_VORBIS,
                                soggd_vorb_init,
                                soggd_vorb_time,
                                soggd_vorb_granule_valid,
                                answer_one},
                               {{0x80, 't', 'h', 'e', 'o', 'r', 'a'},
                                7,
                                MT_VID_THEORA,
                                soggd_theora_init,
                                soggd_theora_time,
                                soggd_theora_granule_valid,
                                soggd_theora_keyfrm},
                               {{0}, 0, 0, nullptr, nullptr, nullptr, nullptr}};
}  // namespace

// Computes a * b / c, rounded down, through a full 128-bit product, so large granules do not
// overflow on the way. A zero divisor or a quotient above INT64_MAX gives INT64_MAX.
int64_t soggd_muldiv(uint64_t a, uint64_t b, uint64_t c) {
  if (c == 0) return INT64_MAX;
  uint64_t p0 = (a & 0xFFFFFFFFu) * (b & 0xFFFFFFFFu);
  uint64_t p1 = (a & 0xFFFFFFFFu) * (b >> 32);
  uint64_t p2 = (a >> 32) * (b & 0xFFFFFFFFu);
  uint64_t p3 = (a >> 32) * (b >> 32);
  // Three values below 2^32 cannot overflow 64 bits; the upper half of mid is the carry into hi.
  uint64_t mid = (p0 >> 32) + (p1 & 0xFFFFFFFFu) + (p2 & 0xFFFFFFFFu);
  uint64_t lo = (p0 & 0xFFFFFFFFu) | (mid << 32);
  uint64_t hi = p3 + (p1 >> 32) + (p2 >> 32) + (mid >> 32);
  uint64_t q;
  if (hi == 0) {
    q = lo / c;
  } else {
    // Here the quotient would need more than 64 bits. Past this test hi is below c, which the long
    // division needs as its starting remainder.
    if (hi >= c) return INT64_MAX;
    // The 128-bit product divided bit by bit; the quotient fits 64 bits.
    uint64_t r = hi;
    q = 0;
    for (int i = 63; i >= 0; --i) {
      // For a divisor above 2^63 the shift can push a bit out of r. The remainder is then
      // certainly at least c, and the wrapping subtraction still leaves the right value.
      bool top = (r >> 63) != 0;
      r = (r << 1) | ((lo >> i) & 1u);
      q <<= 1;
      if (top || r >= c) {
        r -= c;
        q |= 1;
      }
    }
  }
  return q > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(q);
}

int64_t soggd_time_of(const soggd_sh *sh, int64_t granule) {
  if (granule < 0 || sh->codec == nullptr) return -1;
  return sh->codec->time(sh, &granule);
}

// The codec is tested before the call through it, so a stream of unknown codec has no usable
// pages.
int soggd_stream_page(const soggd_sh *sh, const soggd_page *p) {
  return p->serial == sh->serial && sh->codec != nullptr && sh->codec->granule_valid(sh, p) != 0;
}

// Moves the cursor past the tail of a packet begun on an earlier page. A lacing value below 255
// ends a packet, so lacing 255, 40, 100 puts the cursor at segment 2. If the packet does not end
// on this page the result is false and the cursor stays put.
bool soggd_skip_continued(soggd_page *p) {
  if (!(p->flags & SOGGD_CONTINUED)) return true;
  for (int i = 0; i < p->segments; ++i) {
    if (p->lacing[i] != 255) {
      p->cursor = i + 1;
      return true;
    }
  }
  return false;
}

extern "C" {

const soggd_codec *soggd_codec_table(void) {
  return kCodecs;
}

const soggd_codec *soggd_codec_find(const uint8_t *segment, int len) {
  for (const soggd_codec *c = kCodecs; c->magic_len != 0; ++c) {
    // The length is compared first, so memcmp does not read past a segment shorter than the magic.
    if (c->magic_len <= len && memcmp(segment, c->magic, static_cast<size_t>(c->magic_len)) == 0) {
      return c;
    }
  }
  return nullptr;
}

int64_t soggd_flac_time(const soggd_sh *sh, const int64_t *granule) {
  return samples_time(sh, granule);
}

int64_t soggd_vorb_time(const soggd_sh *sh, const int64_t *granule) {
  return samples_time(sh, granule);
}

// The granule holds the key frame's number above the shift and the frames since then below it;
// their sum is the frame count. With shift 6, granule 643 is 10 and 3, so 13 frames, and at 25/1
// frames per second that is 5200000 units. A missing frame rate gives -1.
int64_t soggd_theora_time(const soggd_sh *sh, const int64_t *granule) {
  if (*granule < 0 || sh->frn <= 0 || sh->frd <= 0) return -1;
  // The mask keeps the shift between 0 and 31, so both shifts below are defined whatever the
  // header held.
  int shift = sh->granule_shift & 31;
  auto g = static_cast<uint64_t>(*granule);
  uint64_t frames = (g >> shift) + (g & ((uint64_t{1} << shift) - 1));
  return soggd_muldiv(frames, static_cast<uint64_t>(sh->frd) * kUnits,
                      static_cast<uint64_t>(sh->frn));
}

int soggd_flac_granule_valid(const soggd_sh *, const soggd_page *page) {
  return granule_set(page);
}

int soggd_vorb_granule_valid(const soggd_sh *, const soggd_page *page) {
  return granule_set(page);
}

int soggd_theora_granule_valid(const soggd_sh *, const soggd_page *page) {
  return granule_set(page);
}

// A Theora data packet (bit 7 clear) of an intra frame (bit 6 clear).
int soggd_theora_keyfrm(const soggd_sh *, const uint8_t *packet, int len) {
  // An empty packet has no first byte to test and counts as no key frame.
  return len >= 1 && (packet[0] & 0xC0) == 0 ? 1 : 0;
}

// The result is 0 on every path; an append that cannot be made leaves config and config_len as
// they were, so only the length tells.
int soggd_sh_fmt_append(soggd_sh *sh, const void *bytes, int length) {
  if (length <= 0) return 0;
  size_t size = 0;
  if (!sthmb_block_size(sh->config_len, length, 0, &size) || size > INT32_MAX) return 0;
  auto *grown = static_cast<uint8_t *>(sthmb_malloc(size));
  if (grown == nullptr) return 0;  // the bytes are dropped
  if (sh->config_len > 0) memcpy(grown, sh->config, static_cast<size_t>(sh->config_len));
  memcpy(grown + sh->config_len, bytes, static_cast<size_t>(length));
  // Freed only after both copies, so bytes may point into the old configuration.
  sthmb_free(sh->config);
  sh->config = grown;
  sh->config_len = static_cast<int32_t>(size);
  return 0;
}

// The reader borrows the bytes, which must outlive it. A null pointer or negative length makes an
// empty reader, on which any read of one byte or more fails.
void soggd_bsr_ctor(soggd_bsr *r, const uint8_t *bytes, int length) {
  if (length < 0 || bytes == nullptr) length = 0;
  r->start = bytes;
  r->cursor = bytes;
  r->end = bytes + length;
  r->length = length;
  r->remaining = length;
}

void soggd_bsr_dtor(soggd_bsr *r) {
  *r = soggd_bsr{};
}

// All or nothing: a read beyond the remaining bytes returns -1 and moves nothing. A null dst skips
// n bytes.
int soggd_bsr_bytes(soggd_bsr *r, void *dst, int n) {
  if (n < 0 || n > r->remaining) return -1;
  if (dst != nullptr && n > 0) memcpy(dst, r->cursor, static_cast<size_t>(n));
  r->cursor += n;
  r->remaining -= n;
  return 0;
}

int soggd_bsr_u8(soggd_bsr *r, uint8_t *out) {
  return soggd_bsr_bytes(r, out, 1);
}

// Low byte first: 0x34 0x12 reads as 0x1234. On failure *out is left untouched.
int soggd_bsr_u16(soggd_bsr *r, uint16_t *out) {
  uint8_t b[2];
  if (soggd_bsr_bytes(r, b, 2) != 0) return -1;
  *out = static_cast<uint16_t>(b[0] | (b[1] << 8));
  return 0;
}

// Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more would not
// fit a signed int.
int soggd_bsr_u32(soggd_bsr *r, uint32_t *out) {
  uint8_t b[4];
  if (soggd_bsr_bytes(r, b, 4) != 0) return -1;
  *out = uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
  return 0;
}
}
