// Rotation and mirroring, alone, with resize and with chroma reduction.
#include <gtest/gtest.h>

#include <vector>

#include "picture.h"
#include "qorvcmn/simgp_csc.h"
#include "qorvcmn/simgp_rot.h"
#include "qorvcmn/simgp_rsz.h"
#include "yuv_pack.h"

namespace {

using namespace media_test;
using Plane = std::vector<std::vector<int>>;

// The tests turn and mirror pictures through simgp_rot and check the result against a hand-written
// table, a round trip or known sample positions. The calls that combine a turn with a resize or a
// chroma reduction must match the separate steps run through an intermediate picture, sample for
// sample. Random content is seeded from fixed numbers or the case's parameters, so a failure
// repeats. Quarter turns swap width and height, and several tests write the swapped plane sizes
// into the picture's descriptor before the call, because sizes are taken from there.
Plane read8(Picture &p, int plane = 0) {
  // Sizes come from the descriptor, so two planes compare equal only if their shapes match too.
  // One byte is read per sample, which suits planar 8-bit data only.
  Plane out(static_cast<size_t>(p.dbuf()->height[plane]));
  for (int y = 0; y < p.dbuf()->height[plane]; ++y)
    for (int x = 0; x < p.dbuf()->width[plane]; ++x) out[y].push_back(p.at(plane, x, y));
  return out;
}

// Codes 1 and 2 exchange width and height; 0, 3, 4 and 5 keep the shape.
bool quarter(int rot) {
  return rot == 1 || rot == 2;
}

TEST(Rotate, FourByTwoPlane) {
  // Indexed by rotation code: copy, left turn, right turn, half turn, left-right mirror,
  // top-bottom mirror. Under code 1 the source's right column 4, 8 becomes the first row.
  const Plane want[6] = {{{1, 2, 3, 4}, {5, 6, 7, 8}},     {{4, 8}, {3, 7}, {2, 6}, {1, 5}},
                         {{5, 1}, {6, 2}, {7, 3}, {8, 4}}, {{8, 7, 6, 5}, {4, 3, 2, 1}},
                         {{4, 3, 2, 1}, {8, 7, 6, 5}},     {{5, 6, 7, 8}, {1, 2, 3, 4}}};
  for (int fmt : {SIMGP_CS_YUV400, SIMGP_CS_RGB565})
    for (int rot = 0; rot < 6; ++rot) {
      Picture s(fmt, 4, 2), d(fmt, quarter(rot) ? 2 : 4, quarter(rot) ? 4 : 2);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
          const int v = y * 4 + x + 1;
          if (fmt == SIMGP_CS_YUV400) {
            s.at(0, x, y) = static_cast<uint8_t>(v);
          } else {
            // The two bytes of a pixel differ, so a turn that moved single bytes or swapped them
            // would show. Value 3 is stored as 03 30.
            s.at(0, 2 * x, y) = static_cast<uint8_t>(v);
            s.at(0, 2 * x + 1, y) = static_cast<uint8_t>(0x10 * v);
          }
        }
      ASSERT_EQ(simgp_rot(s.dbuf(), rot, d.dbuf()), 0);
      for (size_t y = 0; y < want[rot].size(); ++y)
        for (size_t x = 0; x < want[rot][y].size(); ++x) {
          const int v = want[rot][y][x];
          if (fmt == SIMGP_CS_YUV400) {
            EXPECT_EQ(d.at(0, static_cast<int>(x), static_cast<int>(y)), v) << rot;
          } else {
            // The shift binds before the or, so value 3 is expected as 0x3003.
            EXPECT_EQ(get16(d.row(0, static_cast<int>(y)) + 2 * x), v | (0x10 * v) << 8) << rot;
          }
        }
      EXPECT_TRUE(d.padding_untouched());
    }
}

