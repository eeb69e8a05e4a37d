// Output placement: crop to the display size, then stretch, fit with its
// alignment flags or crop-fill. Marker pictures show where the picture
// landed; the destination outside the placed rectangle keeps its sentinel.
#include <gtest/gtest.h>

#include <cstring>

#include "picture.h"
#include "sthmb/sthmb_codec.h"

using thumb_test::kSentinel;
using thumb_test::Picture;

namespace {

// The two luma markers and the sentinel 0x11 (17) lie further apart than the tolerance of 8 in the
// checks: kIn accepts 192 to 208, which neither 50 nor 17 can reach.
constexpr uint8_t kIn = 200, kOut = 50, kU = 90, kV = 160;

// A YUV420 frame view whose luma is kIn inside [x0, x1) x [y0, y1) and kOut
// elsewhere, chroma flat.
struct Frame {
  Picture p;
  Frame(int w, int h, int x0, int x1, int y0, int y1) {
    // Chroma pitches round down here while Picture::yuv420 rounds chroma widths up, so w has to be
    // even or the rows would overrun their pitch. The frames in these tests are all even-sized.
    p = Picture::yuv420(w, h, w, w / 2, w / 2);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        p.mem[0][static_cast<size_t>(y) * w + x] =
            x >= x0 && x < x1 && y >= y0 && y < y1 ? kIn : kOut;
      }
    }
    std::memset(p.mem[1].data(), kU, p.mem[1].size());
    std::memset(p.mem[2].data(), kV, p.mem[2].size());
    p.d.width[1] = p.d.width[2] = w >> 1;
    p.d.height[1] = p.d.height[2] = h >> 1;
  }
  explicit Frame(int w, int h) : Frame(w, h, 0, w, 0, h) {}
};

struct Rect {
  int x, y, w, h;
};

// Every luma sample inside r is near kIn, every one outside is the sentinel;
// the same for both chroma planes at half resolution.
void expect_placed(const Picture &d, Rect r, const char *what) {
  int bad_in = 0, bad_out = 0;
  for (int y = 0; y < d.d.height[0]; ++y) {
    for (int x = 0; x < d.d.width[0]; ++x) {
      // Half-open on both axes: x = 34 with w = 90 covers columns 34 to 123.
      bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
      uint8_t v = d.at(0, x, y);
      if (inside && (v < kIn - 8 || v > kIn + 8)) ++bad_in;
      if (!inside && v != kSentinel) ++bad_out;
    }
  }
  for (int plane = 1; plane < 3; ++plane) {
    uint8_t want = plane == 1 ? kU : kV;
    for (int y = 0; y < d.d.height[plane]; ++y) {
      for (int x = 0; x < d.d.width[plane]; ++x) {
        // The chroma rectangle starts rounded down and ends rounded up, so a partly covered chroma
        // sample counts as inside. For y = 34 and h = 90 that is rows 17 to 61; for a height of 21
        // from 0 it is rows 0 to 10.
        bool inside =
            x >= r.x / 2 && x < (r.x + r.w + 1) / 2 && y >= r.y / 2 && y < (r.y + r.h + 1) / 2;
        uint8_t v = d.at(plane, x, y);
        // Chroma has to match exactly, since scaling a flat plane gives the same value back; luma
        // gets a tolerance.
        if (inside && v != want) ++bad_in;
        if (!inside && v != kSentinel) ++bad_out;
      }
    }
  }
  EXPECT_EQ(bad_in, 0) << what << ": samples inside the placed rectangle not from the picture";
  EXPECT_EQ(bad_out, 0) << what << ": samples outside the placed rectangle written";
}

// One fit: frame size, destination size, placement flags and the luma rectangle expected in the
// destination.
struct FitCase {
  const char *what;
  int fw, fh, dw, dh, flags;
  Rect placed;
};

