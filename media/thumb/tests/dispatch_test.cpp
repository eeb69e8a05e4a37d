// The dispatcher with stand-in decoders bound through its slots: binding,
// the direct and intermediate paths, fit into packed RGB, compact output.
#include <gtest/gtest.h>

#include <cstring>

#include "picture.h"
#include "qorvcmn/scmn_mt.h"
#include "standins.h"
#include "sthmb/sthmb_codec.h"
#include "sthmb/sthmb_still.h"
#include "sthmb/sthmb_tag.h"

using thumb_test::kSentinel;
using thumb_test::Picture;

namespace {

TEST(Dispatcher, BindsByIdentifier) {
  struct Case {
    int codec, mode, err;
  } cases[] = {
      {MT_VID_H264, 0, 0},
      {MT_VID_H264, 5, -1},                // the decoder refuses the mode
      {MT_VID_H263, 0, STHMB_ERR_SOURCE},  // no decoder built in yet
      {MT_VID_VC1, 0, STHMB_ERR_SOURCE},
      {MT_IMG_JPEG, 0, 0},  // still adapters always create
      {999, 0, STHMB_ERR_ARG},
      {MT_AUD_MP3, 0, STHMB_ERR_ARG},
  };
  for (const Case &c : cases) {
    // 77 is none of the expected results, so the row for a successful create also proves that the
    // error is written as 0 and not left alone.
    int err = 77;
    sthmbcd *cd = sthmbcd_create(c.codec, c.mode, &err);
    EXPECT_EQ(err, c.err) << c.codec;
    // A handle comes back exactly when the error is zero. The delete below therefore runs with
    // null on the failing rows, which it has to accept.
    EXPECT_EQ(cd != nullptr, c.err == 0) << c.codec;
    sthmbcd_delete(cd);
  }
  // The error pointer is optional.
  EXPECT_EQ(sthmbcd_create(999, 0, nullptr), nullptr);
}

struct Decoded {
  int rc;
  sthmbcd_out out;
  sthmbcd_info info;
};

Decoded decode_video(sthmbc_dbuf *dst, int fw, int fh, int flags, int dither = 0) {
  std::vector<uint8_t> au_bytes = standin::video_au(fw, fh, {200});
  bitb au{};
  au.data = au_bytes.data();
  au.length = static_cast<int64_t>(au_bytes.size());
  au.type = MT_VID_H264;
  Decoded r{};
  r.info = sthmbcd_info{0, 0, flags, dither};
  sthmbcd *cd = sthmbcd_create(MT_VID_H264, 0, nullptr);
  r.rc = sthmbcd_decode(cd, &au, &r.info, dst, &r.out);
  sthmbcd_delete(cd);
  return r;
}

// 64x36 goes into 32x18. The samples read are the last of their planes, luma (31, 17) and chroma
// (15, 8), so a write that stops early is noticed.
TEST(Dispatcher, DirectPathWritesTheDestination) {
  Picture d = Picture::yuv420(32, 18, 32, 16, 16);
  Decoded r = decode_video(d.desc(), 64, 36, 0);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out.frame_width, 64);
  EXPECT_EQ(r.out.word, 1);
  EXPECT_EQ(d.at(0, 31, 17), 200);
  EXPECT_EQ(d.at(1, 15, 8), standin::kU);
}

// Pixels of a packed picture that differ from the sentinel.
int written_in(const Picture &p, int bpp, int x0, int y0, int w, int h, bool inside) {
  // Counts the touched pixels on one side of the rectangle's edge, chosen by `inside`. A pixel
  // counts as touched when one of its bytes differs from the sentinel, so the decoded colour must
  // not be the sentinel in all its bytes.
  int n = 0;
  for (int y = 0; y < p.d.height[0]; ++y) {
    // Runs over the pitch and not the width, so row padding is looked at too: a pitch of 72 at two
    // bytes a pixel gives 36 columns for a picture 32 wide.
    for (int x = 0; x < p.d.pitch[0] / bpp; ++x) {
      bool in = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
      if (in != inside) continue;
      const uint8_t *px = &p.mem[0][static_cast<size_t>(y) * p.d.pitch[0] + x * bpp];
      bool touched = false;
      for (int b = 0; b < bpp; ++b) touched |= px[b] != kSentinel;
      n += touched;
    }
  }
  return n;
}