TEST(Rotate, Codes) {
  Picture s(SIMGP_CS_YUV420, 4, 4), d(SIMGP_CS_YUV420, 4, 4);
  // 6 and -1 are the nearest values outside the valid codes 0 to 5.
  EXPECT_EQ(simgp_rot(s.dbuf(), 6, d.dbuf()), SIMGP_ERR_UNSUPPORTED);
  EXPECT_EQ(simgp_rot(s.dbuf(), -1, d.dbuf()), SIMGP_ERR_UNSUPPORTED);
  // Code 0 and equal sizes are valid, so the refusal can only come from the format.
  for (int f : {SIMGP_CS_RGB888, SIMGP_CS_T64X32, SIMGP_CS_UYVY, SIMGP_CS_RGBA8888}) {
    Picture a(f, 4, 4), b(f, 4, 4);
    EXPECT_EQ(simgp_rot(a.dbuf(), 0, b.dbuf()), SIMGP_ERR_UNSUPPORTED) << f;
  }
}

// Turning back and forth, or a mirror twice, gives the picture back.
TEST(Rotate, Identities) {
  const std::pair<int, int> sequences[] = {{1, 2}, {2, 1}, {3, 3}, {4, 4}, {5, 5}};
  // The sizes include odd sides and strips one pixel wide or high, where halved chroma sides round
  // up: 7x5 has 4x3 chroma in 4:2:0.
  for (int f : {0, 1, 2, 3, 4, 5, 6, 7, 8, 200})
    for (auto [w, h] : std::vector<std::pair<int, int>>{{7, 5}, {8, 8}, {1, 6}, {6, 1}, {16, 12}})
      for (auto [a, b] : sequences) {
        Lcg rng(static_cast<uint32_t>(f * 100 + w));
        Picture s(f, w, h), m(f, quarter(a) ? h : w, quarter(a) ? w : h), back(f, w, h);
        fill_random(s, rng);
        // Chroma planes of a turned 4:2:x picture have their own shapes; the
        // turned sizes come from the source's planes.
        for (int i = 0; i < 4 && quarter(a); ++i) {
          m.dbuf()->width[i] = s.dbuf()->height[i];
          m.dbuf()->height[i] = s.dbuf()->width[i];
        }
        // Only the quarter-turn sequences are skipped for these formats; the half turn and both
        // mirrors still run.
        if (quarter(a) && (f == 2 || f == 5 || f == 8)) continue;  // chroma not square-turnable
        ASSERT_EQ(simgp_rot(s.dbuf(), a, m.dbuf()), 0);
        ASSERT_EQ(simgp_rot(m.dbuf(), b, back.dbuf()), 0);
        for (size_t i = 0; i < s.plane_count(); ++i)
          EXPECT_EQ(back.content(static_cast<int>(i)), s.content(static_cast<int>(i)))
              << "format " << f << " " << w << "x" << h << " turns " << a << "," << b;
      }
}

TEST(Rotate, InterleavedChromaKeepsPairs) {
  for (int f : {SIMGP_CS_NV12, SIMGP_CS_NV21}) {
    Picture s(f, 6, 4), d(f, 4, 6);
    // V exceeds U by 200 in every pair, and the largest value, 221, still fits a byte. Splitting a
    // pair or reversing its order changes the difference or its sign.
    fill_yuv(
        s, 6, 4, [](int, int) { return 0; },
        [](int x, int y) {
          return Yuv{0, 10 * x + y, 200 + 10 * x + y};
        });
    // Width counts U/V pairs, not bytes: the 6x4 source has 3x2 pairs, which turn into 2x3.
    d.dbuf()->width[1] = 2;
    d.dbuf()->height[1] = 3;
    ASSERT_EQ(simgp_rot(s.dbuf(), SIMGP_ROT_90L, d.dbuf()), 0);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 2; ++x)
        EXPECT_EQ(d.at(1, 2 * x + 1, y) - d.at(1, 2 * x, y), 200 * (f == SIMGP_CS_NV12 ? 1 : -1))
            << f;
  }
}