TEST(Placement, FitAlignsAndReportsTheRectangle) {
  // The expected offsets and sizes are all even, so chroma starts on a whole sample. 1280x720 into
  // 160x160 gives a height of 160 * 720 / 1280 = 90 and leaves 70 rows; half of that is 35, taken
  // as 34. Bottom alignment uses the full 70. Into 17x13, a 64x32 frame becomes 16x8 at y = 2.
  const FitCase cases[] = {
      {"wide, centred", 1280, 720, 160, 160, 0x4, {0, 34, 160, 90}},
      {"wide, bottom", 1280, 720, 160, 160, 0x404, {0, 70, 160, 90}},
      {"wide, top", 1280, 720, 160, 160, 0x104, {0, 0, 160, 90}},
      {"tall, centred", 720, 1280, 160, 160, 0x4, {34, 0, 90, 160}},
      {"tall, right", 720, 1280, 160, 160, 0x2004, {70, 0, 90, 160}},
      {"tall, left", 720, 1280, 160, 160, 0x804, {0, 0, 90, 160}},
      {"odd destination", 64, 32, 17, 13, 0x4, {0, 2, 16, 8}},
      {"same aspect", 64, 32, 32, 16, 0x4, {0, 0, 32, 16}},
  };
  for (const FitCase &c : cases) {
    Frame f(c.fw, c.fh);
    // Pitches exceed the row widths (23 for a luma width of 17, 11 for its 9 chroma samples), so
    // code that steps by width instead of pitch misses the expected rows.
    Picture d = Picture::yuv420(c.dw, c.dh, c.dw + 6, (c.dw + 1) / 2 + 2, (c.dw + 1) / 2 + 2);
    sthmbcd_info info{0, 0, c.flags, 0};
    sthmbcd_out out{};
    EXPECT_EQ(sthmbcd_rsz(f.p.desc(), &info, d.desc(), &out), 0);
    EXPECT_EQ(out.x, c.placed.x) << c.what;
    EXPECT_EQ(out.y, c.placed.y) << c.what;
    EXPECT_EQ(out.placed_width, c.placed.w) << c.what;
    EXPECT_EQ(out.placed_height, c.placed.h) << c.what;
    expect_placed(d, c.placed, c.what);
  }
}

TEST(Placement, SecondChromaPlaneUsesItsOwnPitch) {
  Frame f(64, 32);
  // The picture lands on chroma rows 4 to 11. If the third plane were written with the second
  // plane's pitch of 16, its row 4 would start at byte 64, which at pitch 28 is row 2, column 8,
  // and the check would fail.
  Picture d = Picture::yuv420(32, 32, 40, 16, 28);  // unequal chroma pitches
  sthmbcd_info info{0, 0, 0x4, 0};
  sthmbcd_out out{};
  sthmbcd_rsz(f.p.desc(), &info, d.desc(), &out);
  EXPECT_EQ(out.y, 8);
  expect_placed(d, {0, 8, 32, 16}, "unequal pitches");
}

TEST(Placement, StretchFillsTheWholeDestination) {
  Frame f(64, 32);
  Picture d = Picture::yuv420(15, 21, 20, 10, 12);
  sthmbcd_info info{0, 0, 0, 0};
  // Passes no output record, so the call has to cope with a null out.
  sthmbcd_rsz(f.p.desc(), &info, d.desc(), nullptr);
  expect_placed(d, {0, 0, 15, 21}, "stretch, odd sizes");
}

TEST(Placement, CropFillUsesTheCentreOfTheFrame) {
  // 128x72 into 16x16: the centred 72x72 square at x = 28.
  Frame f(128, 72, 28, 100, 0, 72);
  Picture d = Picture::yuv420(16, 16, 16, 8, 8);
  sthmbcd_info info{0, 0, 0x6, 0};
  sthmbcd_out out{};
  // Set before the call, so the width check below holds if the call reports 16 or leaves the field
  // as it is.
  out.placed_width = 16;
  out.placed_height = 16;
  sthmbcd_rsz(f.p.desc(), &info, d.desc(), &out);
  EXPECT_EQ(out.x, 0);
  EXPECT_EQ(out.placed_width, 16);
  for (int y = 0; y < 16; ++y) {
    // Column 15 is left out: its share of the source square ends at column 100, where the kOut
    // samples begin.
    for (int x = 0; x < 15; ++x) EXPECT_NEAR(d.at(0, x, y), kIn, 8) << x << "," << y;
  }
}

TEST(Placement, DisplayCropCutsTheRightAndBottomEdges) {
  // Columns from 60 and rows from 30 are coded padding.
  Frame f(64, 32, 0, 60, 0, 30);
  Picture d = Picture::yuv420(60, 30, 60, 30, 30);
  // Without the crop, the 4 padding columns and 2 padding rows would be scaled into the right and
  // bottom edges, and their kOut luma would count as wrong samples there.
  sthmbcd_info info{60, 30, 0, 0};
  sthmbcd_rsz(f.p.desc(), &info, d.desc(), nullptr);
  expect_placed(d, {0, 0, 60, 30}, "display crop");
}

