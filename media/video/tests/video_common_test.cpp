// The decoders' shared transform, copies, length records and frame view.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>

#include "svdt/svdt_bits.h"
#include "svdt/svdt_idct.h"

namespace {

// The coefficients of one macroblock as 24 rows of 16: luma in the first 16 rows, the two chroma
// blocks side by side in the last 8. A block's rows are therefore 16 apart, not 8, and blk()
// points into the object's own array, so a copy can be transformed separately.
struct Work {
  Work() { memset(c, 0, sizeof c); }
  int16_t *blk(int i) { return c + s263t_tbl_blk_off_pel[i]; }
  int16_t at(int i, int r, int col) { return blk(i)[16 * r + col]; }
  // The same 32-byte alignment that the last test expects of svdt_mb_alloc.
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
      // A lone DC gives (DC * 8 + 32) >> 6 everywhere: 1024 gives 128, and -8 gives -32 >> 6 = -1,
      // because the shift rounds down.
      EXPECT_EQ(w.at(1, r, col), 128);
      EXPECT_EQ(w.at(2, r, col), -1);
    }
  }
  uint8_t out[8 * 8];
  s263t_recon_mb_cpy8x8_coef(w.blk(2), 8, out);
  // The transform leaves -1 in the block; the copy to bytes clamps it to 0 instead of wrapping to
  // 255.
  for (uint8_t v : out) EXPECT_EQ(v, 0);
  // One horizontal frequency: a ramp along the rows, the same down the columns.
  w.blk(3)[1] = 100;
  s263t_idct_blk_in_mb(w.blk(3));
  for (int col = 0; col < 8; ++col) {
    for (int r = 1; r < 8; ++r) EXPECT_EQ(w.at(3, r, col), w.at(3, 0, col));
    // Coefficient 1 is half a cosine period across the row, so the samples must fall strictly from
    // left to right.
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
        // Only the 21 low-frequency positions get values, from -256 to 255. The cast to int comes
        // before the subtraction, which would otherwise wrap as unsigned.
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
            // The factor 1/sqrt(2) in each direction and the final division by 4 turn a lone DC
            // into DC / 8: 100 gives 12.5, where the integer transform gives 13.
            double cu = u ? 1 : M_SQRT1_2, cv = v ? 1 : M_SQRT1_2;
            s += cu * cv * in[v][u] * cos((2 * x + 1) * u * M_PI / 16) *
                 cos((2 * y + 1) * v * M_PI / 16);
          }
        EXPECT_NEAR(w.at(4, y, x), s / 4, 1.0) << n << " " << y << " " << x;
      }
  }
}

// The transform as its steps define it, every row and column through the
// full arithmetic (32-bit, wrapping), no shortcut taken.
void reference_idct(int16_t *b) {
  // The weights are 2048 * sqrt(2) * cos(k * pi / 16), rounded. For k = 4 that is exactly 2048,
  // which is why the row pass uses a shift by 11 instead.
  const int64_t W1 = 2841, W2 = 2676, W3 = 2408, W5 = 1609, W6 = 1108, W7 = 565;
  // Sums are formed in 64 bits and cut to the low 32, so overflow wraps in a defined way.
  auto w32 = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = 0; k < 8; ++k) {
      // The row pass writes its 16-bit results back in place, and the column pass starts from
      // them, so the passes can't be swapped.
      int16_t *x = pass == 0 ? b + 16 * k : b + k;
      const int st = pass == 0 ? 1 : 16;
      int64_t c[8];
      for (int i = 0; i < 8; ++i) c[i] = x[i * st];
      // The row pass keeps three extra bits (2048 / 256 = 8) and the column pass removes them. DC
      // 1024 becomes 8192 after the rows, then (8192 * 256 + 8192) >> 14 = 128.
      const int s0 = pass == 0 ? 11 : 8, r0 = pass == 0 ? 128 : 8192, out = pass == 0 ? 8 : 14;
      // In the column pass the products lose three bits, which brings the weights from scale 2048
      // to the 256 used for c[0] and c[4].
      auto pr = [&](int64_t v) { return pass == 0 ? w32(v) : w32(w32(v) + 4) >> 3; };
      int32_t a = w32((c[0] << s0) + r0), bb = w32(c[4] << s0);
      int32_t e0 = w32(a + bb), e1 = w32(a - bb);
      int32_t t = pr(W2 * c[2] + W6 * c[6]), u = pr(W6 * c[2] - W2 * c[6]);
      int32_t f0 = w32(e0 + t), f3 = w32(e0 - t), f1 = w32(e1 + u), f2 = w32(e1 - u);
      int32_t p = pr(W1 * c[1] + W7 * c[7]), q = pr(W7 * c[1] - W1 * c[7]);
      int32_t r = pr(W5 * c[5] + W3 * c[3]), s = pr(W3 * c[5] - W5 * c[3]);
      int32_t o0 = w32(p + r), o1 = w32(p - r), o2 = w32(q + s), o3 = w32(q - s);
      // 181 / 256 approximates 1 / sqrt(2). The sum wraps to 32 bits before it is multiplied, and
      // the product wraps again.
      int32_t g1 = w32(181 * static_cast<int64_t>(w32(o1 + o3)) + 128) >> 8;
      int32_t g2 = w32(181 * static_cast<int64_t>(w32(o1 - o3)) + 128) >> 8;
      // Outputs i and 7 - i share their terms: the even part plus or minus the odd part.
      const int32_t y[8] = {w32(f0 + o0), w32(f1 + g1), w32(f2 + g2), w32(f3 + o2),
                            w32(f3 - o2), w32(f2 - g2), w32(f1 - g1), w32(f0 - o0)};
      for (int i = 0; i < 8; ++i) x[i * st] = static_cast<int16_t>(y[i] >> out);
    }
  }
}

