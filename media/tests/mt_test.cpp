// Media-type lookups and the key-frame test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qorvcmn/scmn_mt.h"

namespace {

// Checks the lookups from stream tags to media-type numbers and the test that decides from a
// frame's first bytes whether it is a key frame. Tables of inputs and expected codes drive nearly
// all of it. Tags are written as four-character strings and packed by a small helper, which reads
// exactly four characters; audio tags can also be plain numbers.
uint32_t fcc(const char *s) {
  return SCMN_FCC(s[0], s[1], s[2], s[3]);
}

TEST(FourCc, WordHoldsTheCharactersFromTheLowByteUp) {
  // 'D' is 0x44 and ends up in the lowest byte, 'X' is 0x58 and ends up in the highest.
  EXPECT_EQ(fcc("DIVX"), 0x58564944u);
}

struct VideoTag {
  const char *tag;
  int code;
};

TEST(FourCc, VideoTable) {
  // Matching goes by exact spelling, not by ignoring case: "XVID" and "xvid" are known but "Xvid"
  // is not, and "avcC" is known but "avcc" is not. Unknown tags give 299.
  const VideoTag cases[] = {
      {"DX50", 102}, {"dx50", 102}, {"M4S2", 102}, {"m4s2", 102}, {"FMP4", 102}, {"DIV4", 102},
      {"div4", 102}, {"XVID", 102}, {"xvid", 102}, {"DIVX", 102}, {"divx", 102}, {"MP4V", 102},
      {"mp4v", 102}, {"H263", 103}, {"h263", 103}, {"d263", 103}, {"s263", 103}, {"AVC1", 104},
      {"avc1", 104}, {"H264", 104}, {"h264", 104}, {"x264", 104}, {"avcC", 104}, {"WMV1", 105},
      {"wmv1", 105}, {"WMV2", 106}, {"wmv2", 106}, {"WMV3", 107}, {"wmv3", 107}, {"DIV3", 110},
      {"div3", 110}, {"fmp4", 299}, {"Xvid", 299}, {"avcc", 299}, {"WMV4", 299}, {"    ", 299},
  };
  for (const VideoTag &c : cases) EXPECT_EQ(scmn_fcc2mt_vid(fcc(c.tag)), c.code) << c.tag;
  // 0x55 is an audio tag, which the video lookup must not recognise.
  EXPECT_EQ(scmn_fcc2mt_vid(0x55), 299);
}

TEST(FourCc, AudioTable) {
  // Small numbers and packed characters share one key space. Unknown tags give 499 here, and that
  // includes the capitalised "MP4A" and the video tag "DIVX".
  const std::pair<uint32_t, int> cases[] = {
      {1, 300},           {6, 301},           {7, 302},           {0x50, 304},        {0x55, 305},
      {0xFF, 306},        {fcc("aac "), 306}, {fcc("mp4a"), 306}, {0x2000, 307},      {0x2001, 308},
      {fcc("samr"), 309}, {fcc("sawb"), 310}, {fcc("sqcp"), 311}, {fcc("dqcp"), 311}, {0x160, 312},
      {0x161, 312},       {0x162, 313},       {0x163, 314},       {fcc("evrc"), 321}, {0x0A, 499},
      {0, 499},           {fcc("MP4A"), 499}, {fcc("DIVX"), 499},
  };
  for (const auto &c : cases) EXPECT_EQ(scmn_fcc2mt_aud(c.first), c.second) << c.first;
}

TEST(FourCc, CombinedLookupTriesAudioThenVideo) {
  EXPECT_EQ(scmn_fcc2mt(0x55), 305);
  EXPECT_EQ(scmn_fcc2mt(fcc("WMV3")), 107);
  EXPECT_EQ(scmn_fcc2mt(fcc("samr")), 309);
  // The combined lookup reports a miss as 0, not as the 299 or 499 of the separate ones.
  EXPECT_EQ(scmn_fcc2mt(fcc("zzzz")), 0);
  EXPECT_EQ(scmn_fcc2mt(0x0A), 0);
}

// One frame start and the answer expected for its media type. For type 102 the top two bits after
// 00 00 01 B6 decide: 0x10 and 0x3F have 00 and are key frames, 0x50 has 01 and is not. Type 106
// goes by the top bit, so 0x7F passes and 0x80 fails. Type 110 needs the top two bits clear, so
// 0x3F passes and 0x40 fails. Data cut off before the deciding byte counts as no key frame.
struct KeyCase {
  const char *name;
  int type;
  std::vector<uint8_t> data;
  int want;
};

class KeyFrame : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyFrame, Decides) {
  const KeyCase &c = GetParam();
  // The length comes from the vector, so the empty case passes 0 and possibly a null pointer.
  EXPECT_EQ(scmn_is_vkeyfrm(c.type, c.data.data(), static_cast<int>(c.data.size())), c.want);
}

