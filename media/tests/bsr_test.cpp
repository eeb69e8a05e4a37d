// Bit-stream reader and writer: the cases of their contract, and a property
// test of the reader against a naive bit-by-bit model.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "picture.h"
#include "qorvcmn/scmn_bs.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the bit reader and writer first on small hand-worked inputs, then by random operations.
// Reader owns the bytes and sets up the record that points into them. The property runs drive a
// Reader and a Model over the same data in step, comparing each value and, through consumed_bits,
// the position. The refill function is a parameter, so the same checks run with whole-cache and
// one-byte refills.
struct Reader {
  explicit Reader(Bytes bytes, ScmnBsrRefill refill = nullptr) : data(std::move(bytes)) {
    scmn_bsr_init(&r, data.data(), static_cast<int>(data.size()), refill);
  }
  // r keeps pointers into this buffer, so it must not be resized, and a copied Reader would still
  // point at the original's bytes.
  Bytes data;
  ScmnBsr r;
};

// A refill that hands over one byte per call, as a decoder's own refill may.
int one_byte_refill(ScmnBsr *r, int count) {
  // A count of 1 or less passes unchanged. A wide read therefore needs several refills, which
  // exercises the reader's handling of a partly filled cache.
  return scmn_bsr_flush(r, count > 1 ? 1 : count);
}
int one_byte_le_refill(ScmnBsr *r, int count) {
  return scmn_bsr_le_flush(r, count > 1 ? 1 : count);
}

TEST(BitReader, InitSetsTheRecord) {
  Reader rd({1, 2, 3});
  EXPECT_EQ(rd.r.cache, 0u);
  EXPECT_EQ(rd.r.bits, 0);
  EXPECT_EQ(rd.r.next, rd.data.data());
  EXPECT_EQ(rd.r.start, rd.data.data());
  // last is the final byte itself, not one past it: three bytes put it at offset 2.
  EXPECT_EQ(rd.r.last, rd.data.data() + 2);
  EXPECT_EQ(rd.r.length, 3);
  // A null refill selects the most-significant-first flush.
  EXPECT_EQ(rd.r.refill, &scmn_bsr_flush);
}

TEST(BitReader, ReadsAcrossRefillsAndFailsAtTheEnd) {
  // The bits are 1010 0101 0000 1111. Reads of 4, 8, 1 and 3 take 1010, 01010000, 1 and 111, which
  // uses up all 16, so the next read fails.
  Reader rd({0xA5, 0x0F});
  EXPECT_EQ(scmn_bsr_read(&rd.r, 4), 0xA);
  EXPECT_EQ(scmn_bsr_read(&rd.r, 8), 0x50);
  EXPECT_EQ(scmn_bsr_read1(&rd.r), 1);
  EXPECT_EQ(scmn_bsr_read(&rd.r, 3), 7);
  EXPECT_EQ(scmn_bsr_read1(&rd.r), -1);
}

TEST(BitReader, ShortDataReadsAsZeroThenFails) {
  Reader rd({0xFF});
  // Eight ones are left for a 12-bit read, so four zeros are appended: 1111 1111 0000. Only a read
  // that starts with nothing left returns -1.
  EXPECT_EQ(scmn_bsr_read(&rd.r, 12), 0xFF0);
  EXPECT_EQ(scmn_bsr_read(&rd.r, 1), -1);
}

TEST(BitReader, PeekConsumesNothing) {
  Reader rd({0x12, 0x34, 0x56});
  EXPECT_EQ(scmn_bsr_peek(&rd.r, 32), 0x12345600u);
  EXPECT_EQ(scmn_bsr_read(&rd.r, 24), 0x123456);
}

TEST(BitReader, ReadsAWholeWord) {
  Reader rd({0xDE, 0xAD, 0xBE, 0xEF});
  // The result is an int, and this value has its top bit set, so it is compared as unsigned.
  EXPECT_EQ(static_cast<uint32_t>(scmn_bsr_read(&rd.r, 32)), 0xDEADBEEFu);
}

TEST(BitReader, AlignsToTheNextByte) {
  Reader rd({0xFF, 0x5A, 0x00});
  scmn_bsr_read(&rd.r, 3);
  // Drops the five bits left of the first byte.
  scmn_bsr_skip_to_align8(&rd.r);
  EXPECT_EQ(scmn_bsr_read(&rd.r, 8), 0x5A);
}

