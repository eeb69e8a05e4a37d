// Decodes of the cjpeg/jpegtran corpus against djpeg's reference planes.
#include <gtest/gtest.h>

#include <string>

#include "jpeg_test_util.h"

using namespace jpeg_test;

namespace {

// Decodes each corpus picture into a guarded Dest and compares the planes with stored reference
// samples, or with the decode of a progressive copy. The reference tests use PSNR bars through
// expect_close, since two decoders may round differently; the copy tests demand equal bytes, since
// both sides run through this decoder. Full-size and resized decodes enter by sjpgd_decode, while
// the reduced-scale test calls sjpgd_dec_seq_at to fix the divisor. A Decoder is checked for a
// null handle before its info is used.
struct Case {
  const char *name;
  // This and the next field are what the decoder must report in its info; format also shapes the
  // destination.
  int format;
  int progressive;
  bool scaled;  // references at 1/2, 1/4 and 1/8 exist
};

const Case kCorpus[] = {
    {"b420_q75", 1, 0, true},     {"b422_q90", 2, 0, false},    {"b440_q80", 8, 0, false},
    {"b444_q50", 3, 0, false},    {"grey_q85", 0, 0, true},     {"b420_q100_opt", 1, 0, false},
    {"b420_q20", 1, 0, false},    {"b420_rst3", 1, 0, false},   {"grey_rst1", 0, 0, false},
    {"odd_17x9", 1, 0, false},    {"tiny_7x5", 1, 0, false},    {"p420_q75", 1, 1, false},
    {"p444_q90", 3, 1, false},    {"pgrey_q70", 0, 1, false},   {"p422_q60", 2, 1, false},
    {"s420_160x120", 1, 0, true}, {"sgrey_120x88", 0, 0, true}, {"s444_96x64", 3, 0, true},
    {"t420_prog", 1, 1, false},   {"t420_scans", 1, 1, false},  {"tgrey_prog", 0, 1, false},
};

// Compares every plane of a decode with the reference; Y also by its
// largest difference when max_y_diff >= 0.
void expect_close(const Dest &dst, const Ref &ref, double y_db, double c_db, int max_y_diff,
                  const std::string &what) {
  // Walks through the reference, whose planes follow one another without padding. For 160 x 120
  // with half-size chroma they start at 0, 19200 and 24000 and end at 28800.
  size_t at = 0;
  for (int i = 0; i < dst.planes; ++i) {
    std::vector<uint8_t> got = dst.packed(i);
    // Keeps the comparison inside the reference. A failure leaves only this helper, so the calling
    // test goes on with its next picture.
    ASSERT_LE(at + got.size(), ref.planes.size()) << what << " plane " << i;
    const double db = psnr(got.data(), ref.planes.data() + at, got.size());
    EXPECT_GE(db, i == 0 ? y_db : c_db) << what << " plane " << i;
    // PSNR averages over the plane, so a few badly wrong samples could pass it; the largest
    // difference catches them.
    if (i == 0 && max_y_diff >= 0) {
      EXPECT_LE(max_diff(got.data(), ref.planes.data() + at, got.size()), max_y_diff) << what;
    }
    at += got.size();
  }
  // Samples left over would mean that the reference has more or larger planes than the decode.
  EXPECT_EQ(at, ref.planes.size()) << what;
}

TEST(JpegCorpus, FullSizeMatchesTheIntegerReferenceDecode) {
  for (const Case &c : kCorpus) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> data = read_file(std::string("corpus/") + c.name + ".jpg");
    ASSERT_FALSE(data.empty());
    Decoder dec(data);
    ASSERT_NE(dec.h, nullptr) << dec.err;
    EXPECT_EQ(dec.info.format, c.format);
    EXPECT_EQ(dec.info.progressive, c.progressive);
    Ref ref = read_ref(std::string("corpus/") + c.name + ".s1.ref");
    ASSERT_EQ(dec.info.width, ref.w);
    ASSERT_EQ(dec.info.height, ref.h);
    Dest dst(c.format, ref.w, ref.h, 3);
    sthmb_still_result res{};
    ASSERT_EQ(sjpgd_decode(dec.h, &dst.d, &res), 0);
    EXPECT_EQ(res.done, 1);
    EXPECT_EQ(res.width, ref.w);
    EXPECT_EQ(res.height, ref.h);
    // The whole file must be used up, so these pictures carry nothing after their EOI marker.
    EXPECT_EQ(res.consumed, static_cast<int32_t>(data.size()));
    EXPECT_TRUE(dst.guards_intact());
    // Luma must reach 45 dB with no sample off by more than 2; chroma has only the 40 dB bar.
    expect_close(dst, ref, 45.0, 40.0, 2, c.name);
  }
}