// H.263 headers: start code 00 00 8x, then byte 4 holds source format in
// bits 4-2 and the picture coding type in bit 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFrame,
    ::testing::Values(
        KeyCase{"mpeg4_intra", 102, {0, 0, 1, 0xB6, 0x10}, 1},
        KeyCase{"mpeg4_predicted", 102, {0, 0, 1, 0xB6, 0x50}, 0},
        KeyCase{"mpeg4_start_code_alone", 102, {0, 0, 1, 0xB6}, 0},
        KeyCase{"mpeg4_after_headers", 102, {0, 0, 1, 0xB0, 1, 0, 0, 1, 0xB6, 0x3F}, 1},
        KeyCase{"mpeg4_no_vop", 102, {0, 0, 1, 0xB3, 0, 0, 0, 0}, 0},
        KeyCase{
            "h264_sps_then_idr", 104, {0, 0, 0, 1, 0x67, 0x42, 0, 0x1E, 0, 0, 1, 0x65, 0x88}, 1},
        KeyCase{"h264_non_idr", 104, {0, 0, 1, 0x41, 0x9A}, 0},
        KeyCase{"h264_sei_then_slice", 104, {0, 0, 1, 0x06, 5, 0, 0, 1, 0x21, 0}, 0},
        KeyCase{"h264_only_parameter_sets", 104, {0, 0, 1, 0x67, 1, 0, 0, 1, 0x68, 2}, 0},
        KeyCase{"h264_nal_header_missing", 104, {0, 0, 1}, 0},
        KeyCase{"h263_intra", 103, {0, 0, 0x80, 0x02, 0x08, 0, 0}, 1},
        KeyCase{"h263_inter", 103, {0, 0, 0x80, 0x02, 0x0A, 0, 0}, 0},
        KeyCase{"h263_variant_intra", 111, {0, 0, 0x81, 0x02, 0x08, 0, 0}, 1},
        KeyCase{"h263_too_short", 103, {0, 0, 0x80, 0x02, 0x08, 0}, 0},
        KeyCase{
            "h263_extended_ufep1_intra", 103, {0, 0, 0x80, 0x02, 0x1C | 0x00, 0x80, 0, 0x00}, 1},
        KeyCase{"h263_extended_ufep1_inter", 103, {0, 0, 0x80, 0x02, 0x1C, 0x80, 0, 0x04}, 0},
        KeyCase{"h263_extended_ufep1_cut_short", 103, {0, 0, 0x80, 0x02, 0x1C, 0x80, 0}, 0},
        KeyCase{"h263_extended_ufep0_intra", 103, {0, 0, 0x80, 0x02, 0x1C, 0x00, 0xFF}, 1},
        KeyCase{"h263_extended_ufep0_inter", 103, {0, 0, 0x80, 0x02, 0x1C, 0x10, 0xFF}, 0},
        KeyCase{"wmv8_intra", 106, {0x7F}, 1}, KeyCase{"wmv8_inter", 106, {0x80}, 0},
        KeyCase{"divx3_intra", 110, {0x3F}, 1}, KeyCase{"divx3_inter", 110, {0x40}, 0},
        KeyCase{"wmv7_intra", 105, {0x00, 0x12}, 1}, KeyCase{"wmv7_inter", 105, {0x50}, 0},
        KeyCase{"vc1_never", 107, {0x00, 0x00, 0x01, 0x0F}, 0},
        KeyCase{"unknown_type", 299, {0x00}, 0}, KeyCase{"empty_wmv8", 106, {}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(KeyFrameBounds, NullAndNegativeLengthsAreNotKeyFrames) {
  // For type 106 a first byte of 0 would mean a key frame, so the answer 0 below can come only
  // from the negative length.
  const uint8_t b = 0;
  EXPECT_EQ(scmn_is_vkeyfrm(106, nullptr, 4), 0);
  EXPECT_EQ(scmn_is_vkeyfrm(106, &b, -1), 0);
}

}  // namespace
