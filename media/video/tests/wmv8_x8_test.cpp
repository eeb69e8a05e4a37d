// WMV8's X8 intra mode: the writer's pictures against ffmpeg's decode, the
// tables' telling rows, the table choices by quantiser, and single blocks
// (prediction modes, flat fills, estimated runs, the edge filter, the
// compensation) on frames set up by hand.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "divx3_wmv7_test_util.h"
#include "swmv8t_x8_tables.h"

using namespace dwtest;

namespace {

// A bit string ("0110...") as bytes, zero-padded.
std::vector<uint8_t> bits_of(const std::string &s) {
  std::vector<uint8_t> out((s.size() + 7) / 8 + 4, 0);
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '1') out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  return out;
}

// The code of symbol sym in a table, found by decoding every bit string of
// each length.
std::string code_of(const svdt_vlc &t, int sym) {
  for (int len = 1; len <= t.maxlen; ++len) {
    for (uint32_t v = 0; v < (1u << len); ++v) {
      std::string s;
      for (int i = len - 1; i >= 0; --i) s += ((v >> i) & 1) ? '1' : '0';
      std::vector<uint8_t> d = bits_of(s);
      svdt_cbits b;
      svdt_cbits_init(&b, d.data(), static_cast<int32_t>(d.size()));
      if (swmv8td_x8_get_code(&b, t) == sym && svdt_cbits_pos(&b) == len) return s;
    }
  }
  return "";
}

std::string bin(uint32_t v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; --i) s += ((v >> i) & 1) ? '1' : '0';
  return s;
}

TEST(Wmv8X8, FixturesEqualFfmpeg) {
  std::vector<X8Fixture> all = x8_fixtures();
  ASSERT_GE(all.size(), 10u);
  for (const X8Fixture &f : all) {
    SCOPED_TRACE(f.name);
    Decoder d(2);
    sthmbcd_out out{};
    ASSERT_EQ(d.decode(access_unit(f.width, f.height, {read_file(f.name + ".bin")}, slh_of(f.name)),
                       &out),
              0);
    EXPECT_EQ(d->x8, 1);
    EXPECT_EQ(d->slh_loopfilter, f.loop);
    EXPECT_EQ(d->x8s.qmat, f.qmat);
    std::vector<uint8_t> want = read_file(f.name + ".yuv"),
                         got = planes(d.operator->(), f.width, f.height);
    ASSERT_EQ(got.size(), want.size());
    size_t diff = 0;
    while (diff < got.size() && got[diff] == want[diff]) ++diff;
    EXPECT_EQ(diff, got.size()) << "first difference at byte " << diff;
  }
}

