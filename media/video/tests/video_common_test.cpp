// The decoders' shared transform, copies, length records and frame view.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>

#include "svdt/svdt_idct.h"

namespace {

struct Work {
  Work() { memset(c, 0, sizeof c); }
  int16_t *blk(int i) { return c + s263t_tbl_blk_off_pel[i]; }
  int16_t at(int i, int r, int col) { return blk(i)[16 * r + col]; }
  alignas(32) int16_t c[24 * 16];
};

TEST(VideoIdct, TheEdgeCases) {
  Work w;
  s263t_idct_blk_in_mb(w.blk(0));
  for (int r = 0; r < 8; ++r)
    for (int col = 0; col < 8; ++col) EXPECT_EQ(w.at(0, r, col), 0);
  w.blk(1)[0] = 1024;
  w.blk(2)[0] = -8;
  s263t_idct_blk_in_mb(w.blk(1));
  s263t_idct_blk_in_mb(w.blk(2));
  for (int r = 0; r < 8; ++r) {
    for (int col = 0; col < 8; ++col) {
      EXPECT_EQ(w.at(1, r, col), 128);
      EXPECT_EQ(w.at(2, r, col), -1);
    }
  }
  uint8_t out[8 * 8];
  s263t_recon_mb_cpy8x8_coef(w.blk(2), 8, out);
  for (uint8_t v : out) EXPECT_EQ(v, 0);
  // One horizontal frequency: a ramp along the rows, the same down the columns.
  w.blk(3)[1] = 100;
  s263t_idct_blk_in_mb(w.blk(3));
  for (int col = 0; col < 8; ++col) {
    for (int r = 1; r < 8; ++r) EXPECT_EQ(w.at(3, r, col), w.at(3, 0, col));
    if (col > 0) {
      EXPECT_LT(w.at(3, 0, col), w.at(3, 0, col - 1));
    }
  }
}

TEST(VideoIdct, CloseToTheRealTransform) {
  // Within one of the rounded floating-point inverse DCT for coefficient
  // blocks of moderate range.
  std::mt19937 rng(7);
  for (int n = 0; n < 200; ++n) {
    Work w;
    double in[8][8];
    for (int r = 0; r < 8; ++r)
      for (int col = 0; col < 8; ++col) {
        int v = (r + col < 6) ? static_cast<int>(rng() % 512) - 256 : 0;
        in[r][col] = v;
        w.blk(4)[16 * r + col] = static_cast<int16_t>(v);
      }
    s263t_idct_blk_in_mb(w.blk(4));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        double s = 0;
        for (int v = 0; v < 8; ++v)
          for (int u = 0; u < 8; ++u) {
            double cu = u ? 1 : M_SQRT1_2, cv = v ? 1 : M_SQRT1_2;
            s += cu * cv * in[v][u] * cos((2 * x + 1) * u * M_PI / 16) *
                 cos((2 * y + 1) * v * M_PI / 16);
          }
        EXPECT_NEAR(w.at(4, y, x), s / 4, 1.0) << n << " " << y << " " << x;
      }
  }
}

TEST(VideoIdct, MacroblockDrivers) {
  Work w;
  for (int i = 0; i < 6; ++i) w.blk(i)[0] = static_cast<int16_t>(64 * (i + 1));
  w.blk(5)[9] = 40;
  Work ref = w;
  const uint8_t dc_only[6] = {1, 1, 1, 1, 1, 0};
  s263t_idct_mb(w.c, dc_only);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.at(i, 7, 7), (64 * (i + 1) * 8 + 32) >> 6);
  s263t_idct_blk_in_mb(ref.blk(5));
  for (int r = 0; r < 8; ++r)
    for (int col = 0; col < 8; ++col) EXPECT_EQ(w.at(5, r, col), ref.at(5, r, col));
  // Pattern bit 5 - i picks block i; unpicked blocks stay as they are.
  Work m;
  for (int i = 0; i < 6; ++i) m.blk(i)[0] = 1024;
  smp4vt_idct_mb(m.c, 0x21, 0);  // blocks 0 and 5
  EXPECT_EQ(m.at(0, 3, 3), 128);
  EXPECT_EQ(m.at(5, 3, 3), 128);
  EXPECT_EQ(m.at(2, 0, 0), 1024);
  EXPECT_EQ(m.at(2, 3, 3), 0);
  smp4vt_idct_mb(m.c, 0, 1);
  EXPECT_EQ(m.at(2, 3, 3), 128);
  Work d;
  d.blk(0)[0] = 100;
  smp4vt_idct_blk_in_mb_dc_only(d.blk(0));
  EXPECT_EQ(d.at(0, 7, 7), (100 * 8 + 32) >> 6);
}

