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

// The low len bits of code in the opposite order.
uint32_t reverse(uint32_t code, int len) {
  code = ((code & 0x5555) << 1) | ((code >> 1) & 0x5555);
  code = ((code & 0x3333) << 2) | ((code >> 2) & 0x3333);
  code = ((code & 0x0F0F) << 4) | ((code >> 4) & 0x0F0F);
  code = ((code & 0x00FF) << 8) | ((code >> 8) & 0x00FF);
  return code >> (16 - len);
}

// The table entry of symbol sym with a code of len bits.
uint32_t entry(Alphabet alphabet, uint32_t sym, uint32_t len) {
  uint32_t value = sym, extra = 0, flags = 0;
  if (alphabet == Alphabet::kLiteralLength) {
    if (sym < 256) {
      flags = kLiteral;
    } else if (sym == 256) {
      flags = kEndOfBlock;
      value = 0;
    } else {
      const uint32_t s = sym - 257 > 28 ? 28 : sym - 257;  // 286 and 287 as 285: length 258
      value = kLenBase[s];
      extra = kLenExtra[s];
    }
  } else if (alphabet == Alphabet::kDistance) {
    if (sym < 30) {
      value = kDistBase[sym];
      extra = kDistExtra[sym];
    } else {
      flags = kBadSymbol;
      value = 0;
    }
  }
  return flags | value << 16 | extra << 12 | len << 8 | (len + extra);
}

}  // namespace