TEST(Wmv8X8, TellingRows) {
  struct Case {
    const char *what;
    const svdt_vlc &table;
    std::vector<const char *> codes;  // of symbols 0, 1, ...
  } cases[] = {
      {"orientation 0",
       swmv8td_x8_orient_tbl[0],
       {"00", "01", "100", "101", "110", "111000", "11101", "111001", "111100", "111101", "111110",
        "111111"}},
      {"orientation 4",
       swmv8td_x8_orient_tbl[4],
       {"0", "100", "101", "1100", "1101", "111000", "11101", "111001", "111100", "111101",
        "111110", "111111"}},
      {"DC 0", swmv8td_x8_dc_tbl[0], {"00000", "0001", "0010", "00001", "00110", "0100"}},
      {"AC 0", swmv8td_x8_ac_tbl[0], {"000", "0010", "001100", "001101"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (size_t i = 0; i < c.codes.size(); ++i) {
      std::vector<uint8_t> d = bits_of(c.codes[i]);
      svdt_cbits b;
      svdt_cbits_init(&b, d.data(), static_cast<int32_t>(d.size()));
      EXPECT_EQ(swmv8td_x8_get_code(&b, c.table), static_cast<int>(i)) << c.codes[i];
      EXPECT_EQ(svdt_cbits_pos(&b), static_cast<int32_t>(strlen(c.codes[i])));
    }
  }
  // Sizes: 12, 34 and 77 values, longest codes 7, 14 and 16 bits.
  for (int p : {0, 1, 4, 5, 6, 7}) EXPECT_LE(swmv8td_x8_orient_tbl[p].maxlen, 7) << p;
  EXPECT_EQ(swmv8td_x8_orient_tbl[2].e, nullptr);
  EXPECT_EQ(code_of(swmv8td_x8_dc_tbl[15], 34), "");
  EXPECT_NE(code_of(swmv8td_x8_dc_tbl[15], 33), "");
  EXPECT_NE(code_of(swmv8td_x8_ac_tbl[31], 76), "");
  // The small tables, first and last rows.
  const uint8_t remap0[12] = {0, 8, 4, 10, 11, 2, 6, 9, 1, 3, 5, 7};
  EXPECT_EQ(memcmp(swmv8t_x8_remap[0], remap0, 12), 0);
  EXPECT_EQ(swmv8t_x8_dc_base[16], 193);
  EXPECT_EQ(swmv8t_x8_qmat[6], 259);
  EXPECT_EQ(swmv8t_x8_qmat[63], 511);
  const uint8_t esc46[4] = {3, 0xFF, 16, 0}, esc72[4] = {3, 0, 1, 7};
  EXPECT_EQ(memcmp(swmv8t_x8_esc[0], esc46, 4), 0);
  EXPECT_EQ(memcmp(swmv8t_x8_esc[26], esc72, 4), 0);
  EXPECT_EQ(swmv8t_x8_five[31][0], 4);
  EXPECT_EQ(swmv8t_x8_five[31][1], 9);
  EXPECT_EQ(swmv8td_zero_pred_weights[7][1], 72);     // (0, 7): 772/72
  EXPECT_EQ(swmv8td_zero_pred_weights[56][1], 1172);  // (7, 0): 110/1172
  // The normal scan is the one streams use (ffmpeg's decode of the
  // writer's pictures settles it): position 16 is (6, 0), not (4, 1).
  EXPECT_EQ(swmv8t_tbl_iscan_x8[0][16], 6 * 16 + 0);
}

TEST(Wmv8X8, TableChoicesFollowTheQuantiser) {
  struct Case {
    const char *name;
    int orient_lo, orient_hi, dc_lo, dc_hi, ac_lo;
  } cases[] = {{"x8_q12_qmat", 4, 7, 8, 15, 16}, {"x8_q13_qmat_loop", 0, 1, 0, 7, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Decoder d(2);
    ASSERT_EQ(
        d.decode(access_unit(176, 144, {read_file(std::string(c.name) + ".bin")}, slh_of(c.name))),
        0);
    const swmv8td_x8 &s = d->x8s;
    EXPECT_GE(s.orient_slot, c.orient_lo);
    EXPECT_LE(s.orient_slot, c.orient_hi);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(s.dc_slot[i], c.dc_lo) << i;
      EXPECT_LE(s.dc_slot[i], c.dc_hi) << i;
    }
    for (int i = 0; i < 4; ++i) {
      int lo = c.ac_lo + (i >= 2 ? 8 : 0);
      EXPECT_GE(s.ac_slot[i], lo) << i;
      EXPECT_LE(s.ac_slot[i], lo + 7) << i;
    }
  }
  Decoder q1(2);
  ASSERT_EQ(q1.decode(access_unit(176, 144, {read_file("x8_q1.bin")}, slh_of("x8_q1"))), 0);
  EXPECT_EQ(q1->x8s.rq, 65536u);
  EXPECT_EQ(q1->x8s.rc, 65536u);
  Decoder q31(2);
  ASSERT_EQ(q31.decode(access_unit(176, 144, {read_file("x8_q31_qmat_loop.bin")},
                                   slh_of("x8_q31_qmat_loop"))),
            0);
  EXPECT_EQ(q31->x8s.qc, 31 + 4);
  EXPECT_EQ(q31->x8s.rq, (65536u + 15) / 31);
}

TEST(Wmv8X8, EdgeBuffer) {
  // A 24x24 patch: pixel (x, y) = x + 10 y; the block at (8, 8).
  uint8_t img[24 * 24];
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) img[24 * y + x] = static_cast<uint8_t>(x + 10 * y);
  const uint8_t *blk = img + 24 * 8 + 8;
  uint8_t e[41];
  int sum, range;
  swmv8t_x8_edges(blk, 24, 3, e, &sum, &range);
  EXPECT_EQ(sum, 2432);
  EXPECT_EQ(range, 0);
  EXPECT_EQ(((sum + 9) * 6899) >> 17, 128);  // the first block's flat DC
  swmv8t_x8_edges(blk, 24, 0, e, &sum, &range);
  EXPECT_EQ(e[15], 7 + 80);   // (-1, 0)
  EXPECT_EQ(e[8], 7 + 150);   // (-1, 7)
  EXPECT_EQ(e[7], 6 + 80);    // (-2, 0)
  EXPECT_EQ(e[16], 7 + 70);   // (-1, -1)
  EXPECT_EQ(e[17], 8 + 70);   // (0, -1)
  EXPECT_EQ(e[32], 23 + 70);  // (15, -1)
  EXPECT_EQ(e[33], 8 + 60);   // (0, -2)
  // Left column 87..157, top row 78..85: range 157 - 78.
  EXPECT_EQ(range, 157 - 78);
  EXPECT_EQ(sum, (87 + 157) * 4 + (78 + 85) * 4 + 77 + e[25] + e[26]);
  // The last column: bytes 25-32 repeat (7, -1).
  swmv8t_x8_edges(blk, 24, 4, e, &sum, &range);
  for (int i = 25; i <= 32; ++i) EXPECT_EQ(e[i], 15 + 70) << i;
  // No pixels above: the mean of the left column fills bytes 16-40.
  swmv8t_x8_edges(blk, 24, 2, e, &sum, &range);
  int mean = ((87 + 157) * 4 + 4) >> 3;
  for (int i = 16; i <= 40; ++i) EXPECT_EQ(e[i], mean) << i;
  EXPECT_EQ(sum, (87 + 157) * 4 + 11 * mean);
  EXPECT_EQ(range, 70);
}

// A handle with a 48x48 frame (3 x 3 macroblocks) holding `fill`, set to
// decode the block at (x, y) from the given bits.
struct Block {
  Decoder d{2};
  std::vector<uint8_t> bits;
  Block(int q, int loop, uint8_t (*fill)(int plane, int x, int y)) {
    // X8 allowed, per-macroblock tables allowed, one slice.
    uint32_t v =
        (25u << 27) | (195u << 16) | (loop ? 1u << 14 : 0) | (1u << 12) | (1u << 10) | (1u << 7);
    std::vector<uint8_t> slh = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                                static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    // A first decode makes the frame and the buffers (whatever it gives);
    // the picture is then drawn over.
    d.decode(access_unit(48, 48, {read_file("x8_q5.bin")}, slh));
    sthmbc_frmbuf &f = d->frame;
    for (int p = 0; p < 3; ++p) {
      uint8_t *base = p == 0 ? f.y : p == 1 ? f.u : f.v;
      int n = p == 0 ? 48 : 24, pitch = p == 0 ? f.luma_pitch : f.chroma_pitch;
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) base[y * pitch + x] = fill(p, x, y);
    }
    swmv8td_x8 &s = d->x8s;
    s.orient_slot = -1;
    memset(s.dc_slot, -1, sizeof s.dc_slot);
    memset(s.ac_slot, -1, sizeof s.ac_slot);
    memset(s.cols, 0, 12);
    s.qmat = 0;
    d->quant = static_cast<uint8_t>(q);
    s.q = q;
    s.qc = q <= 4 ? q : q + ((q + 3) >> 3);
    s.rq = (65536u + static_cast<uint32_t>(q >> 1)) / static_cast<uint32_t>(q);
    s.rc = (65536u + static_cast<uint32_t>(s.qc >> 1)) / static_cast<uint32_t>(s.qc);
  }
  int run(int comp, int x, int y, const std::string &code) {
    bits = bits_of(code);
    svdt_cbits_init(&d->br, bits.data(), static_cast<int32_t>(bits.size()));
    d->x8s.x = x;
    d->x8s.y = y;
    return swmv8td_x8_dec_blk(d.operator->(), &d->x8s, comp);
  }
  uint8_t px(int comp, int x, int y) const {
    const sthmbc_frmbuf &f = d->frame;
    return comp == 0 ? f.y[y * f.luma_pitch + x] : (comp == 1 ? f.u : f.v)[y * f.chroma_pitch + x];
  }
};

