// Block-edge smoothing across 8 x 8 block boundaries.
#include <gtest/gtest.h>

#include <vector>

#include "picture.h"
#include "qorvcmn/simgp_dbf.h"

namespace {

using namespace media_test;

// A plane with a step between lines (or columns) 7 and 8.
Picture step_plane(int w, int h, bool across_lines, int before, int after) {
  // A grey picture has a single plane, so the filter tests have no chroma to deal with.
  Picture p(SIMGP_CS_YUV400, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.at(0, x, y) = static_cast<uint8_t>(((across_lines ? y : x) < 8) ? before : after);
  return p;
}

// Works in place on the luma plane, so tests that need the old samples have to save them first.
void filter(Picture &p, int strength) {
  simgp_dbf8x8(p.dbuf()->plane[0], strength, p.dbuf()->pitch[0], p.dbuf()->width[0],
               p.dbuf()->height[0]);
}

TEST(Deblock, SmallStepIsSoftened) {
  Picture p = step_plane(16, 16, true, 100, 108);
  filter(p, 12);
  const int want[4] = {101, 103, 105, 107};
  for (int x = 0; x < 16; ++x)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.at(0, x, 6 + i), want[i]) << x;
  EXPECT_EQ(p.at(0, 3, 5), 100);
  EXPECT_EQ(p.at(0, 3, 10), 108);
}

TEST(Deblock, LargeStepsAndStrengthZeroAreLeftAlone) {
  for (int strength : {0, 12}) {
    // A step of 255 counts as real picture content, so even strength 12 must not blur it.
    Picture p = step_plane(16, 16, true, 0, 255);
    std::vector<uint8_t> before = p.content(0);
    filter(p, strength);
    EXPECT_EQ(p.content(0), before);
  }
  Picture q = step_plane(16, 16, true, 100, 108);
  std::vector<uint8_t> before = q.content(0);
  filter(q, 0);
  EXPECT_EQ(q.content(0), before);
}

TEST(Deblock, StrengthAboveTwelveIsCapped) {
  Lcg rng(8);
  Picture a(SIMGP_CS_YUV400, 32, 24), b(SIMGP_CS_YUV400, 32, 24);
  fill_random(a, rng);
  // Both pictures start from the same bytes, so any difference can only come from the strength.
  b.bytes(0) = a.bytes(0);
  filter(a, 20);
  filter(b, 12);
  EXPECT_EQ(a.content(0), b.content(0));
}

TEST(Deblock, PictureFormTakesStrengthUpToFifteen) {
  Lcg rng(15);
  Picture pic(SIMGP_CS_YUV420, 32, 32), ref(SIMGP_CS_YUV420, 32, 32),
      capped(SIMGP_CS_YUV420, 32, 32);
  fill_random(pic, rng);
  // Copied before any filtering, as every call below changes its picture in place.
  for (int i = 0; i < 3; ++i) ref.bytes(i) = capped.bytes(i) = pic.bytes(i);
  // 16 is out of range and must be refused before any luma is changed.
  EXPECT_EQ(simgp_dbf8x8_yuv(pic.dbuf(), 16), -1);
  EXPECT_EQ(pic.content(0), ref.content(0));
  EXPECT_EQ(simgp_dbf8x8_yuv(pic.dbuf(), 15), 0);
  for (int i = 0; i < 3; ++i) {
    sthmbc_dbuf *r = ref.dbuf();
    // The order of the two passes matters, because the second one reads samples the first has
    // already changed.
    simgp_dbf8x8_h263_hor(r->plane[i], 15, r->pitch[i], r->width[i], r->height[i]);
    simgp_dbf8x8_h263_ver(r->plane[i], 15, r->pitch[i], r->width[i], r->height[i]);
    EXPECT_EQ(pic.content(i), ref.content(i)) << i;
  }
  filter(capped, 15);  // the plane form caps at 12
  EXPECT_NE(pic.content(0), capped.content(0));
  // Planes without a pointer are skipped.
  pic.dbuf()->plane[1] = nullptr;
  pic.dbuf()->plane[2] = nullptr;
  EXPECT_EQ(simgp_dbf8x8_yuv(pic.dbuf(), 3), 0);
}

TEST(Deblock, OnlyEdgesInsideThePlane) {
  // An 8 x 8 plane ends where its first boundary would be, so nothing in it may change.
  Picture small = step_plane(8, 8, true, 100, 108);
  std::vector<uint8_t> before = small.content(0);
  filter(small, 12);
  EXPECT_EQ(small.content(0), before);
  // Here the step lies between columns, and it must give the same ramp as the step between lines.
  Picture wide = step_plane(16, 8, false, 100, 108);
  filter(wide, 12);
  const int want[4] = {101, 103, 105, 107};
  for (int y = 0; y < 8; ++y)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(wide.at(0, 6 + i, y), want[i]) << y;
}

}  // namespace