TEST(JpegCorpus, ReducedScalesMatchTheScaledReferenceDecode) {
  for (const Case &c : kCorpus) {
    if (!c.scaled) continue;
    std::vector<uint8_t> data = read_file(std::string("corpus/") + c.name + ".jpg");
    for (int d : {2, 4, 8}) {
      const std::string what = std::string(c.name) + " 1/" + std::to_string(d);
      SCOPED_TRACE(what);
      Decoder dec(data);
      ASSERT_NE(dec.h, nullptr);
      Ref ref = read_ref(std::string("corpus/") + c.name + ".s" + std::to_string(d) + ".ref");
      ASSERT_GT(ref.w, 0);
      // The size comes from the reference, and with resize off the decoder refuses planes that
      // differ from its own reduced size. The rounding of odd sizes is thus checked as well.
      Dest dst(c.format, ref.w, ref.h, 2);
      sthmb_still_result res{};
      // Resize 0 copies the reduced planes out as they are, so the transforms are measured without
      // the resizer's influence. This entry handles sequential pictures only, and the cases marked
      // scaled are all sequential.
      ASSERT_EQ(sjpgd_dec_seq_at(static_cast<sjpgd *>(dec.h), &dst.d, &res, d, 0), 0);
      EXPECT_EQ(res.done, 1);
      EXPECT_TRUE(dst.guards_intact());
      expect_close(dst, ref, 35.0, 35.0, -1, what);
    }
  }
}

// The decode picks the divisor itself and reaches any size through the
// resizer. Its bilinear grid maps the last destination sample on to the
// last source sample, so even at the reference's own size it shifts the
// picture by up to a sample: the bar only catches misplaced strips.
TEST(JpegCorpus, AnyDestinationSizeIsReachedThroughTheResizer) {
  struct Size {
    const char *name;
    int format;
    int w, h;
    // Divisor of the reference to compare with; 0 means none, and then only the result fields and
    // the guards are checked.
    int ref_scale;
  };
  const Size sizes[] = {
      {"s420_160x120", 1, 80, 60, 2}, {"s420_160x120", 1, 40, 30, 4},
      {"s420_160x120", 1, 20, 15, 8}, {"sgrey_120x88", 0, 60, 44, 2},
      {"p420_q75", 1, 67, 45, 1},     {"t420_prog", 1, 34, 23, 0},
  };
  for (const Size &s : sizes) {
    SCOPED_TRACE(std::string(s.name) + " " + std::to_string(s.w));
    std::vector<uint8_t> data = read_file(std::string("corpus/") + s.name + ".jpg");
    Decoder dec(data);
    ASSERT_NE(dec.h, nullptr);
    Dest dst(s.format, s.w, s.h, 2);
    sthmb_still_result res{};
    ASSERT_EQ(sjpgd_decode(dec.h, &dst.d, &res), 0);
    EXPECT_EQ(res.done, 1);
    EXPECT_EQ(res.width, s.w);
    EXPECT_EQ(res.height, s.h);
    EXPECT_TRUE(dst.guards_intact());
    if (s.ref_scale > 0) {
      Ref ref =
          read_ref(std::string("corpus/") + s.name + ".s" + std::to_string(s.ref_scale) + ".ref");
      // expect_close works on plane sizes, so a reference of another width has to be stopped
      // first.
      ASSERT_EQ(ref.w, s.w);
      expect_close(dst, ref, 20.0, 20.0, -1, s.name);
    }
  }
}