int build_huffman(Huffman *h, const uint8_t *lengths, int n, Alphabet alphabet) {
  std::memset(h->count, 0, sizeof h->count);
  for (int i = 0; i < n; ++i) h->count[lengths[i]]++;
  h->count[0] = 0;
  int left = 1, longest = 0;
  for (int len = 1; len < 16; ++len) {
    left = (left << 1) - h->count[len];
    if (left < 0) return -1;
    if (h->count[len] != 0) longest = len;
  }
  uint16_t offs[16];
  offs[1] = 0;
  for (int len = 1; len < 15; ++len)
    offs[len + 1] = static_cast<uint16_t>(offs[len] + h->count[len]);
  for (int i = 0; i < n; ++i)
    if (lengths[i] != 0) h->symbol[offs[lengths[i]]++] = static_cast<uint16_t>(i);
  const int bits = longest < 1 ? 1 : longest > Huffman::kFast ? Huffman::kFast : longest;
  h->bits = static_cast<uint32_t>(bits);
  h->mask = (1u << bits) - 1;
  h->alphabet = alphabet;
  // Codes of up to `bits` bits straight from the table; the rest stays 0.
  std::memset(h->fast, 0, sizeof(h->fast[0]) << bits);
  uint32_t code = 0;
  int index = 0;
  for (int len = 1; len <= bits; ++len) {
    for (int k = 0; k < h->count[len]; ++k, ++code, ++index) {
      const uint32_t e = entry(alphabet, h->symbol[index], static_cast<uint32_t>(len));
      for (uint32_t fill = reverse(code, len); fill < (1u << bits); fill += 1u << len)
        h->fast[fill] = e;
    }
    code <<= 1;
  }
  // Where the canonical walk stands after those bits, for the longer codes.
  int first = 0, index2 = 0;
  for (int len = 1; len <= bits; ++len) {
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

uint32_t Inflater::decode_long(const Huffman &h) {
  if (need(15)) {
    // No code in the table starts here (decode saw to that): the walk
    // resumes after its bits, taken in code order.
    int code =
        static_cast<int>(reverse(static_cast<uint32_t>(buf_) & h.mask, static_cast<int>(h.bits)))
        << 1;
    uint64_t b = buf_ >> h.bits;
    int first = h.long_first, index = h.long_index;
    for (int len = static_cast<int>(h.bits) + 1; len < 16; ++len, b >>= 1) {
      code |= static_cast<int>(b & 1);
      const int count = h.count[len];
      if (code - count < first) {
        buf_ >>= len;
        nbits_ -= len;
        return entry(h.alphabet, h.symbol[index + (code - first)], static_cast<uint32_t>(len));
      }
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return 0;
  }
  // Near the end of the input: bit by bit, in code order.
  int code = 0, first = 0, index = 0;
  for (int len = 1; len < 16; ++len) {
    const int bit = bits(1);
    if (bit < 0) return 0;
    code |= bit;
    const int count = h.count[len];
    if (code - count < first)
      return entry(h.alphabet, h.symbol[index + (code - first)], static_cast<uint32_t>(len));
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return 0;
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
  while (missing != 0 && nb >= static_cast<int>(lit.bits)) {
    const uint32_t e = lit.fast[buf & lit.mask];
    if ((e & kLiteral) == 0) break;
    buf >>= (e & 63);
    nb -= static_cast<int>(e & 63);
    ring[wp++] = static_cast<uint8_t>(code_value(e));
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
  const uint32_t e = decode(lit);
  if (e == 0) return kErr;
  if (e & kLiteral) {
    const int rc = literals(lit, static_cast<uint8_t>(code_value(e)));
    return rc != 0 ? rc : 1;
  }
  if (e & kEndOfBlock) return 0;
  const int extra = bits(static_cast<int>(extra_bits(e)));
  if (extra < 0) return kErr;
  const uint32_t len = code_value(e) + static_cast<uint32_t>(extra);
  const uint32_t de = decode(dist);
  if (de == 0 || (de & kBadSymbol)) return kErr;
  const int dextra = bits(static_cast<int>(extra_bits(de)));
  if (dextra < 0) return kErr;
  const int rc = copy(code_value(de) + static_cast<uint32_t>(dextra), len);
  return rc != 0 ? rc : 1;
}

namespace {

// Where registers are 64 bits wide the bit buffer is topped up after every
// symbol without a test, and up to three literals come from one top-up;
// elsewhere it is topped up only when it runs low.
constexpr bool kWide = sizeof(void *) >= 8;
constexpr int kExtraLiterals = kWide ? 2 : 0;

// n bytes of a match from `from` to `out`, d bytes back in the stream: in
// 8-byte pieces where the two cannot overlap, else byte by byte.
inline uint8_t *copy_exact(uint8_t *out, const uint8_t *from, uint32_t n, uint32_t d) {
  uint8_t *const to = out + n;
  if (kWide && d >= 8)
    for (; to - out >= 8; out += 8, from += 8) std::memcpy(out, from, 8);
  while (out < to) *out++ = *from++;
  return out;
}

// n bytes from `from` to `out`. With 64-bit registers in 8-byte pieces,
// writing up to 7 bytes past the end: right where source and destination lie
// 8 or more bytes apart, or where the n bytes taken all lie before the
// destination. Elsewhere (where an unaligned 8-byte move is a library call)
// byte by byte.
inline uint8_t *copy_ahead(uint8_t *out, const uint8_t *from, uint32_t n) {
  uint8_t *const to = out + n;
  if constexpr (kWide) {
    do {
      uint64_t w;
      std::memcpy(&w, from, 8);
      std::memcpy(out, &w, 8);
      out += 8;
      from += 8;
    } while (out < to);
  } else {
    while (out < to) *out++ = *from++;
  }
  return to;
}

}  // namespace

// Symbols while at least 8 input bytes are left, with the reader and the
// ring position in registers, and the table entry of the next code looked
// up before the bit buffer is topped up (which leaves the bits it indexes
// as they are). A top-up leaves at least 56 bits: after every symbol that
// covers up to three literals (11 bits each in the table), or a length code
// with its extra bits (up to 16) and a distance code with its extra bits
// (up to 24). Where the top-up waits until fewer than 32 bits are left, a
// second one below 24 before the distance covers it; the second never
// follows the first within one symbol, so the 8 bytes it reads are there.
// Codes past the table's bits go the careful way with the state put back.
// A match within the row may write up to 7 bytes past its end, inside the
// row: the ring's slack keeps the bytes there out of the window. Returns as
// step does; 1 when fewer than 8 bytes are left.
int Inflater::fast(const Huffman &lit, const Huffman &dist) {
  const uint8_t *const last = end_ - 8;
  if (p_ > last) return 1;
  const uint32_t *const ltab = lit.fast, *const dtab = dist.fast;
  const uint32_t lmask = lit.mask, dmask = dist.mask;
  const uint8_t *p = p_;
  uint64_t buf = buf_;
  int nb = nbits_;
  uint8_t *out = ring_ + wp_;
  uint8_t *row_end = out + missing_;
  uint32_t used_end = ring_end_;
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
    used_end = ring_end_;
  };
  auto drop = [&](uint32_t e) {
    buf >>= (e & 63);
    nb -= static_cast<int>(e & 63);
  };
  // Drops the bits of entry e and returns its value plus its extra bits.
  auto take = [&](uint32_t e) {
    const uint32_t v = static_cast<uint32_t>(buf) & ((1u << (e & 63)) - 1);
    drop(e);
    return code_value(e) + (v >> code_length(e));
  };
  auto refill = [&] {
    const uint64_t w = static_cast<uint64_t>(p[0]) | static_cast<uint64_t>(p[1]) << 8 |
                       static_cast<uint64_t>(p[2]) << 16 | static_cast<uint64_t>(p[3]) << 24 |
                       static_cast<uint64_t>(p[4]) << 32 | static_cast<uint64_t>(p[5]) << 40 |
                       static_cast<uint64_t>(p[6]) << 48 | static_cast<uint64_t>(p[7]) << 56;
    // The bits above the valid ones are 0 or the input's own next bits, so
    // the new ones go in with an OR.
    buf |= w << nb;
    p += (63 - nb) >> 3;
    nb |= 56;
  };
  auto next = [&] { return ltab[buf & lmask]; };
  int rc = 0;
  // A row that fills hands it on; false when inflating stops there.
  auto row_full = [&] {
    save();
    rc = end_row();
    if (rc != 0 || done_) return false;
    load();
    return true;
  };
  if (kWide || nb < 32) refill();
  uint32_t e = next();
  // Back from the careful path: the state in registers again, topped up, and
  // the next entry; false when fewer than 8 input bytes are left.
  auto resume = [&] {
    load();
    if (p > last) return false;
    if (kWide || nb < 32) refill();
    e = next();
    return true;
  };
  for (;;) {
    if (e & kLiteral) {
      drop(e);
      *out++ = static_cast<uint8_t>(code_value(e));
      e = next();
      if (out == row_end && !row_full()) return rc;
      for (int k = 0; k < kExtraLiterals && (e & kLiteral); ++k) {
        drop(e);
        *out++ = static_cast<uint8_t>(code_value(e));
        e = next();
        if (out == row_end && !row_full()) return rc;
      }
      if (p > last) break;
      if (kWide || nb < 32) refill();
      continue;
    }
    if (e == 0) {  // a code longer than the table's bits
      save();
      rc = step(lit, dist);
      if (rc != 1 || done_) return rc;
      if (!resume()) break;
      continue;
    }
    if (e & kEndOfBlock) {
      drop(e);
      save();
      return 0;
    }
    const uint32_t len = take(e);
    if (!kWide && nb < 24) refill();
    uint32_t d;
    const uint32_t de = dtab[buf & dmask];
    if (de != 0 && (de & kBadSymbol) == 0) {
      d = take(de);
    } else {
      if (de != 0) return kErr;
      save();
      const uint32_t lde = decode_long(dist);
      const int extra = lde != 0 ? bits(static_cast<int>(extra_bits(lde))) : -1;
      if (lde == 0 || (lde & kBadSymbol) || extra < 0) return kErr;
      load();
      d = code_value(lde) + static_cast<uint32_t>(extra);
    }
    const uint32_t wp = static_cast<uint32_t>(out - ring_);
    const uint32_t room = static_cast<uint32_t>(row_end - out);
    if (d <= wp && len + 7 <= room && (d >= 8 || len <= d)) {
      // Source behind in the ring: 8-byte pieces, each read whole before
      // it is written.
      out = copy_ahead(out, out - d, len);
    } else if (d <= wp && len <= room) {
      out = copy_exact(out, out - d, len, d);
    } else if (wp < used_end && d <= used_end && len <= room) {
      // The source starts before the ring's start, at the end of its used
      // part, and may go on from the start.
      const uint32_t back = d - wp;
      const uint8_t *const from = ring_ + used_end - back;
      if (back >= len + 7 && len + 7 <= room && used_end - d >= 8) {
        out = copy_ahead(out, from, len);
      } else {
        const uint32_t first = back < len ? back : len;
        out = copy_exact(out, from, first, d);
        out = copy_exact(out, ring_, len - first, d);
      }
    } else {
      save();
      rc = copy(d, len);
      if (rc != 0 || done_) return rc;
      if (!resume()) break;
      continue;
    }
    if (kWide) e = next();
    if (out == row_end && !row_full()) return rc;
    if (p > last) break;
    if (kWide || nb < 32) refill();
    if (!kWide) e = next();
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
  if (build_huffman(&cl, lengths, 19, Alphabet::kCodeLengths) != 0) return kErr;
  std::memset(lengths, 0, sizeof lengths);
  int i = 0;
  while (i < nlit + ndist) {
    const uint32_t e = decode(cl);
    if (e == 0) return kErr;
    const int sym = static_cast<int>(code_value(e));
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
  if (build_huffman(lit, lengths, nlit, Alphabet::kLiteralLength) != 0 ||
      build_huffman(dist, lengths + nlit, ndist, Alphabet::kDistance) != 0)
    return kErr;
  return codes(*lit, *dist);
}

int Inflater::run() {
  static Huffman fixed_lit, fixed_dist;
  static bool fixed_ready = [] {
    uint8_t l[288];
    for (int i = 0; i < 288; ++i) l[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    build_huffman(&fixed_lit, l, 288, Alphabet::kLiteralLength);
    uint8_t d[30];
    std::memset(d, 5, sizeof d);
    build_huffman(&fixed_dist, d, 30, Alphabet::kDistance);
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