TEST(BitReader, SkipPeekSkipsThenPeeks) {
  Reader rd({0x12, 0x34});
  // Skipping the 1 leaves 2, 3, 4, so eight bits show 0x23. Only the skip consumes, and the read
  // below starts again at the 2.
  EXPECT_EQ(scmn_bsr_skip_peek(&rd.r, 4, 8), 0x23u);
  EXPECT_EQ(scmn_bsr_read(&rd.r, 4), 0x2);
}

TEST(BitReader, SkipReportsTheEndOfTheData) {
  Reader rd({0xAB});
  EXPECT_EQ(scmn_bsr_skip(&rd.r, 0), 0);
  EXPECT_EQ(scmn_bsr_skip(&rd.r, 4), 0);
  // Four bits remain, so a skip of eight runs past the end and reports it.
  EXPECT_NE(scmn_bsr_skip(&rd.r, 8), 0);
  EXPECT_NE(scmn_bsr_skip(&rd.r, 1), 0);
  // A peek has no failure value: past the end it gives zeros, just like real zero bits.
  EXPECT_EQ(scmn_bsr_skip_peek(&rd.r, 1, 8), 0u);
}

TEST(BitReader, ZeroWidthReadsAreAccepted) {
  Reader rd({0x80});
  EXPECT_EQ(scmn_bsr_read(&rd.r, 0), 0);
  EXPECT_EQ(scmn_bsr_read1(&rd.r), 1);
}

TEST(BitReader, EmptyBufferFailsEveryRead) {
  Reader rd({});
  EXPECT_EQ(scmn_bsr_read(&rd.r, 5), -1);
  EXPECT_EQ(scmn_bsr_read1(&rd.r), -1);
  EXPECT_EQ(scmn_bsr_peek(&rd.r, 16), 0u);
  // An empty vector may or may not give a null pointer, so null is tried explicitly.
  ScmnBsr null_reader;
  scmn_bsr_init(&null_reader, nullptr, 0, nullptr);
  EXPECT_EQ(scmn_bsr_read(&null_reader, 8), -1);
  EXPECT_EQ(scmn_bsr_peek(&null_reader, 8), 0u);
}

TEST(BitReaderLe, ReadsLowBitsFirst) {
  Reader a({0xA5}, scmn_bsr_le_flush);
  EXPECT_EQ(scmn_bsr_le_read(&a.r, 4), 0x5);
  EXPECT_EQ(scmn_bsr_le_read(&a.r, 4), 0xA);
  EXPECT_EQ(scmn_bsr_le_read(&a.r, 1), -1);
  Reader b({0x34, 0x12}, scmn_bsr_le_flush);
  // The first byte holds the low bits, so the pair reads as 0x1234 and its low 12 bits are 0x234.
  EXPECT_EQ(scmn_bsr_le_read(&b.r, 12), 0x234);
}

TEST(BitReaderLe, SkipsCachedBitsAndAligns) {
  Reader rd({0xF0, 0x3C, 0x01, 0x02, 0x03}, scmn_bsr_le_flush);
  EXPECT_EQ(scmn_bsr_le_read(&rd.r, 2), 0);  // loads four bytes
  // Three more bits make five consumed, and aligning moves on to bit 8, the start of 0x3C.
  scmn_bsr_le_skip(&rd.r, 3);
  scmn_bsr_le_skip_to_align8(&rd.r);
  EXPECT_EQ(scmn_bsr_le_read(&rd.r, 8), 0x3C);
  // Sixteen of the 32 loaded bits remain, so this empties the cache exactly and the last read has
  // to refill for the fifth byte.
  scmn_bsr_le_skip(&rd.r, 16);
  EXPECT_EQ(rd.r.bits, 0);
  EXPECT_EQ(scmn_bsr_le_read(&rd.r, 8), 0x03);
}

TEST(BitCount, LeadingZerosAndLogarithms) {
  EXPECT_EQ(scmn_bsr_clz_in_code(0), 32);
  EXPECT_EQ(scmn_bsr_clz_in_code(0x80000000u), 0);
  EXPECT_EQ(scmn_bsr_clz_in_code(1), 31);
  const uint32_t in[] = {0, 1, 2, 3, 4, 5};
  // Zero has no logarithm and gives -1. The two differ where the input is not a power of two: 5
  // gives 3 rounded up and 2 rounded down.
  const int ceil_want[] = {-1, 0, 1, 2, 2, 3};
  const int floor_want[] = {-1, 0, 1, 1, 2, 2};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(scmn_ceil_log2(in[i]), ceil_want[i]) << in[i];
    EXPECT_EQ(scmn_floor_log2(in[i]), floor_want[i]) << in[i];
  }
  // One above 2^31 rounds up to 32, an exponent whose power does not fit in 32 bits.
  EXPECT_EQ(scmn_ceil_log2(0x80000001u), 32);
  EXPECT_EQ(scmn_ceil_log2(0x80000000u), 31);
  EXPECT_EQ(scmn_floor_log2(0xFFFFFFFFu), 31);
}