// The height follows from 32 * 72 / 128 = 18. Exact centring would start at (32 - 18) / 2 = 7,
// while the placement expected is the even row 6.
TEST(Dispatcher, FitIntoPackedRgbLandsAtThePlacedRectangle) {
  struct Case {
    const char *what;
    int format, bpp;
  } cases[] = {{"RGB565", SIMGP_CS_RGB565, 2},
               {"RGB888", SIMGP_CS_RGB888, 3},
               {"BGRA8888", SIMGP_CS_BGRA8888, 4}};
  for (const Case &c : cases) {
    // 128x72 fitted into 32x32, centred: 32x18 at y = 6.
    Picture d = Picture::packed(32, 32, 32 * c.bpp + 8, c.format);
    Decoded r = decode_video(d.desc(), 128, 72, 0x4);
    ASSERT_EQ(r.rc, 0) << c.what;
    EXPECT_EQ(r.out.x, 0) << c.what;
    EXPECT_EQ(r.out.y, 6) << c.what;
    EXPECT_EQ(r.out.placed_width, 32) << c.what;
    EXPECT_EQ(r.out.placed_height, 18) << c.what;
    // The two counts work as a pair: the first demands a full rectangle, the second that nothing
    // lands above it, below it or in the padding.
    EXPECT_EQ(written_in(d, c.bpp, 0, 6, 32, 18, true), 32 * 18) << c.what;
    EXPECT_EQ(written_in(d, c.bpp, 0, 6, 32, 18, false), 0) << c.what;
  }
}

// The rows follow each other at 32 * 2 = 64 bytes and ignore the destination's pitch of 80, so the
// picture takes the first 64 * 18 = 1152 bytes and its y is 0 instead of 6.
TEST(Dispatcher, CompactFitIsPackedAtTheStartOfTheMemory) {
  Picture d = Picture::packed(32, 32, 80, SIMGP_CS_RGB565);
  Decoded r = decode_video(d.desc(), 128, 72, 0x4004);
  ASSERT_EQ(r.rc, 0);
  // The dispatcher reports back through the caller's record: 0x900 has been added to the flags
  // passed in.
  EXPECT_EQ(r.info.flags, 0x4904);
  EXPECT_EQ(r.out.y, 0);
  EXPECT_EQ(r.out.placed_height, 18);
  const size_t packed = 32 * 2 * 18;
  size_t touched = 0, outside = 0;
  for (size_t i = 0; i < d.mem[0].size(); ++i) {
    bool w = d.mem[0][i] != kSentinel;
    if (i < packed)
      touched += w;
    else
      outside += w;
  }
  // This counts bytes, not pixels, and a converted byte may happen to equal the sentinel, so nine
  // tenths is asked for inside. Outside the packed area the count has to be exactly zero.
  EXPECT_GT(touched, packed * 9 / 10);
  EXPECT_EQ(outside, 0u);
}

TEST(Dispatcher, DitheredConversionFillsTheDestination) {
  Picture d = Picture::packed(20, 12, 40, SIMGP_CS_RGB565);
  Decoded r = decode_video(d.desc(), 40, 24, 0, 1);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(written_in(d, 2, 0, 0, 20, 12, true), 20 * 12);
}

TEST(Dispatcher, ForeignObjectsAreRefused) {
  sthmb_taghdr fake{0x54484D44u, nullptr};  // the right tag, no self pointer
  bitb au{};
  sthmbcd_info info{};
  EXPECT_EQ(sthmbcd_decode(reinterpret_cast<sthmbcd *>(&fake), &au, &info, nullptr, nullptr), -1);
  EXPECT_EQ(sthmbcd_decode(nullptr, &au, &info, nullptr, nullptr), -1);
  // The object lives on the stack, so a delete that trusted the tag alone would free memory it
  // does not own. The unchanged tag shows that it was left alone.
  sthmbcd_delete(reinterpret_cast<sthmbcd *>(&fake));
  sthmbcd_delete(nullptr);
  EXPECT_EQ(fake.tag, 0x54484D44u);
  // The still adapters check their handles too.
  sthmb_taghdr adapter{STHMB_TAG_JPTD, nullptr};
  EXPECT_EQ(sjpgtd_decode(&adapter, &au, &info, nullptr, nullptr), -1);
  sjpgtd_delete(&adapter);
  int err = 0;
  // A real object with a valid self pointer, so the JPEG adapter can refuse it for its tag alone.
  // The foreign delete must do nothing, or the matching delete after it would free the object
  // twice.
  void *png = spngtd_create(0, &err);
  EXPECT_EQ(sjpgtd_decode(png, &au, &info, nullptr, nullptr), -1);  // another adapter's tag
  sjpgtd_delete(png);                                               // ignored
  spngtd_delete(png);
}

}  // namespace