TEST(ResizeRotate, CodesAndMirrors) {
  Picture s(SIMGP_CS_YUV420, 8, 6), small(SIMGP_CS_YUV420, 4, 3), same(SIMGP_CS_YUV420, 8, 6);
  Picture other(SIMGP_CS_NV12, 4, 3), rgb(SIMGP_CS_RGB565, 8, 6), rgb2(SIMGP_CS_RGB565, 4, 3);
  // A mirror is refused here because the sizes differ; the same code succeeds below with an 8x6
  // destination.
  EXPECT_EQ(simgp_rsz_rot(s.dbuf(), 4, small.dbuf()), SIMGP_ERR_UNSUPPORTED);
  EXPECT_EQ(simgp_rsz_rot(s.dbuf(), 7, small.dbuf()), SIMGP_ERR_UNSUPPORTED);
  EXPECT_EQ(simgp_rsz_rot(s.dbuf(), 0, other.dbuf()), SIMGP_ERR_FORMAT);
  EXPECT_EQ(simgp_rsz_rot(rgb.dbuf(), 0, rgb2.dbuf()), SIMGP_ERR_UNSUPPORTED);
  Picture empty(SIMGP_CS_YUV420, 4, 3);
  // Only the last chroma plane is emptied, so a size check limited to luma would miss it.
  empty.dbuf()->width[2] = 0;
  EXPECT_EQ(simgp_rsz_rot(s.dbuf(), 1, empty.dbuf()), SIMGP_ERR_SIZE);
  Lcg rng(4);
  fill_random(s, rng);
  Picture ref(SIMGP_CS_YUV420, 8, 6);
  ASSERT_EQ(simgp_rsz_rot(s.dbuf(), 4, same.dbuf()), 0);
  ASSERT_EQ(simgp_rot(s.dbuf(), 4, ref.dbuf()), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(same.content(i), ref.content(i));
}

// Resize and turn equals resize to the turned-back size, then turn.
TEST(ResizeRotate, EqualsResizeThenTurn) {
  for (int f : {SIMGP_CS_YUV420, SIMGP_CS_NV12, SIMGP_CS_YUV400})
    for (int rot : {0, 1, 2, 3}) {
      // The size before the turn is 50x25 for every code, so a quarter turn needs a 25x50
      // destination.
      const int sw = 100, sh = 50, dw = quarter(rot) ? 25 : 50, dh = quarter(rot) ? 50 : 25;
      Lcg rng(static_cast<uint32_t>(f * 10 + rot));
      Picture s(f, sw, sh), d(f, dw, dh), mid(f, 50, 25), ref(f, dw, dh);
      fill_random(s, rng);
      // Both destinations take their plane sizes from mid, so the fused call has to resize each
      // plane to the size mid has. The 4:2:0 chroma of mid is 25x13 and becomes 13x25.
      for (int i = 0; i < 4 && quarter(rot); ++i) {
        d.dbuf()->width[i] = mid.dbuf()->height[i];
        d.dbuf()->height[i] = mid.dbuf()->width[i];
        ref.dbuf()->width[i] = mid.dbuf()->height[i];
        ref.dbuf()->height[i] = mid.dbuf()->width[i];
      }
      ASSERT_EQ(simgp_rsz_rot(s.dbuf(), rot, d.dbuf()), 0) << f << " " << rot;
      ASSERT_EQ(simgp_rsz(s.dbuf(), mid.dbuf()), 0);
      ASSERT_EQ(simgp_rot(mid.dbuf(), rot, ref.dbuf()), 0);
      for (size_t i = 0; i < s.plane_count(); ++i)
        EXPECT_EQ(d.content(static_cast<int>(i)), ref.content(static_cast<int>(i)))
            << "format " << f << " rotation " << rot << " plane " << i;
    }
  // Turned size equal: only turns.
  Lcg rng(9);
  // 100x50 turned is already 50x100, so no resampling may alter the samples.
  Picture s(SIMGP_CS_YUV420, 100, 50), d(SIMGP_CS_YUV420, 50, 100), ref(SIMGP_CS_YUV420, 50, 100);
  fill_random(s, rng);
  ASSERT_EQ(simgp_rsz_rot(s.dbuf(), 1, d.dbuf()), 0);
  ASSERT_EQ(simgp_rot(s.dbuf(), 1, ref.dbuf()), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d.content(i), ref.content(i));
}

TEST(ChromaReduceRotate, CodesAndPlanes) {
  Picture s(SIMGP_CS_YUV422N, 8, 6), d(SIMGP_CS_YV12, 8, 6), same(SIMGP_CS_YUV422N, 8, 6);
  Picture bad(SIMGP_CS_YUV420, 8, 6), to444(SIMGP_CS_YUV444, 8, 6);
  // Equal formats give the format error even with a valid code. The next three calls differ in
  // format and fail on the half turn, on a source that is already 4:2:0 and on a 4:4:4
  // destination.
  EXPECT_EQ(simgp_csc_rot(s.dbuf(), 0, same.dbuf()), SIMGP_ERR_FORMAT);
  EXPECT_EQ(simgp_csc_rot(s.dbuf(), 3, d.dbuf()), SIMGP_ERR_UNSUPPORTED);
  EXPECT_EQ(simgp_csc_rot(bad.dbuf(), 0, d.dbuf()), SIMGP_ERR_UNSUPPORTED);
  EXPECT_EQ(simgp_csc_rot(s.dbuf(), 0, to444.dbuf()), SIMGP_ERR_UNSUPPORTED);
  Lcg rng(11);
  fill_random(s, rng);
  ASSERT_EQ(simgp_csc_rot(s.dbuf(), 0, d.dbuf()), 0);
  // Chroma rows are dropped, not averaged: output row 2 is source row 4. YV12 keeps V before U, so
  // the planes also change places.
  for (int k = 0; k < 3; ++k)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(d.at(2, x, k), s.at(1, x, 2 * k));  // U into plane 2
      EXPECT_EQ(d.at(1, x, k), s.at(2, x, 2 * k));  // V into plane 1
    }
}