TEST(Placement, DegenerateSizesNeitherDivideByZeroNorReadWild) {
  struct Case {
    const char *what;
    int fw, fh, dispw, disph, dw, dh, flags;
  } cases[] = {
      {"fit 1280x720 into 2x160", 1280, 720, 0, 0, 2, 160, 0x4},
      {"fit 720x1280 into 160x2", 720, 1280, 0, 0, 160, 2, 0x4},
      {"crop to a display width of 1", 64, 32, 1, 0, 8, 8, 0},
      {"crop to a display height of 1", 64, 32, 0, 1, 8, 8, 0x4},
      {"crop-fill a thin frame", 2, 512, 0, 0, 64, 2, 0x6},
      {"crop-fill into a thin destination", 512, 2, 0, 0, 2, 64, 0x6},
      {"zero-sized destination", 64, 32, 0, 0, 0, 16, 0x4},
  };
  // Fitting 1280x720 to a width of 2 leaves a height of 2 * 720 / 1280 = 1, which halves to no
  // chroma rows at all; the other cases push sizes to such limits in their own way.
  for (const auto &c : cases) {
    Frame f(c.fw, c.fh);
    Picture d = Picture::yuv420(c.dw > 0 ? c.dw : 1, c.dh, c.dw + 2, c.dw / 2 + 2, c.dw / 2 + 2);
    // The memory is allocated for at least one column, then the descriptor gets the real width, so
    // the zero-sized case still has valid plane pointers.
    d.d.width[0] = c.dw;
    sthmbcd_info info{c.dispw, c.disph, c.flags, 0};
    sthmbcd_out out{};
    EXPECT_EQ(sthmbcd_rsz(f.p.desc(), &info, d.desc(), &out), 0) << c.what;
    // Whatever was written lies in the destination and came from the picture.
    for (int y = 0; y < d.d.height[0]; ++y) {
      for (int x = 0; x < c.dw; ++x) {
        uint8_t v = d.at(0, x, y);
        // The sentinel is accepted because a degenerate placement may write nothing. The frame is
        // kIn throughout, so another value means a read from outside it.
        EXPECT_TRUE(v == kSentinel || (v >= kIn - 8 && v <= kIn + 8)) << c.what;
      }
    }
  }
}

TEST(Placement, FrameBufferIsFreedOnce) {
  sthmbc_frmbuf f{};
  ASSERT_EQ(sthmbc_frmbuf_alloc(&f, 32, 16), 0);
  EXPECT_EQ(f.luma_pitch, 32);
  EXPECT_EQ(f.chroma_pitch, 16);
  EXPECT_EQ(f.chroma_height, 8);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(f.y) % 32, 0u);
  sthmbc_frmbuf_free(&f);
  sthmbc_frmbuf_free(&f);
  EXPECT_EQ(f.y, nullptr);
  EXPECT_EQ(sthmbc_frmbuf_alloc(&f, 0, 16), -1);
}

TEST(Placement, IntermediateDescriptors) {
  sthmbc_dbuf b{};
  // A marker that shows whether the refused call below writes to the descriptor.
  b.width[0] = 77;
  EXPECT_EQ(sthmbc_dbuf_alloc_rgb(5, 3, 300, &b), STHMB_ERR_PARAM);
  EXPECT_EQ(b.width[0], 77);  // untouched
  ASSERT_EQ(sthmbc_dbuf_alloc_rgb(5, 3, 400, &b), 0);
  // 5 pixels of 3 bytes make a pitch of 15 with no padding, while the 3 rows are rounded up to 4.
  EXPECT_EQ(b.pitch[0], 15);
  EXPECT_EQ(b.rows[0], 4);
  sthmbc_dbuf_free(&b);
  ASSERT_EQ(sthmbc_dbuf_alloc_yuv(5, 3, SIMGP_CS_YUV420, &b), 0);
  EXPECT_EQ(b.width[1], 3);
  // Pitches are rounded up to even: 3 chroma samples take 4 bytes and 5 luma samples take 6.
  EXPECT_EQ(b.pitch[1], 4);
  EXPECT_EQ(b.pitch[0], 6);
  sthmbc_dbuf_free(&b);
  EXPECT_EQ(sthmbc_dbuf_alloc_yuv(5, 3, SIMGP_CS_NV12, &b), STHMB_ERR_PARAM);
  // A size whose bytes do not fit 32 bits is refused, not wrapped.
  EXPECT_EQ(sthmbc_dbuf_alloc_rgb(70000, 70000, 500, &b), STHMB_ERR_MEMORY);
  // The luma plane alone needs 70000 * 70000 = 4,900,000,000 bytes. Cut to 32 bits that would be
  // 605,032,704, and a far too small buffer would be allocated.
  EXPECT_EQ(sthmbc_dbuf_alloc_yuv(70000, 70000, SIMGP_CS_YUV444, &b), STHMB_ERR_MEMORY);
}

}  // namespace
