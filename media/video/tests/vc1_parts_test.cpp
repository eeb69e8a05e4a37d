// The VC-1 decoder's tables, inverse transform and filters on small cases.
#include <gtest/gtest.h>
#include <string.h>

#include "svc1t_tables.h"
#include "svc1td_int.h"

namespace {

// Decodes the bit string s with table t; returns the symbol and the length.
std::pair<int, int> lookup(const svdt_vlc &t, const char *s) {
  // The zero bytes after the string act as padding, so a code shorter than the 64-bit buffer is
  // followed by defined bits.
  uint8_t buf[8] = {0};
  int n = static_cast<int>(strlen(s));
  for (int i = 0; i < n; ++i)
    if (s[i] == '1') buf[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  svdt_cbits b;
  svdt_cbits_init(&b, buf, 8);
  int sym = svdt_cbits_vlc(&b, t);
  // The reader starts at bit 0, so its position after one symbol is the code's length.
  return {sym, svdt_cbits_pos(&b)};
}

TEST(Vc1Tables, TellingRows) {
  struct Case {
    const svdt_vlc *t;
    const char *bits;
    int sym;
  } cases[] = {
      {&svc1t_vlc_cbpcy, "1", 0},
      {&svc1t_vlc_cbpcy, "0110", 32},
      {&svc1t_vlc_cbpcy, "00010", 8},
      {&svc1t_vlc_cbpcy, "00101", 3},
      {&svc1t_vlc_cbpcy, "0101101001", 63},
      {&svc1t_vlc_dc[0], "1", 0},
      {&svc1t_vlc_dc[0], "01", 1},
      {&svc1t_vlc_dc[0], "0001", 2},
      {&svc1t_vlc_dc[1], "00", 0},
      {&svc1t_vlc_dc[2], "10", 0},
      {&svc1t_vlc_dc[0], "000001100000011110001111", 119},  // escape, 24 bits
      {&svc1t_vlc_ac[0], "01", 0},
      {&svc1t_vlc_ac[6], "00", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bits);
    auto [sym, len] = lookup(*c.t, c.bits);
    EXPECT_EQ(sym, c.sym);
    // A right symbol with a wrong length would still misplace every later read, so both are
    // compared.
    EXPECT_EQ(len, static_cast<int>(strlen(c.bits)));
  }
  EXPECT_EQ(svc1t_tbl_ac_esc[0], 185);
  EXPECT_EQ(svc1t_tbl_ac_esc[4], 102);
  // Low Motion Intra: the largest levels of runs 0-7 (escape mode 1).
  const uint8_t lmi[8] = {16, 11, 8, 7, 5, 4, 4, 3};
  EXPECT_EQ(memcmp(svc1t_tbl_ac_delta[2][0], lmi, 8), 0);
  EXPECT_EQ(svc1t_tbl_pquant_implicit[8], 8);
  EXPECT_EQ(svc1t_tbl_pquant_implicit[9], 6);
  EXPECT_EQ(svc1t_tbl_pquant_implicit[29], 27);
  EXPECT_EQ(svc1t_tbl_pquant_implicit[31], 31);
  // Pairs of quantiser and step. From 5 up these rows fit q / 2 + 6 in integer division: 9 gives 4
  // + 6 = 10, 31 gives 15 + 6 = 21.
  const int steps[][2] = {{1, 2}, {2, 4}, {3, 8}, {4, 8}, {5, 8}, {9, 10}, {31, 21}};
  for (auto &s : steps) EXPECT_EQ(svc1t_tbl_dc_step[s[0]], s[1]) << s[0];
  // The index comes to 18, and the entry is the same step of 10 that quantiser 9 has above.
  EXPECT_EQ(svc1t_tbl_dc_ss[2 * 9 + 1 - 1], 10);
  // Scan entries are positions 8 * row + column, so 8 is row 1, column 0.
  EXPECT_EQ(svc1t_tbl_scan[0][1], 8);  // normal: down first
  EXPECT_EQ(svc1t_tbl_scan[1][1], 1);  // horizontal
  EXPECT_EQ(svc1t_tbl_scan[2][1], 8);  // vertical
}

TEST(Vc1Tables, EveryPatternOfTheCompleteCodesDecodes) {
  // The CBPCY and DC tables are complete: any 24 bits start with a code.
  for (uint32_t v = 0; v < (1u << 16); v += 7) {
    // The first 16 bits vary and the last 16 stay fixed; a code longer than 16 bits ends in the
    // fixed part.
    uint8_t buf[4] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v), 0x5A, 0xC3};
    for (const svdt_vlc *t : {&svc1t_vlc_cbpcy, &svc1t_vlc_dc[0], &svc1t_vlc_dc[3]}) {
      svdt_cbits b;
      svdt_cbits_init(&b, buf, 4);
      // A negative symbol means that no code matched.
      ASSERT_GE(svdt_cbits_vlc(&b, *t), 0) << v;
    }
  }
}

