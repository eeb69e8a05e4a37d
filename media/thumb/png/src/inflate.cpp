// Deflate decoding (stored, fixed and dynamic Huffman blocks) into the row ring.
#include "inflate.h"

#include <cstring>

namespace spng {
namespace {

constexpr int kErr = -4;

constexpr uint16_t kLenBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

uint32_t reverse(uint32_t code, int len) {
  uint32_t r = 0;
  for (int i = 0; i < len; ++i, code >>= 1) r = (r << 1) | (code & 1);
  return r;
}

}  // namespace

int build_huffman(Huffman *h, const uint8_t *lengths, int n) {
  std::memset(h, 0, sizeof(*h));
  for (int i = 0; i < n; ++i) h->count[lengths[i]]++;
  h->count[0] = 0;
  int left = 1;
  for (int len = 1; len < 16; ++len) {
    left = (left << 1) - h->count[len];
    if (left < 0) return -1;
  }
  uint16_t offs[16];
  offs[1] = 0;
  for (int len = 1; len < 15; ++len)
    offs[len + 1] = static_cast<uint16_t>(offs[len] + h->count[len]);
  for (int i = 0; i < n; ++i)
    if (lengths[i] != 0) h->symbol[offs[lengths[i]]++] = static_cast<uint16_t>(i);
  // Short codes straight from the table.
  uint32_t code = 0;
  int index = 0;
  for (int len = 1; len <= Huffman::kFast; ++len) {
    for (int k = 0; k < h->count[len]; ++k, ++code, ++index) {
      uint32_t r = reverse(code, len);
      for (uint32_t fill = r; fill < (1u << Huffman::kFast); fill += 1u << len)
        h->fast[fill] = static_cast<uint16_t>((h->symbol[index] << Huffman::kSym) | len);
    }
    code <<= 1;
  }
  // Where the canonical walk stands after kFast bits, for the longer codes.
  int first = 0, index2 = 0;
  for (int len = 1; len <= Huffman::kFast; ++len) {
    index2 += h->count[len];
    first = (first + h->count[len]) << 1;
  }
  h->long_first = static_cast<uint16_t>(first);
  h->long_index = static_cast<uint16_t>(index2);
  return 0;
}

Inflater::Inflater(const uint8_t *in, uint32_t in_len, uint8_t *ring, uint32_t ring_size, void *ctx,
                   RowFn on_row, NextRowFn next_row)
    : p_(in),
      end_(in + in_len),
      ring_(ring),
      size_(ring_size),
      ctx_(ctx),
      on_row_(on_row),
      next_row_(next_row) {
  int32_t first = next_row_(ctx_);
  if (first <= 0) {
    done_ = true;
  } else {
    row_len_ = missing_ = static_cast<uint32_t>(first);
  }
}

bool Inflater::refill(int n) {
  if (end_ - p_ >= 8) {
    // Whole bytes up to 56 bits or more at once, least significant first.
    const uint64_t w = static_cast<uint64_t>(p_[0]) | static_cast<uint64_t>(p_[1]) << 8 |
                       static_cast<uint64_t>(p_[2]) << 16 | static_cast<uint64_t>(p_[3]) << 24 |
                       static_cast<uint64_t>(p_[4]) << 32 | static_cast<uint64_t>(p_[5]) << 40 |
                       static_cast<uint64_t>(p_[6]) << 48 | static_cast<uint64_t>(p_[7]) << 56;
    const int take = (63 - nbits_) >> 3;
    buf_ |= w << nbits_;
    p_ += take;
    nbits_ += 8 * take;
    // Bits above the valid ones hold the next byte's start: cleared, so that
    // the buffer holds exactly the bytes taken.
    buf_ &= (uint64_t{1} << nbits_) - 1;
    return true;
  }
  while (nbits_ < n) {
    if (p_ >= end_) return false;
    buf_ |= static_cast<uint64_t>(*p_++) << nbits_;
    nbits_ += 8;
  }
  return true;
}

int Inflater::bits(int n) {
  if (!need(n)) return -1;
  int v = static_cast<int>(buf_ & ((uint64_t{1} << n) - 1));
  buf_ >>= n;
  nbits_ -= n;
  return v;
}

int Inflater::header() {
  int cmf = bits(8);
  int flg = bits(8);
  if (cmf < 0 || flg < 0 || ((cmf << 8) | flg) % 31 != 0) return kErr;
  window_ = 1u << ((cmf >> 4) + 8);
  if (flg & 0x20) bits(32);  // preset dictionary identifier: decoded without it
  return 0;
}

int Inflater::decode_long(const Huffman &h) {
  if (need(15)) {
    // No code of up to kFast bits starts here (decode saw to that): the walk
    // resumes after them, with their bits in code order.
    uint64_t b = buf_;
    int code = 0;
    for (int i = 0; i < Huffman::kFast; ++i, b >>= 1) code = (code << 1) | static_cast<int>(b & 1);
    code <<= 1;
    int first = h.long_first, index = h.long_index;
    for (int len = Huffman::kFast + 1; len < 16; ++len, b >>= 1) {
      code |= static_cast<int>(b & 1);
      const int count = h.count[len];
      if (code - count < first) {
        buf_ >>= len;
        nbits_ -= len;
        return h.symbol[index + (code - first)];
      }
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return -1;
  }
  // Near the end of the input: bit by bit, in code order.
  int code = 0, first = 0, index = 0;
  for (int len = 1; len < 16; ++len) {
    const int bit = bits(1);
    if (bit < 0) return -1;
    code |= bit;
    const int count = h.count[len];
    if (code - count < first) return h.symbol[index + (code - first)];
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return -1;
}

int Inflater::end_row() {
  int rc = on_row_(ctx_, ring_ + wp_ - row_len_);
  if (rc != 0) return rc;
  int32_t next = next_row_(ctx_);
  if (next <= 0) {
    done_ = true;
    return 0;
  }
  row_len_ = missing_ = static_cast<uint32_t>(next);
  if (wp_ + row_len_ > size_) {  // the next row would run past the ring: start over
    ring_end_ = wp_;
    wp_ = 0;
  }
  return 0;
}

int Inflater::put(uint8_t b) {
  ring_[wp_++] = b;
  if (wp_ > ring_end_) ring_end_ = wp_;
  ++total_;
  return --missing_ == 0 ? end_row() : 0;
}

// A literal and the literals that follow it from the table, up to the end of
// the row, with the reader and the ring position in registers.
int Inflater::literals(const Huffman &lit, uint8_t first) {
  uint8_t *const ring = ring_;
  uint32_t wp = wp_, missing = missing_;
  uint64_t buf = buf_;
  int nb = nbits_;
  ring[wp++] = first;
  --missing;
  while (missing != 0 && nb >= Huffman::kFast) {
    const uint16_t e = lit.fast[buf & ((1u << Huffman::kFast) - 1)];
    if (e == 0 || (e >> Huffman::kSym) >= 256) break;
    buf >>= (e & 63);
    nb -= (e & 63);
    ring[wp++] = static_cast<uint8_t>(e >> Huffman::kSym);
    --missing;
  }
  total_ += wp - wp_;
  wp_ = wp;
  if (wp_ > ring_end_) ring_end_ = wp_;
  missing_ = missing;
  buf_ = buf;
  nbits_ = nb;
  return missing_ == 0 ? end_row() : 0;
}

// A match, in pieces that end at the row's end or at the end of the ring's
// used part: one block move each where source and destination do not
// overlap (or the source lies ahead), byte by byte where the match repeats
// its own output.
int Inflater::copy(uint32_t dist, uint32_t len) {
  if (dist > total_ || dist > ring_end_) return kErr;
  uint32_t s = wp_ >= dist ? wp_ - dist : ring_end_ - (dist - wp_);
  while (len > 0 && !done_) {
    uint32_t n = len < missing_ ? len : missing_;
    uint8_t *const d = ring_ + wp_;
    const uint8_t *const from = ring_ + s;
    if (s > wp_) {
      if (n > ring_end_ - s) n = ring_end_ - s;
      std::memmove(d, from, n);
    } else if (wp_ - s >= n) {
      std::memcpy(d, from, n);
    } else {
      for (uint32_t i = 0; i < n; ++i) d[i] = from[i];
    }
    wp_ += n;
    if (wp_ > ring_end_) ring_end_ = wp_;
    total_ += n;
    s += n;
    len -= n;
    missing_ -= n;
    if (missing_ == 0) {
      int rc = end_row();
      if (rc != 0) return rc;
    }
    if (s >= ring_end_) s = 0;
  }
  return 0;
}

int Inflater::stored() {
  buf_ >>= (nbits_ & 7);
  nbits_ -= nbits_ & 7;
  int len = bits(16);
  int nlen = bits(16);
  if (len < 0 || nlen < 0) return kErr;
  // Whole bytes still in the bit buffer come first.
  while (len > 0 && nbits_ >= 8 && !done_) {
    int rc = put(static_cast<uint8_t>(buf_));
    if (rc != 0) return rc;
    buf_ >>= 8;
    nbits_ -= 8;
    --len;
  }
  while (len > 0 && p_ < end_ && !done_) {
    int rc = put(*p_++);
    if (rc != 0) return rc;
    --len;
  }
  return len > 0 && !done_ ? kErr : 0;
}

// One symbol through the careful path (any bit count, the end of the
// input): 1 to go on, 0 at the end of the block, else a failure code.
int Inflater::step(const Huffman &lit, const Huffman &dist) {
  int sym = decode(lit);
  if (sym < 0) return kErr;
  if (sym < 256) {
    int rc = literals(lit, static_cast<uint8_t>(sym));
    return rc != 0 ? rc : 1;
  }
  if (sym == 256) return 0;
  sym -= 257;
  if (sym > 28) sym = 28;  // 286 and 287 as 285: length 258
  int extra = bits(kLenExtra[sym]);
  if (extra < 0) return kErr;
  uint32_t len = kLenBase[sym] + static_cast<uint32_t>(extra);
  int dsym = decode(dist);
  if (dsym < 0 || dsym >= 30) return kErr;
  int dextra = bits(kDistExtra[dsym]);
  if (dextra < 0) return kErr;
  int rc = copy(kDistBase[dsym] + static_cast<uint32_t>(dextra), len);
  return rc != 0 ? rc : 1;
}

// Symbols while at least 8 input bytes are left, with the reader and the
// ring position in registers. A refill leaves at least 56 bits: one below
// 32 bits before each symbol covers its code (up to 15 bits), one below 33
// after a length code the extra bits, the distance code and its extra bits
// (5 + 15 + 13); the second never follows the first within one symbol, so
// the 8 bytes it reads are there, and decode_long, which takes codes past
// the table's 11 bits with the state put back, never needs to refill.
// Returns as step does; 1 when fewer than 8 bytes are left.
int Inflater::fast(const Huffman &lit, const Huffman &dist) {
  constexpr uint32_t kMask = (1u << Huffman::kFast) - 1;
  const uint8_t *const last = end_ - 8;
  const uint8_t *p = p_;
  uint64_t buf = buf_;
  int nb = nbits_;
  uint8_t *out = ring_ + wp_;
  uint8_t *row_end = out + missing_;
  auto save = [&] {
    p_ = p;
    buf_ = buf;
    nbits_ = nb;
    const uint32_t wp = static_cast<uint32_t>(out - ring_);
    total_ += wp - wp_;
    wp_ = wp;
    if (wp_ > ring_end_) ring_end_ = wp_;
    missing_ = static_cast<uint32_t>(row_end - out);
  };
  auto load = [&] {
    p = p_;
    buf = buf_;
    nb = nbits_;
    out = ring_ + wp_;
    row_end = out + missing_;
  };
  auto take = [&](int n) {
    const uint32_t v = static_cast<uint32_t>(buf) & ((1u << n) - 1);
    buf >>= n;
    nb -= n;
    return v;
  };
  int rc = 0;
  // A row that fills hands it on; false when inflating stops there.
  auto row_full = [&] {
    save();
    rc = end_row();
    if (rc != 0 || done_) return false;
    load();
    return true;
  };
  auto refill8 = [&] {
    const uint64_t w = static_cast<uint64_t>(p[0]) | static_cast<uint64_t>(p[1]) << 8 |
                       static_cast<uint64_t>(p[2]) << 16 | static_cast<uint64_t>(p[3]) << 24 |
                       static_cast<uint64_t>(p[4]) << 32 | static_cast<uint64_t>(p[5]) << 40 |
                       static_cast<uint64_t>(p[6]) << 48 | static_cast<uint64_t>(p[7]) << 56;
    const int bytes = (63 - nb) >> 3;
    buf = (buf | w << nb) & ((uint64_t{1} << (nb + 8 * bytes)) - 1);
    p += bytes;
    nb += 8 * bytes;
  };
  // A code from the table, or past its bits by the long walk; -1 for none.
  auto symbol = [&](const Huffman &h) {
    const uint32_t e = h.fast[buf & kMask];
    if (e == 0) {
      save();
      const int sym = decode_long(h);
      load();
      return sym;
    }
    buf >>= (e & 63);
    nb -= static_cast<int>(e & 63);
    return static_cast<int>(e >> Huffman::kSym);
  };
  while (p <= last) {
    if (nb < 32) refill8();
    int sym = symbol(lit);
    if (sym < 0) return kErr;
    if (sym < 256) {
      *out++ = static_cast<uint8_t>(sym);
      if (out == row_end && !row_full()) return rc;
      continue;
    }
    if (sym == 256) {
      save();
      return 0;
    }
    sym -= 257;
    if (sym > 28) sym = 28;  // 286 and 287 as 285: length 258
    if (nb < 33) refill8();
    const uint32_t len = kLenBase[sym] + take(kLenExtra[sym]);
    const int dsym = symbol(dist);
    if (dsym < 0 || dsym >= 30) return kErr;
    const uint32_t d = kDistBase[dsym] + take(kDistExtra[dsym]);
    if (d <= static_cast<uint32_t>(out - ring_) && len <= static_cast<uint32_t>(row_end - out)) {
      // Source behind in the ring, the whole match within the row: in
      // 8-byte pieces where they cannot overlap, else byte by byte.
      const uint8_t *from = out - d;
      uint8_t *const to = out + len;
      if (d >= 8)
        for (; to - out >= 8; out += 8, from += 8) std::memcpy(out, from, 8);
      while (out < to) *out++ = *from++;
      if (out == row_end && !row_full()) return rc;
      continue;
    }
    save();
    rc = copy(d, len);
    if (rc != 0 || done_) return rc;
    load();
  }
  save();
  return 1;
}

int Inflater::codes(const Huffman &lit, const Huffman &dist) {
  while (!done_) {
    int rc = fast(lit, dist);
    if (rc != 1 || done_) return rc;
    rc = step(lit, dist);
    if (rc != 1) return rc;
  }
  return 0;
}

int Inflater::dynamic(Huffman *lit, Huffman *dist) {
  int hlit = bits(5), hdist = bits(5), hclen = bits(4);
  if (hlit < 0 || hdist < 0 || hclen < 0 || hlit > 29) return kErr;
  const int nlit = hlit + 257, ndist = hdist + 1, ncl = hclen + 4;
  uint8_t lengths[320] = {};
  for (int i = 0; i < ncl; ++i) {
    int v = bits(3);
    if (v < 0) return kErr;
    lengths[kOrder[i]] = static_cast<uint8_t>(v);
  }
  Huffman cl;
  if (build_huffman(&cl, lengths, 19) != 0) return kErr;
  std::memset(lengths, 0, sizeof lengths);
  int i = 0;
  while (i < nlit + ndist) {
    int sym = decode(cl);
    if (sym < 0) return kErr;
    if (sym < 16) {
      lengths[i++] = static_cast<uint8_t>(sym);
      continue;
    }
    int rep, value = 0;
    if (sym == 16) {
      if (i == 0) return kErr;
      value = lengths[i - 1];
      rep = 3 + bits(2);
    } else if (sym == 17) {
      rep = 3 + bits(3);
    } else {
      rep = 11 + bits(7);
    }
    if (rep < 3 || i + rep > nlit + ndist) return kErr;
    while (rep-- > 0) lengths[i++] = static_cast<uint8_t>(value);
  }
  if (lengths[256] == 0) return kErr;
  if (build_huffman(lit, lengths, nlit) != 0 || build_huffman(dist, lengths + nlit, ndist) != 0)
    return kErr;
  return codes(*lit, *dist);
}

int Inflater::run() {
  static Huffman fixed_lit, fixed_dist;
  static bool fixed_ready = [] {
    uint8_t l[288];
    for (int i = 0; i < 288; ++i) l[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    build_huffman(&fixed_lit, l, 288);
    uint8_t d[30];
    std::memset(d, 5, sizeof d);
    build_huffman(&fixed_dist, d, 30);
    return true;
  }();
  (void)fixed_ready;
  Huffman lit, dist;
  while (!done_) {
    int last = bits(1);
    int type = bits(2);
    if (last < 0 || type < 0) return kErr;
    int rc;
    if (type == 0)
      rc = stored();
    else if (type == 1)
      rc = codes(fixed_lit, fixed_dist);
    else if (type == 2)
      rc = dynamic(&lit, &dist);
    else
      return kErr;
    if (rc != 0) return rc;
    if (last) break;
  }
  return 0;
}

const uint8_t *Inflater::partial(uint32_t *len) const {
  *len = done_ ? 0 : row_len_ - missing_;
  return ring_ + wp_ - *len;
}

}  // namespace spng
