// I_PCM macroblocks in a CABAC slice: the engine stops before the samples
// and starts again after them. The stream is written here by an arithmetic
// coder that follows the standard's encoder.
#include <gtest/gtest.h>

#include <vector>

#include "h264_bits.h"
#include "h264_test_util.h"
#include "s264t_tables.h"

namespace {

// The writer keeps the coding interval and the context states, and appends to a bit buffer that
// pcm_stream also fills directly with the slice header and raw samples. Order matters:
// terminate(1) flushes the interval before the samples, and start() opens a new one after them.
// The test decodes the stream and compares every plane sample with the values recorded while
// writing.
class CabacWriter {
 public:
  explicit CabacWriter(int slice_qp) {
    for (int i = 0; i < 460; ++i) {
      int m = s264t_tbl_cabac_init_mn[2 * i], n = s264t_tbl_cabac_init_mn[2 * i + 1];
      int pre = ((m * slice_qp) >> 4) + n;
      // The clamp keeps states within 0 to 62. 63 and 64 both give state 0, with most probable
      // symbol 0 and 1.
      pre = pre < 1 ? 1 : pre > 126 ? 126 : pre;
      state_[i] = pre <= 63 ? 63 - pre : pre - 64;
      mps_[i] = pre <= 63 ? 0 : 1;
    }
    start();
  }
  void start() {
    // Only the interval is reset; the context states carry on across the samples.
    low_ = 0;
    range_ = 510;
    first_ = true;
    outstanding_ = 0;
  }
  void decision(int ctx, int bin) {
    int s = state_[ctx];
    // Between symbols the range is 256 to 510, so bits 6 and 7 pick one of four columns.
    uint32_t lps = s264t_tbl_range_lps[4 * s + ((range_ >> 6) & 3)];
    range_ -= lps;
    if (bin != mps_[ctx]) {
      low_ += range_;
      range_ = lps;
      if (s == 0) mps_[ctx] = 1 - mps_[ctx];
      state_[ctx] = s264t_tbl_trans_lps[s];
    } else {
      state_[ctx] = s264t_tbl_trans_mps[s];
    }
    renorm();
  }
  void terminate(int bin) {
    range_ -= 2;
    if (bin) {
      low_ += range_;
      range_ = 2;
      // A range of 2 takes seven doublings to reach 256. The last bit flushed after that is a 1,
      // which serves as the stop bit at the end of a slice.
      renorm();
      put((low_ >> 9) & 1);
      bits_.u(((low_ >> 7) & 3) | 1, 2);
    } else {
      renorm();
    }
  }
  Bits &bits() { return bits_; }

 private:
  void renorm() {
    while (range_ < 256) {
      if (low_ < 256) {
        put(0);
      } else if (low_ >= 512) {
        low_ -= 512;
        put(1);
      } else {
        // Here a later carry may still change the bit, so it is only counted. put writes it as the
        // opposite of the next settled bit: two outstanding and then a 1 give 100.
        low_ -= 256;
        ++outstanding_;
      }
      range_ <<= 1;
      low_ <<= 1;
    }
  }
  void put(int b) {
    // The first bit after start() carries no data and is dropped.
    if (first_)
      first_ = false;
    else
      bits_.u(b, 1);
    for (; outstanding_ > 0; --outstanding_) bits_.u(1 - b, 1);
  }
  Bits bits_;
  uint32_t low_ = 0, range_ = 510;
  bool first_ = true;
  int outstanding_ = 0;
  int state_[460], mps_[460];
};

// A 2x1-macroblock picture of two I_PCM macroblocks, CABAC, slice QP 26.
std::vector<uint8_t> pcm_stream(std::vector<uint8_t> *samples) {
  Bits sps;
  sps.u(77, 8).u(0, 8).u(30, 8).ue(0).ue(0).ue(2).ue(0).u(0, 1).ue(1).ue(0);
  sps.u(1, 1).u(1, 1).u(0, 1).u(0, 1).trailing();
  Bits pps;
  pps.ue(0).ue(0).u(1, 1).u(0, 1).ue(0).ue(0).ue(0).u(0, 1).u(0, 2).se(0).se(0).se(0);
  pps.u(0, 1).u(0, 1).u(0, 1).trailing();
  CabacWriter w(26);
  Bits &b = w.bits();
  b.ue(0).ue(7).ue(0).u(0, 4).ue(0).u(0, 1).u(0, 1).se(0);
  // CABAC data starts on a byte boundary, filled up with ones here but with zeros before the
  // samples.
  b.trailing_ones_to_align();
  for (int mb = 0; mb < 2; ++mb) {
    w.decision(3 + mb, 1);  // not I_NxN; the left neighbour counts for the second
    w.terminate(1);         // I_PCM
    b.zeros_to_align();
    for (int i = 0; i < 384; ++i) {
      // Values shift by 91 between macroblocks and by 125 between rows of 16, modulo 256, so
      // misplaced samples show.
      uint8_t v = static_cast<uint8_t>((i * 7 + mb * 91 + (i >> 4) * 13) & 0xFF);
      samples->push_back(v);
      b.u(v, 8);
    }
    w.start();
    w.terminate(mb == 1);  // end_of_slice_flag
  }
  // terminate(1) has already written the stop bit, so only zeros are added.
  b.zeros_to_align();
  return idr_unit(sps.bytes(), pps.bytes(), {b.bytes()});
}

TEST(H264CabacPcm, SamplesAndTheRestartedEngine) {
  std::vector<uint8_t> samples;
  std::vector<uint8_t> es = pcm_stream(&samples);
  void *h = s264td_create(0, nullptr);
  ASSERT_EQ(decode_bytes(h, es), 0);
  std::vector<uint8_t> p = planes_of(h);  // 32x16: Y, then 16x8 U and V
  for (int mb = 0; mb < 2; ++mb) {
    // Samples are stored by macroblock, planes by row: luma sample 17 of macroblock 1 is at 32 +
    // 16 + 1 = 49.
    const uint8_t *s = samples.data() + 384 * mb;
    for (int i = 0; i < 256; ++i)
      EXPECT_EQ(p[(i / 16) * 32 + 16 * mb + i % 16], s[i]) << mb << " " << i;
    for (int i = 0; i < 64; ++i) {
      EXPECT_EQ(p[512 + (i / 8) * 16 + 8 * mb + i % 8], s[256 + i]);
      EXPECT_EQ(p[512 + 128 + (i / 8) * 16 + 8 * mb + i % 8], s[320 + i]);
    }
  }
  s264td_delete(h);
}

}  // namespace