// The DC code of value v (after selector `sel` at the slot's first use)
// for a quantiser q <= 12.
std::string dc_code(int sel, int v) {
  return bin(static_cast<uint32_t>(sel), 3) + code_of(swmv8td_x8_dc_tbl[8 + sel], v);
}

TEST(Wmv8X8, FlatBlocksTakeThePredictedDc) {
  // A flat picture: range 0, flat DC from the edge; a DC-only block with
  // level 0 (value 17) is filled with exactly that DC at q 1 and 2.
  for (int q : {1, 2}) {
    SCOPED_TRACE(q);
    Block b(q, 0, [](int, int, int) -> uint8_t { return 100; });
    ASSERT_EQ(b.run(0, 2, 2, dc_code(0, 17)), 0);
    for (int y = 16; y < 24; ++y)
      for (int x = 16; x < 24; ++x) EXPECT_EQ(b.px(0, x, y), 100) << x << "," << y;
    EXPECT_EQ(b.d->x8s.cols[2 * 2 + 0], 0);  // no coefficients, mode 0
  }
}

TEST(Wmv8X8, EstimatedRunTakesTheUpperLeftByteOnlyWhenXAndYShareABit) {
  // Left and upper blocks with 2 coefficients each (byte 8), the upper-left
  // none: block (3, 1) takes the 0 into its estimated run (3 AND 1 = 1) and
  // uses DC slot 0; block (2, 1) does not (2 AND 1 = 0) and uses slot 1.
  struct Case {
    int x, slot;
  } cases[] = {{3, 0}, {2, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x);
    Block b(5, 0, [](int, int, int) -> uint8_t { return 100; });
    uint8_t *cols = b.d->x8s.cols;
    cols[2 * (c.x - 1) + 1] = 8;  // left, row 1
    cols[2 * c.x + 0] = 8;        // above, row 0
    cols[2 * (c.x - 1) + 0] = 0;  // above-left
    ASSERT_EQ(b.run(0, c.x, 1, dc_code(0, 17)), 0);
    EXPECT_GE(b.d->x8s.dc_slot[c.slot], 8);
    EXPECT_EQ(b.d->x8s.dc_slot[1 - c.slot], -1);
  }
}