TEST(VideoIdct, SparseBlocksAsTheFullArithmetic) {
  // Blocks shaped as intra pictures make them (DC alone, row 0 alone, the
  // first two or four rows or columns, everything) with values up to the
  // dequantised range and beyond it: the transform that skips what is zero,
  // and the one that also writes the frame (and clears the coefficients),
  // equal the full arithmetic.
  std::mt19937 rng(11);
  struct Shape {
    // The nonzero corner of the block and the bound of its values, from -range to range - 1; 32768
    // covers all of int16_t.
    int rows, cols, range;
  } const shapes[] = {{1, 1, 2048}, {1, 8, 2048}, {2, 2, 2048}, {2, 8, 300},  {4, 4, 2048},
                      {4, 8, 2048}, {8, 1, 2048}, {8, 4, 500},  {8, 8, 2048}, {8, 8, 32768}};
  for (const Shape &sh : shapes) {
    for (int n = 0; n < 300; ++n) {
      alignas(32) static svdt_mb mb;
      memset(&mb, 0, sizeof mb);
      // The macroblock lands at luma column 16 and chroma column 8. The planes are compared whole,
      // so a stray write into the left half shows too.
      mb.mb_x = 1;
      uint8_t rows[6] = {0, 0, 0, 0, 0, 0};
      for (int i = 0; i < 6; ++i) {
        int16_t *blk = mb.coef + s263t_tbl_blk_off_pel[i];
        for (int r = 0; r < sh.rows; ++r)
          for (int c = 0; c < sh.cols; ++c)
            if (rng() % 3 != 0 || (r == 0 && c == 0)) {
              int v = static_cast<int>(rng() % (2 * sh.range)) - sh.range;
              blk[16 * r + c] = static_cast<int16_t>(v);
              // Bit r marks row r as possibly nonzero. A drawn value may still be 0, so a set bit
              // promises nothing, while a clear bit means that the row is all zero.
              rows[i] = static_cast<uint8_t>(rows[i] | (1u << r));
            }
      }
      // Both copies are taken before svdt_idct_recon_rows runs, since it clears the coefficients
      // of mb.
      svdt_mb ref = mb, in_place = mb;
      for (int i = 0; i < 6; ++i) {
        reference_idct(ref.coef + s263t_tbl_blk_off_pel[i]);
        s263t_idct_blk_in_mb(in_place.coef + s263t_tbl_blk_off_pel[i]);
      }
      ASSERT_EQ(memcmp(ref.coef, in_place.coef, sizeof ref.coef), 0) << sh.rows << "x" << sh.cols;
      alignas(32) static uint8_t y[32 * 16], u[16 * 8], v[16 * 8], ry[32 * 16], ru[16 * 8],
          rv[16 * 8];
      sthmbc_frmbuf f{}, rf{};
      f.y = y, f.u = u, f.v = v, rf.y = ry, rf.u = ru, rf.v = rv;
      f.luma_pitch = rf.luma_pitch = 32;
      f.chroma_pitch = rf.chroma_pitch = 16;
      // The reference is already transformed and only needs the clamping copy; the next call does
      // transform and copy in one step.
      svdt_recon_mb(&rf, &ref);
      svdt_idct_recon_rows(&f, &mb, rows);
      ASSERT_EQ(memcmp(y, ry, sizeof y), 0) << sh.rows << "x" << sh.cols;
      // The next macroblock finds the coefficients cleared.
      static const int16_t zero[24 * 16] = {};
      ASSERT_EQ(memcmp(mb.coef, zero, sizeof zero), 0);
      ASSERT_EQ(memcmp(u, ru, sizeof u), 0);
      ASSERT_EQ(memcmp(v, rv, sizeof v), 0);
    }
  }
}

