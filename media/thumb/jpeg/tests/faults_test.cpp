// One small picture per fault: each is refused with its code, never read
// past its data, and leaves nothing allocated (the sanitizer builds check).
#include <gtest/gtest.h>

#include <string>

#include "jpeg_test_util.h"

using namespace jpeg_test;

namespace {

struct Fault {
  const char *file;
  int create_err;  // 0: create succeeds and decode gives decode_rc
  int decode_rc;
  int dw, dh;  // destination size; 0 for the picture's own
};

const Fault kFaults[] = {
    {"good_grey8", 0, 0, 0, 0},
    {"ac_past_63", 0, -5, 0, 0},
    {"dht_oversubscribed", -5, 0, 0, 0},
    {"dht_too_many_symbols", -5, 0, 0, 0},
    {"dht_selector_5", -5, 0, 0, 0},
    {"sos_table_selector_4", 0, -5, 0, 0},
    {"sof_quant_selector_4", -5, 0, 0, 0},
    {"dqt_selector_4", -5, 0, 0, 0},
    {"sampling_zero", -5, 0, 0, 0},
    {"sof_precision_12", -3, 0, 0, 0},
    {"sof1_extended", -3, 0, 0, 0},
    {"sampling_411", -3, 0, 0, 0},
    {"sampling_mixed_chroma", -3, 0, 0, 0},
    {"cmyk", -3, 0, 0, 0},
    {"segment_length_1", -5, 0, 0, 0},
    {"segment_length_0", -5, 0, 0, 0},
    {"segment_past_end", -5, 0, 0, 0},
    {"code_unmatched", 0, -5, 0, 0},
    {"no_eoi", 0, -5, 0, 0},
    {"no_soi", -5, 0, 0, 0},
    {"truncated_scan", 0, -5, 0, 0},
    {"rst_wrong_numbers", 0, 0, 0, 0},
    {"rst_10_garbage", 0, 0, 0, 0},
    {"rst_11_garbage", 0, -5, 0, 0},
    {"dqt_two_in_one", 0, 0, 0, 0},
    {"prog_restart", 0, -3, 0, 0},
    {"seq_three_scans", 0, -5, 0, 0},
    // 65535 x 65535: sequential fits its strips and fails on the missing
    // data; progressive would need gigabytes of coefficients.
    {"huge_seq", 0, -5, 320, 240},
    {"huge_prog", -2, 0, 0, 0},
};

TEST(JpegFaults, EachFaultIsRefusedWithItsCode) {
  for (const Fault &f : kFaults) {
    SCOPED_TRACE(f.file);
    std::vector<uint8_t> data = read_file(std::string("faults/") + f.file + ".jpg");
    ASSERT_FALSE(data.empty());
    Decoder dec(data);
    EXPECT_EQ(dec.err, f.create_err);
    if (f.create_err != 0) {
      EXPECT_EQ(dec.h, nullptr);
      continue;
    }
    ASSERT_NE(dec.h, nullptr);
    const int w = f.dw ? f.dw : dec.info.width;
    const int h = f.dh ? f.dh : dec.info.height;
    Dest dst(dec.info.format, w, h, 1);
    sthmb_still_result res{7, 7, 7, 7};
    EXPECT_EQ(sjpgd_decode(dec.h, &dst.d, &res), f.decode_rc);
    EXPECT_EQ(res.done, f.decode_rc == 0 ? 1 : 0);
    if (f.decode_rc != 0) {
      EXPECT_EQ(res.width, 0);
      EXPECT_EQ(res.height, 0);
    }
    EXPECT_TRUE(dst.guards_intact());
  }
}

TEST(JpegFaults, EveryTruncationOfAPictureFailsCleanly) {
  for (const char *name :
       {"corpus/b420_rst3.jpg", "corpus/p420_q75.jpg", "corpus/t420_scans.jpg"}) {
    std::vector<uint8_t> full = read_file(name);
    for (size_t n = 0; n + 1 < full.size(); n += 7) {
      SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(n));
      // A copy of exactly n bytes, so reading past it shows under ASan.
      std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<ptrdiff_t>(n));
      Decoder dec(cut);
      if (dec.h == nullptr) {
        EXPECT_NE(dec.err, 0);
        continue;
      }
      Dest dst(dec.info.format, dec.info.width, dec.info.height);
      EXPECT_NE(sjpgd_decode(dec.h, &dst.d, nullptr), 0);
    }
  }
}

TEST(JpegFaults, TinyPictureAtOneEighthStillHasASource) {
  std::vector<uint8_t> data = read_file("corpus/tiny_7x5.jpg");
  for (int d : {1, 2, 4, 8}) {
    SCOPED_TRACE(d);
    Decoder dec(data);
    ASSERT_NE(dec.h, nullptr);
    Dest dst(1, 1, 1, 2);
    sthmb_still_result res{};
    ASSERT_EQ(sjpgd_dec_seq_at(static_cast<sjpgd *>(dec.h), &dst.d, &res, d, 1), 0);
    EXPECT_EQ(res.done, 1);
    EXPECT_TRUE(dst.guards_intact());
  }
  // Through the scale choice: 7x5 into 1x1 takes divisor 4.
  Decoder dec(data);
  Dest dst(1, 1, 1, 2);
  EXPECT_EQ(sjpgd_decode(dec.h, &dst.d, nullptr), 0);
}

}  // namespace