TEST(Wmv8X8, ChromaModesOfTheFirstRowAndColumn) {
  // Chroma pixel (x, y) = 40 + 3x + 5y (range above qc): a block of the
  // first macroblock row predicts from the left (mode 8), one of the first
  // macroblock column from above (mode 4). DC-only with level 0: prediction
  // only.
  auto ramp = [](int plane, int x, int y) -> uint8_t {
    return static_cast<uint8_t>(plane == 0 ? 100 : 40 + 3 * x + 5 * y);
  };
  Block row(5, 1, ramp);
  ASSERT_EQ(row.run(1, 3, 1, dc_code(0, 17)), 0);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      EXPECT_EQ(row.px(1, 8 + c, r), (40 + 3 * 6 + 5 * r + 40 + 3 * 7 + 5 * r + 1) >> 1);
  // Its left edge is not filtered (no residual, mode 8): column 7 kept.
  EXPECT_EQ(row.px(1, 7, 0), 40 + 3 * 7);
  Block col(5, 1, ramp);
  ASSERT_EQ(col.run(1, 1, 3, dc_code(0, 17)), 0);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      EXPECT_EQ(col.px(1, c, 8 + r), (40 + 3 * c + 5 * 7 + 40 + 3 * c + 5 * 6 + 1) >> 1);
  EXPECT_EQ(col.px(1, 0, 7), 40 + 5 * 7);
}