TEST(VideoIdct, ClampingCopyIntoTheFrame) {
  alignas(32) static svdt_mb mb;
  memset(&mb, 0, sizeof mb);
  for (int i = 0; i < 256; ++i)
    mb.coef[(i / 16) * 16 + i % 16] = static_cast<int16_t>(i % 3 ? 300 : -5);
  for (int r = 16; r < 24; ++r)
    for (int c = 0; c < 16; ++c) mb.coef[16 * r + c] = static_cast<int16_t>(c < 8 ? 10 : 20);
  mb.mb_x = 1;
  mb.mb_y = 1;
  std::vector<uint8_t> y(32 * 32, 7), u(16 * 16, 7), v(16 * 16, 7);
  sthmbc_frmbuf f{};
  f.y = y.data();
  f.u = u.data();
  f.v = v.data();
  f.luma_pitch = 32;
  f.chroma_pitch = 16;
  svdt_recon_mb(&f, &mb);
  EXPECT_EQ(y[16 * 32 + 16], 0);
  EXPECT_EQ(y[16 * 32 + 17], 255);
  EXPECT_EQ(y[15 * 32 + 16], 7);  // outside the macroblock
  EXPECT_EQ(u[8 * 16 + 8], 10);
  EXPECT_EQ(v[15 * 16 + 15], 20);
  EXPECT_EQ(v[7 * 16 + 8], 7);
}

TEST(VideoConventions, LengthRecords) {
  const struct {
    std::vector<uint8_t> data;
    int result, len;
  } cases[] = {
      {{0, 0, 0, 1, 0xAA}, 0, 1},    {{0, 0, 0, 2, 0xAA, 0xBB, 0xCC}, 0, 2},
      {{0, 0, 0, 0, 0xAA}, -100, 0}, {{0x80, 0, 0, 0, 0xAA}, -100, 0},
      {{0, 0, 0, 2, 0xAA}, -7, 0},   {{0, 0, 0, 1}, -7, 0},
  };
  for (const auto &c : cases) {
    const uint8_t *rec = nullptr;
    int32_t len = 0, step = 0;
    EXPECT_EQ(
        svdt_next_record(c.data.data(), static_cast<int32_t>(c.data.size()), &rec, &len, &step),
        c.result);
    if (c.result == 0) {
      EXPECT_EQ(rec, c.data.data() + 4);
      EXPECT_EQ(len, c.len);
      EXPECT_EQ(step, c.len + 4);
    }
  }
}

TEST(VideoConventions, ArgumentsAndFrameView) {
  uint8_t byte = 0;
  bitb au{};
  au.data = &byte;
  au.length = 1;
  sthmbcd_info info{};
  const uint8_t *data;
  int32_t len;
  EXPECT_EQ(svdt_check_args(&au, &info, &data, &len), 0);
  EXPECT_EQ(len, 1);
  EXPECT_EQ(svdt_check_args(&au, nullptr, &data, &len), -1);
  au.length = 0x100000000LL;
  EXPECT_EQ(svdt_check_args(&au, &info, &data, &len), -1);
  au.length = 0xFFFFFFFFLL;  // negative as a signed count
  EXPECT_EQ(svdt_check_args(&au, &info, &data, &len), -1);

  sthmbc_frmbuf f{};
  ASSERT_EQ(sthmbc_frmbuf_alloc(&f, 48, 32), 0);
  sthmbc_dbuf view;
  svdt_frame_view(&f, 48, 32, &view);
  EXPECT_EQ(view.format, SIMGP_CS_YUV420);
  EXPECT_EQ(view.width[1], 24);
  EXPECT_EQ(view.height[2], 16);
  EXPECT_EQ(view.pitch[0], f.luma_pitch);
  EXPECT_EQ(view.rows[0], f.luma_height);
  EXPECT_EQ(view.plane[2], f.v);
  EXPECT_EQ(view.plane[3], nullptr);
  sthmbcd_out out{};
  svdt_deliver(&f, 48, 32, &info, nullptr, &out);
  EXPECT_EQ(out.frame_width, 48);
  EXPECT_EQ(out.frame_height, 32);
  EXPECT_EQ(out.word, 1);
  sthmbc_frmbuf_free(&f);
  svdt_mb *mb = svdt_mb_alloc();
  ASSERT_NE(mb, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(mb) % 32, 0u);
  EXPECT_EQ(mb->coef[100], 0);
  svdt_mb_free(mb);
}

}  // namespace
