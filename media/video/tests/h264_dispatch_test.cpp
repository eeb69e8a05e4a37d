// The H.264 decoder reached through the front end's codec dispatcher (media
// type 104), as the thumbnail extraction drives it.
#include <gtest/gtest.h>
#include <math.h>

#include "h264_test_util.h"
#include "qorvcmn/scmn_mt.h"

namespace {

// Runs whole elementary streams through sthmbcd_create, sthmbcd_decode and sthmbcd_delete, and
// checks the 4:2:0 picture that lands in a buffer owned by the test. The size of the Image is the
// output size asked for, so one equal to the coded picture allows an exact comparison, while a
// smaller one gives a scaled picture judged by PSNR. Its descriptor holds raw pointers into its
// own vector, so a copied Image would still describe the first one's samples. The last test
// expects the decoder's error number to come back unchanged.
struct Image {
  Image(int w, int h) : w(w), h(h), data(w * h * 3 / 2, 0x55) {
    desc = sthmbc_dbuf{};
    desc.format = SIMGP_CS_YUV420;
    int cw = w / 2, ch = h / 2;
    const int ws[3] = {w, cw, cw}, hs[3] = {h, ch, ch};
    uint8_t *p = data.data();
    for (int i = 0; i < 3; ++i) {
      desc.width[i] = ws[i];
      desc.height[i] = hs[i];
      desc.pitch[i] = ws[i];
      desc.rows[i] = hs[i];
      desc.plane[i] = p;
      // Planes are packed without padding: at 96x64, U starts at byte 6144, V at 7680 and the
      // total is 9216.
      p += ws[i] * hs[i];
    }
  }
  int w, h;
  std::vector<uint8_t> data;
  sthmbc_dbuf desc;
};

int dispatch(const std::string &name, Image *img, sthmbcd_out *out) {
  std::vector<uint8_t> es = read_fixture(name + ".264");
  // Starts nonzero, so the check for 0 proves that create wrote it.
  int err = 1;
  sthmbcd *cd = sthmbcd_create(MT_VID_H264, 0, &err);
  EXPECT_NE(cd, nullptr);
  EXPECT_EQ(err, 0);
  if (cd == nullptr) return -99;
  bitb au{};
  au.data = es.data();
  au.length = static_cast<int64_t>(es.size());
  au.type = MT_VID_H264;
  sthmbcd_info info{};
  int r = sthmbcd_decode(cd, &au, &info, &img->desc, out);
  sthmbcd_delete(cd);
  return r;
}

TEST(H264Dispatch, FullSizePlanesAreTheDecodedOnes) {
  for (const char *name : {"cabac_8x8", "cavlc_slices"}) {
    Image img(96, 64);
    sthmbcd_out out{};
    ASSERT_EQ(dispatch(name, &img, &out), 0) << name;
    EXPECT_EQ(out.frame_width, 96);
    EXPECT_EQ(out.frame_height, 64);
    EXPECT_EQ(out.word, 1);
    EXPECT_EQ(img.data, read_fixture(std::string(name) + ".yuv")) << name;
  }
}

TEST(H264Dispatch, HalfSizeIsCloseToTheReferenceScaledDown) {
  Image img(48, 32);
  sthmbcd_out out{};
  ASSERT_EQ(dispatch("cabac_mandel", &img, &out), 0);  // 112x80 into 48x32, stretched
  std::vector<uint8_t> ref = read_fixture("cabac_mandel.yuv");
  // Luma only: the reference averaged over the source area of each sample.
  double se = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 48; ++x) {
      double x0 = x * 112.0 / 48, x1 = (x + 1) * 112.0 / 48;
      double y0 = y * 80.0 / 32, y1 = (y + 1) * 80.0 / 32;
      double s = 0, n = 0;
      // Partly covered source samples count in full: x = 1 spans 2.33 to 4.67, so columns 2 to 4
      // are averaged.
      for (int yy = static_cast<int>(y0); yy < static_cast<int>(ceil(y1)); ++yy)
        for (int xx = static_cast<int>(x0); xx < static_cast<int>(ceil(x1)); ++xx) {
          s += ref[yy * 112 + xx];
          n += 1;
        }
      double d = img.data[y * 48 + x] - s / n;
      se += d * d;
    }
  }
  double psnr = 10 * log10(255.0 * 255.0 / (se / (48 * 32)));
  EXPECT_GT(psnr, 25.0);
}

TEST(H264Dispatch, DecoderErrorsPassThrough) {
  int err = 1;
  sthmbcd *cd = sthmbcd_create(MT_VID_H264, 0, &err);
  ASSERT_NE(cd, nullptr);
  uint8_t junk[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  bitb au{};
  au.data = junk;
  au.length = sizeof junk;
  sthmbcd_info info{};
  Image img(16, 16);
  EXPECT_EQ(sthmbcd_decode(cd, &au, &info, &img.desc, nullptr), -6);  // no start code
  sthmbcd_delete(cd);
}

}  // namespace