TEST(JpegCorpus, ProgressiveCopyOfABaselinePictureGivesTheSamePlanes) {
  const char *pairs[][2] = {
      {"b420_q75", "t420_prog"}, {"b420_q75", "t420_scans"}, {"grey_q85", "tgrey_prog"}};
  for (auto &p : pairs) {
    SCOPED_TRACE(p[1]);
    std::vector<uint8_t> a = read_file(std::string("corpus/") + p[0] + ".jpg");
    std::vector<uint8_t> b = read_file(std::string("corpus/") + p[1] + ".jpg");
    Decoder da(a), db(b);
    ASSERT_NE(da.h, nullptr);
    ASSERT_NE(db.h, nullptr);
    EXPECT_EQ(db.info.progressive, 1);
    // Each destination follows its own picture's info, so a difference in size would show up as
    // packed planes of unequal length.
    Dest xa(da.info.format, da.info.width, da.info.height);
    Dest xb(db.info.format, db.info.width, db.info.height);
    ASSERT_EQ(sjpgd_decode(da.h, &xa.d, nullptr), 0);
    ASSERT_EQ(sjpgd_decode(db.h, &xb.d, nullptr), 0);
    // Exact equality holds because both files carry the same coefficients and differ only in how
    // these are coded.
    for (int i = 0; i < xa.planes; ++i) EXPECT_EQ(xa.packed(i), xb.packed(i)) << "plane " << i;
  }
}

// The progressive copy holds the same coefficients, so its thumbnails at the
// reduced scales and through the resizer are the baseline picture's.
TEST(JpegCorpus, ProgressiveCopyGivesTheBaselineThumbnails) {
  const char *pairs[][2] = {
      {"b420_q75", "t420_prog"}, {"b420_q75", "t420_scans"}, {"grey_q85", "tgrey_prog"}};
  // These only set the destination size. 3 and 5 are not among the decoder's own divisors, so
  // those sizes can be reached only by scaling a larger intermediate.
  const int divisors[] = {2, 3, 4, 5, 8};
  for (auto &p : pairs) {
    std::vector<uint8_t> a = read_file(std::string("corpus/") + p[0] + ".jpg");
    std::vector<uint8_t> b = read_file(std::string("corpus/") + p[1] + ".jpg");
    for (int d : divisors) {
      SCOPED_TRACE(std::string(p[1]) + " 1/" + std::to_string(d));
      // New decoders for each size keep state from the previous round out of the first comparison;
      // only the repeat below reuses a handle.
      Decoder da(a), db(b);
      ASSERT_NE(da.h, nullptr);
      ASSERT_NE(db.h, nullptr);
      // Rounds up, so that a partly covered last sample counts: a width of 67 at d = 5 gives 71 /
      // 5 = 14.
      const int w = (da.info.width + d - 1) / d;
      const int h = (da.info.height + d - 1) / d;
      Dest xa(da.info.format, w, h, 2);
      Dest xb(db.info.format, w, h, 2);
      ASSERT_EQ(sjpgd_decode(da.h, &xa.d, nullptr), 0);
      ASSERT_EQ(sjpgd_decode(db.h, &xb.d, nullptr), 0);
      EXPECT_TRUE(xb.guards_intact());
      // Compared before the repeat, so a failure here points to the progressive path itself and
      // not to reuse of the handle.
      for (int i = 0; i < xa.planes; ++i) EXPECT_EQ(xa.packed(i), xb.packed(i)) << "plane " << i;
      // A second decode on the same handle starts from no coefficients.
      Dest again(db.info.format, w, h, 2);
      ASSERT_EQ(sjpgd_decode(db.h, &again.d, nullptr), 0);
      for (int i = 0; i < xa.planes; ++i)
        EXPECT_EQ(xa.packed(i), again.packed(i)) << "again, plane " << i;
    }
  }
}

}  // namespace