// The transform as written: rows with rounding 4 >> 3, then columns with
// 64 >> 7 and 1 more for the last four, without shortcuts.
void reference_transform(const int16_t *in, int16_t *out) {
  static const int T[8][8] = {
      {12, 12, 12, 12, 12, 12, 12, 12},     {16, 15, 9, 4, -4, -9, -15, -16},
      {16, 6, -6, -16, -16, -6, 6, 16},     {15, -4, -16, -9, 9, 16, 4, -15},
      {12, -12, -12, 12, 12, -12, -12, 12}, {9, -16, 4, 15, -15, -4, 16, -9},
      {6, -16, 16, -6, -6, 16, -16, 6},     {4, -9, 15, -16, 16, -15, 9, -4}};
  int mid[64];
  for (int r = 0; r < 8; ++r)
    for (int j = 0; j < 8; ++j) {
      int s = 4;
      for (int v = 0; v < 8; ++v) s += in[8 * r + v] * T[v][j];
      // The cast keeps 16 bits between the passes, as an int16_t block would.
      mid[8 * r + j] = static_cast<int16_t>(s >> 3);
    }
  for (int c = 0; c < 8; ++c)
    for (int i = 0; i < 8; ++i) {
      // Numbers for DC -77: the row pass gives (-924 + 4) >> 3 = -115, the column pass (-1380 +
      // 64) >> 7 = -11. The shift rounds down, and the extra 1 counts only where the sum sits just
      // below a multiple of 128.
      int s = 64 + (i >= 4 ? 1 : 0);
      for (int u = 0; u < 8; ++u) s += mid[8 * u + c] * T[u][i];
      out[8 * i + c] = static_cast<int16_t>(s >> 7);
    }
}

