// Inflate of a zlib stream into a ring of whole rows: the ring is also the
// LZ77 window, and every completed row is handed on while it is contiguous.
#ifndef SPNG_SRC_INFLATE_H
#define SPNG_SRC_INFLATE_H

#include <cstdint>

namespace spng {

// Called with the first byte of each completed row; non-zero stops inflating
// with that code.
typedef int (*RowFn)(void *ctx, const uint8_t *row);
// Length of the next row, filter byte included; 0 when no row is left.
typedef int32_t (*NextRowFn)(void *ctx);

// What a code stands for, as the fast loop takes it in one step: the bits to
// drop (the code and any extra bits after it) in bits 0-5, the code's own
// length in bits 8-11, the extra bits' count in bits 12-15, the value (a
// literal, a length or distance base, or the symbol of a code-length code)
// from bit 16, and the kind in the flags. 0: no code of up to `bits` bits
// starts with these bits.
enum : uint32_t {
  kLiteral = 1u << 31,  // a literal byte; the sign bit, for one test
  kEndOfBlock = 1u << 6,
  kBadSymbol = 1u << 7,  // distance symbols 30 and 31
};
inline uint32_t code_length(uint32_t e) {
  return (e >> 8) & 15;
}
inline uint32_t extra_bits(uint32_t e) {
  return (e >> 12) & 15;
}
inline uint32_t code_value(uint32_t e) {
  return (e >> 16) & 0x7FFF;
}

// The alphabets, each with its own entries.
enum class Alphabet { kCodeLengths, kLiteralLength, kDistance };

struct Huffman {
  uint16_t count[16];
  uint16_t symbol[320];
  // Codes of up to `bits` bits by their next bits (least significant first);
  // `bits` is the longest code's length, at most kFast, so that the table
  // is no larger than the code needs.
  static constexpr int kFast = 11;
  uint32_t fast[1 << kFast];
  uint32_t bits, mask;
  Alphabet alphabet;
  // The canonical walk's first code and symbol index past `bits` bits.
  uint16_t long_first, long_index;
};

// Bytes of the ring beyond the window and the longest row: a match may
// write this far ahead of its end inside its row.
constexpr uint32_t kRingSlack = 8;

class Inflater {
 public:
  // ring holds ring_size bytes (at least the window, the longest row and
  // kRingSlack, or the whole stream); rows never straddle its end.
  Inflater(const uint8_t *in, uint32_t in_len, uint8_t *ring, uint32_t ring_size, void *ctx,
           RowFn on_row, NextRowFn next_row);
  // The 2-byte zlib header; -4 when it is not a multiple of 31.
  int header();
  // Blocks up to the final one, or until every row is out. 0 when the stream
  // ended normally or the picture is complete, else -4 (or the row code).
  int run();
  bool complete() const { return done_; }
  // Bytes of the row not yet completed (for a stream that is not in rows).
  const uint8_t *partial(uint32_t *len) const;
  uint32_t window() const { return window_; }

 private:
  bool need(int n) { return nbits_ >= n || refill(n); }
  bool refill(int n);
  int bits(int n);  // -1 at the end of the input
  // The entry of the next code, its own bits dropped (not its extra bits):
  // codes in the table here, longer ones (and the end of the input) by
  // decode_long. 0 for no valid code.
  uint32_t decode(const Huffman &h) {
    need(static_cast<int>(h.bits));
    const uint32_t e = h.fast[buf_ & h.mask];
    if (e != 0 && static_cast<int>(code_length(e)) <= nbits_) {
      buf_ >>= code_length(e);
      nbits_ -= static_cast<int>(code_length(e));
      return e;
    }
    return decode_long(h);
  }
  uint32_t decode_long(const Huffman &h);
  int stored();
  int codes(const Huffman &lit, const Huffman &dist);
  int fast(const Huffman &lit, const Huffman &dist);
  int step(const Huffman &lit, const Huffman &dist);
  int dynamic(Huffman *lit, Huffman *dist);
  int put(uint8_t b);
  int literals(const Huffman &lit, uint8_t first);
  int copy(uint32_t dist, uint32_t len);
  int end_row();

  const uint8_t *p_;
  const uint8_t *end_;
  uint64_t buf_ = 0;
  int nbits_ = 0;
  uint8_t *ring_;
  uint32_t size_;
  uint32_t wp_ = 0;
  uint32_t ring_end_ = 0;
  uint64_t total_ = 0;
  uint32_t row_len_ = 0;
  uint32_t missing_ = 0;
  uint32_t window_ = 32768;
  bool done_ = false;
  void *ctx_;
  RowFn on_row_;
  NextRowFn next_row_;
};

// 0 for a complete set of lengths (or one that leaves codes unused), -1 for
// an over-subscribed one.
int build_huffman(Huffman *h, const uint8_t *lengths, int n, Alphabet alphabet);

}  // namespace spng

#endif