TEST(VideoIdct, MacroblockDrivers) {
  Work w;
  for (int i = 0; i < 6; ++i) w.blk(i)[0] = static_cast<int16_t>(64 * (i + 1));
  w.blk(5)[9] = 40;
  // The transforms work in place, so the untouched input for block 5 has to be copied first.
  Work ref = w;
  // A nonzero flag lets block i take the DC shortcut; block 5 goes through the full transform.
  const uint8_t dc_only[6] = {1, 1, 1, 1, 1, 0};
  s263t_idct_mb(w.c, dc_only);
  // The far corner shows that the fill reached the whole block: block 0 gives 544 >> 6 = 8, block
  // 4 gives 2592 >> 6 = 40.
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
  // With a pattern of 0, the last argument still has block 2 transformed.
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
  // Rows 16 to 23 hold chroma: columns 0 to 7 go to U, 8 to 15 to V.
  for (int r = 16; r < 24; ++r)
    for (int c = 0; c < 16; ++c) mb.coef[16 * r + c] = static_cast<int16_t>(c < 8 ? 10 : 20);
  mb.mb_x = 1;
  mb.mb_y = 1;
  // The fill 7 differs from the 0, 255, 10 and 20 that the copy writes, so an untouched sample can
  // be told apart.
  std::vector<uint8_t> y(32 * 32, 7), u(16 * 16, 7), v(16 * 16, 7);
  sthmbc_frmbuf f{};
  f.y = y.data();
  f.u = u.data();
  f.v = v.data();
  f.luma_pitch = 32;
  f.chroma_pitch = 16;
  svdt_recon_mb(&f, &mb);
  // Macroblock (1, 1) starts at luma row 16, column 16. Its first coefficient -5 clamps to 0 and
  // the next, 300, to 255.
  EXPECT_EQ(y[16 * 32 + 16], 0);
  EXPECT_EQ(y[16 * 32 + 17], 255);
  EXPECT_EQ(y[15 * 32 + 16], 7);  // outside the macroblock
  EXPECT_EQ(u[8 * 16 + 8], 10);
  EXPECT_EQ(v[15 * 16 + 15], 20);
  EXPECT_EQ(v[7 * 16 + 8], 7);
}