// Reduce then turn equals the plain reduction followed by the turn.
TEST(ChromaReduceRotate, EqualsReduceThenTurn) {
  for (int sf : {SIMGP_CS_YUV422N, SIMGP_CS_YV16})
    for (int df : {SIMGP_CS_YUV420, SIMGP_CS_YV12})
      for (int rot : {1, 2})
        for (auto [w, h] : std::vector<std::pair<int, int>>{{8, 6}, {7, 5}}) {
          Lcg rng(static_cast<uint32_t>(sf + df + rot + w));
          Picture s(sf, w, h), mid(df, w, h), d(df, h, w), ref(df, h, w);
          fill_random(s, rng);
          // Only ref is adjusted; d keeps the plane sizes of its own format, and read8 checks that
          // the two agree.
          for (int i = 0; i < 3; ++i) {
            ref.dbuf()->width[i] = mid.dbuf()->height[i];
            ref.dbuf()->height[i] = mid.dbuf()->width[i];
          }
          ASSERT_EQ(simgp_csc(s.dbuf(), mid.dbuf()), 0);
          ASSERT_EQ(simgp_rot(mid.dbuf(), rot, ref.dbuf()), 0);
          ASSERT_EQ(simgp_csc_rot(s.dbuf(), rot, d.dbuf()), 0);
          for (int i = 0; i < 3; ++i)
            EXPECT_EQ(read8(d, i), read8(ref, i))
                << sf << "->" << df << " rotation " << rot << " plane " << i;
        }
}

TEST(QuarterTurn, TakesEveryOtherSampleAndTurnsRight) {
  std::vector<uint8_t> src(8 * 6);
  // Each byte holds its own index, so a wrong value tells which source sample was taken.
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> dst(3 * 4, 0);
  simgp_rsz_8b_rot_90r_quarter(src.data(), 8, 3, 4, 3, dst.data());
  // Source row 2k becomes column 2 - k, which makes it a right turn. For k = 2 and j = 3, dst[9]
  // must be src[38].
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(dst[j * 3 + (2 - k)], src[(2 * k) * 8 + 2 * j]);
}

}  // namespace