TEST(Wmv8X8, Failures) {
  auto flat = [](int, int, int) -> uint8_t { return 100; };
  // An AC position past 63: value 50 (5 escape bits, run base 32) twice
  // with increments of 64.
  Block b(5, 0, flat);
  std::string dc = dc_code(0, 1) + "0";  // level +1, AC follows
  std::string ac = bin(0, 3) + code_of(swmv8td_x8_ac_tbl[16 + 8], 50) + "11111";
  EXPECT_EQ(b.run(0, 2, 2, dc + ac + "0"), -1);
}

TEST(Wmv8X8, CompensationProductsIn32Bits) {
  // D x K overflows 16 bits for any real DC: D = 2000 against 6269 is
  // 12538000, (12538000 + 32768) >> 16 = 191.
  alignas(16) int16_t res[128] = {};
  swmv8td_x8_compensate(res, 1, 2000);
  EXPECT_EQ(res[16], -191);
  EXPECT_EQ(res[48], -((2000 * 708 + 32768) >> 16));
  EXPECT_EQ(res[80], -((2000 * 172 + 32768) >> 16));
  EXPECT_EQ(res[112], -((2000 * 73 + 32768) >> 16));
  alignas(16) int16_t row[128] = {};
  swmv8td_x8_compensate(row, 2, -2000);
  EXPECT_EQ(row[1], 191);  // (-12538000 + 32768) >> 16 = -191, subtracted
  EXPECT_EQ(row[7], -((-2000 * 73 + 32768) >> 16));
  alignas(16) int16_t smooth[128] = {};
  swmv8td_x8_compensate(smooth, 0, 1000);
  EXPECT_EQ(smooth[1], -((1000 * 3811 + 32768) >> 16));
  EXPECT_EQ(smooth[16], -((1000 * 3811 + 32768) >> 16));
  EXPECT_EQ(smooth[16 + 1], (1000 * 1084 + 32768) >> 16);
  EXPECT_EQ(smooth[4 * 16 + 4], (1000 * 42 + 32768) >> 16);
}

TEST(Wmv8X8, EdgeFilterLines) {
  // Ten pixels across the edge (between p4 and p5), the quantiser, and the
  // four pixels p3-p6 afterwards.
  struct Case {
    const char *what;
    uint8_t p[10];
    int q;
    uint8_t out[4];
  } cases[] = {
      // Eight of nine neighbouring pairs within (q + 10) >> 3 and both sides
      // within 2q: smoothed from p2 and p7.
      {"flat sides", {60, 60, 60, 60, 60, 64, 64, 64, 64, 64}, 4, {61, 61, 63, 64}},
      // Busy sides: x0 = 8, x1 = -2, x2 = 2, x = 6 against m = -20:
      // min((5 x 6) >> 3, 10) = 3 toward each other.
      {"correction", {10, 40, 55, 60, 60, 80, 80, 95, 110, 140}, 31, {60, 63, 77, 80}},
      {"x0 of 2 against m = -8", {20, 40, 50, 58, 60, 68, 70, 78, 90, 120}, 12, {58, 61, 67, 70}},
      {"x0 at or above q", {10, 40, 55, 60, 60, 80, 80, 95, 110, 140}, 6, {60, 60, 80, 80}},
      {"x0 of 0 (a ramp)", {0, 4, 8, 12, 16, 20, 24, 28, 32, 36}, 8, {12, 16, 20, 24}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Left edge: a block at column 5 of a 16-wide patch of 8 identical rows.
    uint8_t patch[8 * 16];
    for (int r = 0; r < 8; ++r) memcpy(patch + 16 * r, c.p, 10);
    swmv8t_x8_df_ver(patch + 5, 16, c.q);
    for (int r = 0; r < 8; ++r)
      for (int i = 0; i < 4; ++i) EXPECT_EQ(patch[16 * r + 3 + i], c.out[i]) << r << "," << i;
    // Upper edge: the same line down each of 8 columns.
    uint8_t tall[10 * 8];
    for (int i = 0; i < 10; ++i) memset(tall + 8 * i, c.p[i], 8);
    swmv8t_x8_df_hor(tall + 8 * 5, 8, c.q);
    for (int col = 0; col < 8; ++col)
      for (int i = 0; i < 4; ++i) EXPECT_EQ(tall[8 * (3 + i) + col], c.out[i]) << col << "," << i;
  }
}

}  // namespace