TEST(VideoBits, ReadsAsTheBitsOfTheUnit) {
  // Random peeks, reads, skips and alignments over units of every short
  // length and a long one, past their end too: each gives the unit's bits
  // (zeros past the end) at the position it keeps; far past the end the
  // reader stays over it, reading zeros.
  std::mt19937 rng(5);
  for (int len : {0, 1, 2, 3, 4, 5, 7, 8, 9, 33, 200}) {
    std::vector<uint8_t> d(static_cast<size_t>(len));
    for (uint8_t &b : d) b = static_cast<uint8_t>(rng());
    // The model reader: the highest bit of each byte comes first, and positions past the end give
    // 0.
    auto bit = [&](uint64_t at) {
      return at < d.size() * 8 ? (d[at >> 3] >> (7 - (at & 7))) & 1 : 0;
    };
    auto bits = [&](uint64_t at, int n) {
      uint32_t v = 0;
      for (int i = 0; i < n; ++i) v = v << 1 | bit(at + i);
      return v;
    };
    svdt_bits b;
    svdt_bits_init(&b, d.data(), len);
    uint64_t pos = 0;
    for (int op = 0; op < 400 && pos < d.size() * 8 + 40; ++op) {
      int n = 1 + static_cast<int>(rng() % 32);
      switch (rng() % 5) {
        case 0:
          ASSERT_EQ(svdt_bits_peek(&b, n), bits(pos, n)) << len << " at " << pos;
          break;
        case 1:
          ASSERT_EQ(svdt_bits_read(&b, n), bits(pos, n)) << len << " at " << pos;
          pos += n;
          break;
        case 2:
          // Up to 69 bits, so one skip can be empty or pass more than 64 bits.
          n = static_cast<int>(rng() % 70);
          svdt_bits_skip(&b, n);
          pos += n;
          break;
        case 3:
          // At position 13 three bits remain to the boundary; at 16 the outer modulo turns 8 into
          // 0.
          ASSERT_EQ(svdt_bits_to_align(&b), static_cast<int>((8 - pos % 8) % 8));
          svdt_bits_align(&b);
          pos = (pos + 7) / 8 * 8;
          break;
        default:
          ASSERT_EQ(svdt_bits_word(&b), bits(pos, 32));
          svdt_bits_drop(&b, n);
          pos += n;
          break;
      }
      ASSERT_EQ(svdt_bits_pos(&b), pos);
      // The count goes negative past the end, hence the signed casts. Standing exactly at the end
      // doesn't yet count as over.
      ASSERT_EQ(svdt_bits_left(&b), static_cast<int64_t>(len) * 8 - static_cast<int64_t>(pos));
      ASSERT_EQ(svdt_bits_over(&b) != 0, pos > static_cast<uint64_t>(len) * 8);
      // A partly read byte counts as used: 3 bytes at position 9 leave 1.
      uint64_t used = (pos + 7) / 8;
      ASSERT_EQ(svdt_bits_bytes_left(&b), used < d.size() ? d.size() - used : 0u);
    }
    // 4000 bits are more than the longest unit's 1600, so the reader ends far past the end
    // whatever the loop did.
    for (int k = 0; k < 100; ++k) svdt_bits_skip(&b, 40);
    EXPECT_TRUE(svdt_bits_over(&b));
    EXPECT_EQ(svdt_bits_read(&b, 32), 0u);
    EXPECT_EQ(svdt_bits_bytes_left(&b), 0u);
  }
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
  // A record is a 4-byte big-endian length and its payload. Zero or a set top bit gives -100, a
  // length beyond the remaining bytes -7. Bytes after the payload are allowed, as the next record
  // may start there.
  for (const auto &c : cases) {
    const uint8_t *rec = nullptr;
    int32_t len = 0, step = 0;
    EXPECT_EQ(
        svdt_next_record(c.data.data(), static_cast<int32_t>(c.data.size()), &rec, &len, &step),
        c.result);
    if (c.result == 0) {
      // The record points into the caller's buffer, and step includes the 4 length bytes, so
      // adding it reaches the next record.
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
  // Cut to 32 bits this length would be 0, so the range has to be checked on the 64-bit value.
  au.length = 0x100000000LL;
  EXPECT_EQ(svdt_check_args(&au, &info, &data, &len), -1);
  au.length = 0xFFFFFFFFLL;  // negative as a signed count
  EXPECT_EQ(svdt_check_args(&au, &info, &data, &len), -1);

  sthmbc_frmbuf f{};
  ASSERT_EQ(sthmbc_frmbuf_alloc(&f, 48, 32), 0);
  sthmbc_dbuf view;
  // The view borrows the frame's planes and pitches, so it is valid only until sthmbc_frmbuf_free.
  // It starts uninitialised here, so the unused fourth plane must be set to null as well.
  svdt_frame_view(&f, 48, 32, &view);
  EXPECT_EQ(view.format, SIMGP_CS_YUV420);
  EXPECT_EQ(view.width[1], 24);
  EXPECT_EQ(view.height[2], 16);
  EXPECT_EQ(view.pitch[0], f.luma_pitch);
  EXPECT_EQ(view.rows[0], f.luma_height);
  EXPECT_EQ(view.plane[2], f.v);
  EXPECT_EQ(view.plane[3], nullptr);
  sthmbcd_out out{};
  // Without a destination buffer the output record is still filled in.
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