// Global because the callback receives only the writer; a test resets it before use.
int g_bytes_done = 0;
void count_byte(ScmnBsw *) {
  ++g_bytes_done;
}

TEST(BitWriter, PacksMostSignificantFirstAndStopsAtTheEnd) {
  uint8_t buf[3] = {0x11, 0x22, 0x77};
  ScmnBsw w;
  g_bytes_done = 0;
  // The writer is told of two bytes, which leaves buf[2] as a guard against writing too far.
  scmn_bsw_init(&w, buf, 2, count_byte);
  // 101, then eight ones, then five zeros pack as 10111111 11100000, or BF E0. That is exactly 16
  // bits, so both bytes complete and the next write fails.
  EXPECT_EQ(scmn_bsw_write(&w, 0x5, 3), 0);
  EXPECT_EQ(scmn_bsw_write(&w, 0xFF, 8), 0);
  EXPECT_EQ(scmn_bsw_write(&w, 0x00, 5), 0);
  EXPECT_EQ(buf[0], 0xBF);
  EXPECT_EQ(buf[1], 0xE0);
  EXPECT_EQ(g_bytes_done, 2);
  EXPECT_EQ(scmn_bsw_write(&w, 1, 1), -1);
  EXPECT_EQ(scmn_bsw_write1(&w, 1), -1);
  EXPECT_EQ(buf[2], 0x77);
}

TEST(BitWriter, DropsBitsPastTheLastByte) {
  uint8_t buf[2] = {0, 0x77};
  ScmnBsw w;
  scmn_bsw_init(&w, buf, 1, nullptr);
  EXPECT_EQ(scmn_bsw_write(&w, 0x3, 4), 0);
  // The top four bits of the 20-bit value, 0xA, follow the 0x3 already written. A write that fits
  // only in part still returns 0.
  EXPECT_EQ(scmn_bsw_write(&w, 0xABCDE, 20), 0);  // 4 bits fit, the rest are dropped
  EXPECT_EQ(buf[0], 0x3A);
  EXPECT_EQ(buf[1], 0x77);
  EXPECT_EQ(scmn_bsw_write(&w, 0, 0), 0);
  EXPECT_EQ(scmn_bsw_write1(&w, 0), -1);
}

TEST(BitWriter, WriteOneBitAtATime) {
  // Starts as all ones, so the zero bits have to be written, not merely skipped.
  uint8_t buf[1] = {0xFF};
  ScmnBsw w;
  scmn_bsw_init(&w, buf, 1, nullptr);
  for (int bit : {1, 0, 0, 1, 0, 1, 1, 0}) EXPECT_EQ(scmn_bsw_write1(&w, bit), 0);
  EXPECT_EQ(buf[0], 0x96);
}

// The naive model: the data as a sequence of bits, most or least
// significant first within each byte.
class Model {
 public:
  Model(const Bytes &d, bool le) {
    for (uint8_t b : d)
      for (int i = 0; i < 8; ++i) bits_.push_back(le ? (b >> i) & 1 : (b >> (7 - i)) & 1);
  }
  // Unsigned, so pos_ must never pass the end. The callers check left before each skip, and align
  // cannot overshoot because the bit count is a multiple of 8.
  size_t left() const { return bits_.size() - pos_; }
  size_t pos() const { return pos_; }
  uint32_t peek(int n) const {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 1) | bit(pos_ + i);
    return v;
  }
  uint32_t peek_le(int n) const {
    uint32_t v = 0;
    // The first bit read has weight 1, the reverse of peek.
    for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(bit(pos_ + i)) << i;
    return v;
  }
  void skip(int n) { pos_ += static_cast<size_t>(n); }
  // Rounds up to a multiple of 8: 3 becomes 8, and 8 stays 8.
  void align() { pos_ = (pos_ + 7) & ~size_t{7}; }

 private:
  // Zeros past the end match the padding the reader gives to peeks.
  uint32_t bit(size_t i) const { return i < bits_.size() ? bits_[i] : 0; }
  std::vector<uint8_t> bits_;
  size_t pos_ = 0;
};

