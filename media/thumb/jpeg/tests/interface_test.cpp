// The decoder's entry points: ready count, handle checks, the information
// record, application segments and the choice of the scale.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "jpeg_test_util.h"

using namespace jpeg_test;

namespace {

TEST(JpegScale, DivisorByDestinationClassAndRatio) {
  struct Row {
    int w, h, dw, dh, divisor;
  };
  const Row rows[] = {
      {2048, 1536, 160, 120, 8},    // ratios 12: small class
      {400, 300, 320, 240, 2},      // ratio 1 in the small class already halves
      {320, 240, 321, 240, 1},      // rw 0
      {1000, 1000, 500, 500, 2},    // middle class, m 2
      {1000, 1000, 950, 600, 1},    // large class, m 1
      {1200, 1000, 200, 200, 4},    // small: m 5 is below 6
      {1200, 1200, 200, 200, 8},    // small: m 6
      {700, 700, 350, 250, 4},      // small class edge, m 2
      {700, 700, 351, 250, 1},      // middle: rw 1, rh 2, m 1
      {2100, 2100, 300, 300, 8},    // middle: m 7
      {1800, 1800, 300, 300, 4},    // middle: m 6
      {900, 900, 300, 300, 4},      // middle: m 3
      {600, 600, 300, 300, 2},      // middle: m 2
      {4000, 4000, 1000, 1000, 4},  // large: m 4
      {7999, 8000, 1000, 1000, 4},  // large: m 7
      {8000, 8000, 1000, 1000, 8},  // large: m 8
      {1999, 3000, 1000, 1000, 1},  // large: m 1
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h) + " to " + std::to_string(r.dw) +
                 "x" + std::to_string(r.dh));
    EXPECT_EQ(sjpgd_choose_divisor(r.w, r.h, r.dw, r.dh), r.divisor);
  }
}

TEST(JpegInterface, CreateNeedsInitAndCountsItsUsers) {
  std::vector<uint8_t> data = read_file("faults/good_grey8.jpg");
  sthmb_still_src src{};
  src.picture.data = data.data();
  src.picture.length = static_cast<int64_t>(data.size());
  int err = 1;
  EXPECT_EQ(sjpgd_create(&src, nullptr, &err), nullptr);
  EXPECT_EQ(err, -8);
  ASSERT_EQ(sjpg_init(), 0);
  ASSERT_EQ(sjpg_init(), 0);
  sjpg_deinit();  // the other user still holds it
  void *h = sjpgd_create(&src, nullptr, &err);
  EXPECT_NE(h, nullptr);
  EXPECT_EQ(err, 0);
  sjpgd_delete(h);
  src.picture.length = -1;  // never read as a huge length
  EXPECT_EQ(sjpgd_create(&src, nullptr, &err), nullptr);
  EXPECT_EQ(err, -5);
  sjpg_deinit();
  src.picture.length = static_cast<int64_t>(data.size());
  EXPECT_EQ(sjpgd_create(&src, nullptr, nullptr), nullptr);
}

TEST(JpegInterface, DecodeChecksHandleAndDestination) {
  std::vector<uint8_t> data = read_file("faults/good_grey8.jpg");
  Decoder dec(data);
  ASSERT_NE(dec.h, nullptr);
  Dest dst(0, 8, 8);
  sthmb_still_result res{};
  EXPECT_EQ(sjpgd_decode(nullptr, &dst.d, &res), -4);
  uint32_t foreign[64] = {0x54484D42};
  EXPECT_EQ(sjpgd_decode(foreign, &dst.d, &res), -4);
  sjpgd_delete(foreign);  // left alone
  EXPECT_EQ(sjpgd_decode(dec.h, nullptr, &res), -4);
  Dest empty(0, 8, 8);
  empty.d.plane[0] = nullptr;
  EXPECT_EQ(sjpgd_decode(dec.h, &empty.d, &res), -4);
  EXPECT_EQ(sjpgd_decode(dec.h, &dst.d, &res), 0);
  EXPECT_EQ(res.done, 1);
  EXPECT_EQ(res.consumed, static_cast<int32_t>(data.size()));
}

TEST(JpegInterface, InformationAndApplicationSegments) {
  std::vector<uint8_t> data = read_file("faults/apps.jpg");
  Decoder dec(data);
  ASSERT_NE(dec.h, nullptr);
  EXPECT_EQ(dec.info.width, 8);
  EXPECT_EQ(dec.info.height, 8);
  EXPECT_EQ(dec.info.format, 0);
  EXPECT_EQ(dec.info.progressive, 0);
  const auto *app = static_cast<const sjpgd_app *>(dec.info.app);
  const int kinds[] = {SJPGD_APP_JFIF, SJPGD_APP_EXIF, SJPGD_APP_OTHER};
  const int lengths[] = {14, 14, 5};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(app, nullptr) << i;
    EXPECT_EQ(app->kind, kinds[i]);
    EXPECT_EQ(app->length, lengths[i]);
    EXPECT_TRUE(app->payload > data.data() && app->payload < data.data() + data.size());
    app = app->next;
  }
  EXPECT_EQ(app, nullptr);
}

TEST(JpegInterface, ExactSizeSkipsTheResizerAndOneMoreColumnDoesNot) {
  std::vector<uint8_t> data = read_file("corpus/s420_160x120.jpg");
  Ref ref = read_ref("corpus/s420_160x120.s1.ref");
  Decoder a(data), b(data);
  Dest exact(1, 160, 120), wider(1, 161, 120);
  ASSERT_EQ(sjpgd_decode(a.h, &exact.d, nullptr), 0);
  sthmb_still_result res{};
  ASSERT_EQ(sjpgd_decode(b.h, &wider.d, &res), 0);
  EXPECT_EQ(res.width, 161);
  std::vector<uint8_t> y = exact.packed(0);
  EXPECT_GE(psnr(y.data(), ref.planes.data(), y.size()), 45.0);
  // The resized picture is the same picture, not the exact one.
  std::vector<uint8_t> w = wider.packed(0), left;
  for (int r = 0; r < 120; ++r) left.insert(left.end(), &w[r * 161], &w[r * 161 + 160]);
  const double db = psnr(left.data(), y.data(), y.size());
  EXPECT_GE(db, 20.0);
  EXPECT_LT(db, 99.0);
}

}  // namespace
