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

struct Huffman {
  uint16_t count[16];
  uint16_t symbol[320];
  // Codes of up to kFast bits by their next bits (least significant first):
  // symbol << kSym | length, 0 for none. The length alone fills the low
  // six bits, so that it shifts the bit buffer as it stands.
  static constexpr int kSym = 6;
  static constexpr int kFast = 11;
  uint16_t fast[1 << kFast];
  // The canonical walk's first code and symbol index past kFast bits.
  uint16_t long_first, long_index;
};

class Inflater {
 public:
  // ring holds ring_size bytes; rows never straddle its end.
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
  // Codes of up to kFast bits from the table, here; longer ones (and the
  // end of the input) by decode_long.
  int decode(const Huffman &h) {
    need(Huffman::kFast);
    const uint16_t e = h.fast[buf_ & ((1u << Huffman::kFast) - 1)];
    if (e != 0 && (e & 63) <= nbits_) {
      buf_ >>= (e & 63);
      nbits_ -= (e & 63);
      return e >> Huffman::kSym;
    }
    return decode_long(h);
  }
  int decode_long(const Huffman &h);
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
int build_huffman(Huffman *h, const uint8_t *lengths, int n);

}  // namespace spng

#endif