// Bits the reader has consumed, as the container readers compute it.
size_t consumed_bits(const ScmnBsr &r) {
  // Bits fetched less bits still cached: two bytes fetched with 5 bits left means 11 consumed.
  return static_cast<size_t>(r.next - r.start) * 8 - static_cast<size_t>(r.bits);
}

// Random operations within the data must agree with the model; the first
// read or skip past the end gives the zero-padded bits or fails, and every
// one after it fails.
void run_property(ScmnBsrRefill refill, uint32_t seed) {
  media_test::Lcg rng(seed);
  for (int round = 0; round < 400; ++round) {
    Bytes data(static_cast<size_t>(rng.below(24)));
    for (uint8_t &b : data) b = rng.byte();
    Reader rd(data, refill);
    Model m(data, false);
    std::string trace;
    for (int step = 0; step < 64; ++step) {
      // 0 reads, 1 skips, 2 peeks, 3 reads one bit, 4 skips then peeks, 5 aligns.
      int op = rng.below(6);
      int n = rng.below(33);
      trace += std::to_string(op) + ":" + std::to_string(n) + " ";
      // A failure prints the whole sequence of operations that led to it.
      SCOPED_TRACE(trace);
      if (op == 2 || op == 4) {  // peeks are defined everywhere: zeros past the end
        if (n == 0) n = 1;
        if (op == 2) {
          ASSERT_EQ(scmn_bsr_peek(&rd.r, n), m.peek(n));
        } else {
          int k = rng.below(33);
          // Passes over this step but goes on with the round, whereas a read or skip that would
          // overrun ends it.
          if (static_cast<size_t>(k) > m.left()) continue;
          uint32_t got = scmn_bsr_skip_peek(&rd.r, k, n);
          m.skip(k);
          ASSERT_EQ(got, m.peek(n));
        }
      } else if (op == 5) {
        scmn_bsr_skip_to_align8(&rd.r);
        m.align();
      } else {
        // Sets the width so that the bounds check and the model's skip below fit a one-bit read.
        if (op == 3) n = 1;
        if (static_cast<size_t>(n) > m.left()) break;
        if (op == 0) {
          ASSERT_EQ(static_cast<uint32_t>(scmn_bsr_read(&rd.r, n)), m.peek(n));
        } else if (op == 1) {
          ASSERT_EQ(scmn_bsr_skip(&rd.r, n), 0);
        } else {
          ASSERT_EQ(scmn_bsr_read1(&rd.r), static_cast<int>(m.peek(1)));
        }
        m.skip(n);
      }
      ASSERT_EQ(consumed_bits(rd.r), m.pos());
    }
    // Only a round that used up its data exactly can expect the next read to fail.
    if (m.left() == 0) {
      EXPECT_EQ(scmn_bsr_read1(&rd.r), -1);
    }
  }
}

TEST(BitReaderProperty, AgreesWithTheNaiveModel) {
  run_property(nullptr, 1);
}

TEST(BitReaderProperty, OneBytePerRefillGivesTheSameResults) {
  // Seed 1 again, as in the run with the default refill, so the two differ only in how the cache
  // is filled.
  run_property(one_byte_refill, 1);
  run_property(one_byte_refill, 99);
}

void run_le_property(ScmnBsrRefill refill, uint32_t seed) {
  media_test::Lcg rng(seed);
  for (int round = 0; round < 400; ++round) {
    Bytes data(static_cast<size_t>(rng.below(24)));
    for (uint8_t &b : data) b = rng.byte();
    Reader rd(data, refill);
    Model m(data, true);
    for (int step = 0; step < 64; ++step) {
      int n = 1 + rng.below(32);
      if (static_cast<size_t>(n) > m.left()) break;
      // The skip is used only when the cache already holds n bits; otherwise the step reads, which
      // refills as needed.
      if (rng.below(4) == 0 && rd.r.bits >= n) {
        scmn_bsr_le_skip(&rd.r, n);
      } else {
        ASSERT_EQ(static_cast<uint32_t>(scmn_bsr_le_read(&rd.r, n)), m.peek_le(n)) << round;
      }
      m.skip(n);
      ASSERT_EQ(consumed_bits(rd.r), m.pos());
    }
  }
}

TEST(BitReaderProperty, LeastSignificantFirstAgreesWithTheModel) {
  run_le_property(scmn_bsr_le_flush, 5);
  run_le_property(one_byte_le_refill, 5);
}

}  // namespace