TEST(Vc1Transform, EqualsTheFormula) {
  struct Case {
    const char *what;
    // Positions are 8 * row + column: 8 and 56 are column 0 of rows 1 and 7, 63 is the last
    // corner.
    std::vector<std::pair<int, int>> coefs;  // position, value
  } cases[] = {
      {"zero", {}},
      {"DC only", {{0, 1024}}},
      {"negative DC", {{0, -77}}},
      {"first row", {{0, 300}, {1, -40}, {5, 9}}},
      {"first column", {{8, 120}, {56, -3}}},
      {"spread", {{0, 500}, {9, 60}, {18, -31}, {27, 13}, {63, 7}, {36, -100}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    int16_t in[64] = {0}, got[64], want[64];
    for (auto [p, v] : c.coefs) in[p] = static_cast<int16_t>(v);
    svc1t_itrans8x8(in, got);
    reference_transform(in, want);
    EXPECT_EQ(memcmp(got, want, sizeof got), 0);
  }
  // A block of DC 1024 (a flat 128 without the offset).
  int16_t in[64] = {1024}, out[64];
  svc1t_itrans8x8(in, out);
  // 3073 >> 1 = 1536, then (4608 + 16) >> 5 = 144 in all 64 samples.
  for (int16_t v : out) EXPECT_EQ(v, (3 * ((3 * 1024 + 1) >> 1) + 16) >> 5);
}

TEST(Vc1Filters, OverlapKeepsAFlatEdge) {
  uint8_t frame[8 * 16];
  memset(frame, 0, sizeof frame);
  int16_t left[64] = {0}, right[64] = {0};
  // The pointer names the first sample right of the edge, column 8 of a 16-wide frame. Columns 6
  // and 7 come from left, 8 and 9 from right, and zero samples come out as the offset 128.
  svc1t_oltrans_vblk(frame + 8, 16, left, right);
  for (int r = 0; r < 8; ++r)
    for (int c = 6; c < 10; ++c) EXPECT_EQ(frame[16 * r + c], 128);
  // A step of 16: the four samples move toward each other, rounding
  // alternating by line.
  for (int i = 0; i < 64; ++i) right[i] = 16;
  for (int i = 0; i < 64; ++i) left[i] = 0;
  svc1t_oltrans_vblk(frame + 8, 16, left, right);
  EXPECT_EQ(left[6], (16 + 4) >> 3);
  EXPECT_EQ(left[7], (16 + 16 + 3) >> 3);
  EXPECT_EQ(right[0], (7 * 16 - 16 + 4) >> 3);
  EXPECT_EQ(right[1], (7 * 16 + 3) >> 3);
  EXPECT_EQ(left[8 + 6], (16 + 3) >> 3);
  EXPECT_EQ(frame[8], 128 + right[0]);
}

TEST(Vc1Filters, LoopFilterPairs) {
  struct Case {
    const char *what;
    uint8_t p[8];
    // The VC-1 edge measure must be below PQUANT. For the step of 10 it is (2 * (50 - 60) - 5 *
    // (50 - 60) + 4) >> 3 = 4, so PQUANT 4 leaves the edge alone and 6 filters it, moving each
    // side by 5 * 4 / 8 = 2.
    int pquant;
    int filtered;
    uint8_t p4, p5;
  } cases[] = {
      {"step of 10 at PQUANT 4", {50, 50, 50, 50, 60, 60, 60, 60}, 4, 0, 50, 60},
      {"step of 10 at PQUANT 6", {50, 50, 50, 50, 60, 60, 60, 60}, 6, 1, 52, 58},
      {"flat", {80, 80, 80, 80, 80, 80, 80, 80}, 31, 0, 80, 80},
      {"step of 1: clip 0", {50, 50, 50, 50, 51, 51, 51, 51}, 31, 0, 50, 51},
      {"textured sides", {10, 90, 10, 50, 60, 90, 10, 90}, 31, 0, 50, 60},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    uint8_t col[8];
    memcpy(col, c.p, 8);
    // The edge lies between samples 3 and 4, and the pointer names the one after it. Here the
    // samples are adjacent in memory; svc1t_df_hor below walks the same eight values down a column
    // with pitch 4.
    EXPECT_EQ(svc1t_df_ver(col + 4, c.pquant), c.filtered);
    EXPECT_EQ(col[3], c.p4);
    EXPECT_EQ(col[4], c.p5);
    uint8_t rows[8 * 4];
    for (int i = 0; i < 8; ++i) rows[4 * i] = c.p[i];
    EXPECT_EQ(svc1t_df_hor(rows + 16, 4, c.pquant), c.filtered);
    EXPECT_EQ(rows[12], c.p4);
    EXPECT_EQ(rows[16], c.p5);
  }
}

TEST(Vc1Filters, SegmentFollowsItsThirdLine) {
  // Lines 0, 1, 3 would be filtered, line 2 not: the segment is left alone.
  uint8_t block[4][8];
  for (int l = 0; l < 4; ++l) {
    uint8_t step[8] = {50, 50, 50, 50, 60, 60, 60, 60};
    memcpy(block[l], step, 8);
  }
  // A flat line has no step across the edge, so the filter declines it. As this is the third line,
  // it decides for all four.
  memset(block[2], 70, 8);
  uint8_t before[4][8];
  memcpy(before, block, sizeof block);
  svc1t_df_vc4(&block[0][4], 6, 8);
  EXPECT_EQ(memcmp(before, block, sizeof block), 0);
  // With the third line stepped again, the same call filters the whole segment, each line as in
  // the PQUANT 6 case above: 50 becomes 52.
  memcpy(block[2], block[0], 8);
  svc1t_df_vc4(&block[0][4], 6, 8);
  for (int l = 0; l < 4; ++l) EXPECT_EQ(block[l][3], 52) << l;
}

}  // namespace
