// Picture information, native colour formats, codec detail flags and the
// VC-1 sequence-layer header.
#include <gtest/gtest.h>

#include <cstring>

#include "qorvcmn/scmn_bs.h"
#include "qorvcmn/scmn_mt.h"
#include "sthmb/sthmb_still.h"
#include "thumb_test.h"

namespace {

// SOI, an APP0 segment, then a start of frame with the given components'
// sampling bytes.
std::vector<uint8_t> jpeg_header(uint8_t sof, std::vector<uint8_t> sampling) {
  // The APP0 length of 4 counts its own two bytes, so a walker has one segment to step over before
  // the start of frame.
  std::vector<uint8_t> v = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, sof};
  // Eight fixed bytes, the length field among them, plus three for each component: 17 for three
  // components.
  uint16_t len = static_cast<uint16_t>(8 + 3 * sampling.size());
  // The height comes before the width: 0x0120 is 288 and 0x0280 is 640.
  v.insert(v.end(), {static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len), 8, 0x01, 0x20, 0x02,
                     0x80, static_cast<uint8_t>(sampling.size())});
  for (size_t i = 0; i < sampling.size(); ++i) {
    v.insert(v.end(), {static_cast<uint8_t>(i + 1), sampling[i], 0});
  }
  v.insert(v.end(), {0xFF, 0xD9, 0, 0, 0, 0, 0, 0, 0, 0});
  return v;
}

TEST(PictureInfo, JpegSizeKindAndNativeFormat) {
  // The high nibble of a sampling byte is horizontal, the low one vertical. Against chroma of
  // 0x11, luma of 0x22 halves the chroma both ways, 0x21 only across and 0x12 only down. Four
  // components, or a factor of zero, have no native format and give -6.
  struct Case {
    std::vector<uint8_t> sampling;
    int cs_rc, format;
  } cases[] = {
      {{0x22, 0x11, 0x11}, 0, SIMGP_CS_YUV420},
      {{0x21, 0x11, 0x11}, 0, SIMGP_CS_YUV422N},
      {{0x12, 0x11, 0x11}, 0, SIMGP_CS_YUV422W},
      {{0x11, 0x11, 0x11}, 0, SIMGP_CS_YUV444},
      {{0x11}, 0, SIMGP_CS_YUV400},
      {{0x11, 0x11, 0x11, 0x11}, -6, -1},
      {{0x22, 0x00, 0x11}, -6, -1},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> j = jpeg_header(0xC2, c.sampling);
    bitb b = thumb_test::as_bitb(j, MT_IMG_JPEG);
    sthmb_picture p{};
    // The size is read without judging the sampling, so this succeeds even on the rows whose
    // colour format is refused below.
    ASSERT_EQ(sthmb_get_img_info(&b, &p), 0);
    EXPECT_EQ(p.type, MT_IMG_JPEG);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 288);
    EXPECT_EQ(p.flag, 1);
    int format = -1;
    EXPECT_EQ(sjpgtd_get_cs(&b, &format), c.cs_rc);
    if (c.cs_rc == 0) {
      EXPECT_EQ(format, c.format);
    }
  }
  std::vector<uint8_t> j = jpeg_header(0xC1, {0x22, 0x11, 0x11});  // extended: not served
  bitb b = thumb_test::as_bitb(j, MT_IMG_JPEG);
  sthmb_picture p{};
  EXPECT_EQ(sthmb_get_img_info(&b, &p), -6);
  EXPECT_EQ(p.type, MT_IMG_UNKNOWN);
  int format;
  // The bytes are still a JPEG; the declared type alone makes the call fail, and with -1 instead
  // of -6.
  b.type = MT_IMG_PNG;
  EXPECT_EQ(sjpgtd_get_cs(&b, &format), -1);
}

std::vector<uint8_t> png(std::vector<std::pair<std::string, uint32_t>> chunks, uint8_t ctype = 2) {
  // The signature and a complete IHDR, 33 bytes in all, for a picture of 0x140 by 0x30 at 8 bits.
  // The checksums stay zero here and in the chunks that follow, so these cases work only while the
  // parser does not verify them.
  std::vector<uint8_t> v = {0x89, 'P',  'N', 'G',   0x0D, 0x0A, 0x1A, 0x0A, 0,    0, 0,
                            13,   'I',  'H', 'D',   'R',  0,    0,    1,    0x40, 0, 0,
                            0,    0x30, 8,   ctype, 0,    0,    0,    0,    0,    0, 0};
  for (auto &[type, len] : chunks) {
    v.insert(v.end(), {static_cast<uint8_t>(len >> 24), static_cast<uint8_t>(len >> 16),
                       static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len)});
    v.insert(v.end(), type.begin(), type.end());
    // A chunk under 64 bytes gets its data and checksum. A longer one gets just the header, so a
    // huge length can be claimed without allocating it.
    if (len < 64) v.resize(v.size() + len + 4, 0);
  }
  return v;
}

// The walk looks for acTL, which marks an animation. The last row guards the step to the next
// chunk: 33 + 0xFFFFFFF0 + 12 wraps to 29 in 32 bits, which would send the walk backwards instead
// of past the end.
TEST(PictureInfo, PngChunkWalk) {
  struct Case {
    const char *what;
    std::vector<uint8_t> bytes;
    int rc, flag;
  } cases[] = {
      {"still", png({{"gAMA", 4}, {"IDAT", 10}}), 0, 0},
      {"animated", png({{"acTL", 8}, {"IDAT", 10}}), 0, 1},
      {"only IEND", png({{"IEND", 0}}), 0, 0},
      {"chunk length past the data", png({{"tEXt", 0x7FFFFFF0}}), -6, 0},
      {"huge length does not wrap", png({{"tEXt", 0xFFFFFFF0}, {"IDAT", 4}}), -6, 0},
  };
  for (const auto &c : cases) {
    std::vector<uint8_t> bytes = c.bytes;
    bitb b = thumb_test::as_bitb(bytes, MT_IMG_PNG);
    sthmb_picture p{};
    EXPECT_EQ(sthmb_get_img_info(&b, &p), c.rc) << c.what;
    if (c.rc == 0) {
      EXPECT_EQ(p.width, 0x140) << c.what;
      EXPECT_EQ(p.height, 0x30) << c.what;
      EXPECT_EQ(p.flag, c.flag) << c.what;
    }
  }
  // Palette pictures (3) share the format of true colour (2). Type 5 does not exist in PNG; the
  // call fails, yet it still writes 1000 to the output, which is why the format is compared on
  // that row as well.
  struct Cs {
    uint8_t ctype;
    int rc, format;
  } cs[] = {{0, 0, 0}, {2, 0, 400}, {3, 0, 400}, {4, 0, 110}, {6, 0, 500}, {5, -6, 1000}};
  for (const Cs &c : cs) {
    std::vector<uint8_t> bytes = png({{"IDAT", 1}}, c.ctype);
    bitb b = thumb_test::as_bitb(bytes, MT_IMG_PNG);
    int format = -1;
    EXPECT_EQ(spngtd_get_cs(&b, &format), c.rc);
    EXPECT_EQ(format, c.format);
  }
}

TEST(PictureInfo, BmpAndGifHeaders) {
  std::vector<uint8_t> bmp(70, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[18] = 40;                                        // width 40
  bmp[22] = 0xF6, bmp[23] = bmp[24] = bmp[25] = 0xFF;  // height -10: top-down
  bmp[28] = 16;
  // Three little-endian channel masks at bytes 54, 58 and 62: 0xF800, 0x07E0 and 0x001F, which is
  // 5-6-5.
  bmp[55] = 0xF8, bmp[58] = 0xE0, bmp[59] = 0x07, bmp[62] = 0x1F;
  // The buffer refers to the vector's own bytes, so the later edits to bmp are seen without
  // binding it again.
  bitb b = thumb_test::as_bitb(bmp, MT_IMG_BMP);
  sthmb_picture p{};
  ASSERT_EQ(sthmb_get_img_info(&b, &p), 0);
  EXPECT_EQ(p.width, 40);
  EXPECT_EQ(p.height, 10);                          // top-down pictures give their size
  // 0x80000000 is -2147483648, which has no positive counterpart in 32 bits, so negating it could
  // not give a height.
  bmp[25] = 0x80, bmp[22] = bmp[23] = bmp[24] = 0;  // the most negative height has none
  EXPECT_EQ(sthmb_get_img_info(&b, &p), -6);
  // Puts the height of -10 back before the colour format is asked for.
  bmp[22] = 0xF6, bmp[23] = bmp[24] = bmp[25] = 0xFF;
  int format = 0;
  EXPECT_EQ(sbmptd_get_cs(&b, &format), 0);
  EXPECT_EQ(format, SIMGP_CS_RGB565);
  // Changing the green mask from 0x07E0 to 0x03E0 is enough to change the answer; the red mask
  // keeps its earlier value.
  bmp[58] = 0xE0, bmp[59] = 0x03;  // 5-5-5 masks
  EXPECT_EQ(sbmptd_get_cs(&b, &format), 0);
  EXPECT_EQ(format, SIMGP_CS_RGB555);
  // Shortens the view and not the vector, so the refusal comes from the stated length.
  b.length = 34;
  EXPECT_EQ(sthmb_get_img_info(&b, &p), -6);

  std::vector<uint8_t> gif =
      thumb_test::bytes_of("GIF89a\x10\x01\x20\x00\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0");
  b = thumb_test::as_bitb(gif, MT_IMG_GIF);
  ASSERT_EQ(sthmb_get_img_info(&b, &p), 0);
  EXPECT_EQ(p.width, 0x110);
  EXPECT_EQ(p.height, 0x20);
  // An unknown type gives -3, apart from the -6 for a bad header, and the type left from the GIF
  // call is reset.
  b.type = 300;
  EXPECT_EQ(sthmb_get_img_info(&b, &p), -3);
  EXPECT_EQ(p.type, MT_IMG_UNKNOWN);
}

// The profile and level are the first and third bytes after a NAL header of type 7. 0x67 and 0x27
// both carry that type, behind a start code of four or three bytes. Profile 100 with level 31
// gives 0x800 | 31. A picture parameter set alone, a set cut before its level and another codec
// all give 0.
TEST(CodecDetails, H264ProfileAndLevel) {
  const uint8_t sps[] = {0, 0, 0, 1, 0x67, 100, 0, 31, 0xAC, 0, 0, 1, 0x68, 0xEE};
  EXPECT_EQ(sthmb_get_details(MT_VID_H264, sps, sizeof sps), 31u | 0x800u);
  const uint8_t baseline[] = {0, 0, 1, 0x27, 66, 0xC0, 13};
  EXPECT_EQ(sthmb_get_details(MT_VID_H264, baseline, sizeof baseline), 13u | 0x100u);
  const uint8_t pps_only[] = {0, 0, 0, 1, 0x68, 0xEE, 0x3C, 0x80};
  EXPECT_EQ(sthmb_get_details(MT_VID_H264, pps_only, sizeof pps_only), 0u);
  const uint8_t cut[] = {0, 0, 1, 0x67, 100};
  EXPECT_EQ(sthmb_get_details(MT_VID_H264, cut, sizeof cut), 0u);
  EXPECT_EQ(sthmb_get_details(MT_VID_WMV8, sps, sizeof sps), 0u);
}

// A video object layer with every tool the flags report switched on.
std::vector<uint8_t> mpeg4_config() {
  std::vector<uint8_t> v = {0, 0, 1, 0xB0, 0xF5, 0, 0, 1, 0xB5, 0x09, 0, 0, 1, 0x20};
  uint8_t body[32] = {};
  ScmnBsw w;
  scmn_bsw_init(&w, body, sizeof body, nullptr);
  scmn_bsw_write(&w, 0, 1);             // random_accessible_vol
  scmn_bsw_write(&w, 17, 8);            // Advanced Simple
  scmn_bsw_write(&w, 1, 1);             // is_object_layer_identifier
  // A verid other than 1 makes sprite_enable two bits wide and brings in the quarter_sample bit,
  // so the writes below depend on it.
  scmn_bsw_write(&w, (2 << 3) | 1, 7);  // verid 2, priority 1
  scmn_bsw_write(&w, 1, 4);             // aspect ratio
  scmn_bsw_write(&w, 1, 1);             // vol_control_parameters
  scmn_bsw_write(&w, 0x6, 4);           // chroma 1, low_delay, no vbv parameters
  scmn_bsw_write(&w, 0, 2);             // rectangular
  // The single ones from here to the one after the height are marker bits, which keep long runs of
  // zeros from looking like a start code.
  scmn_bsw_write(&w, 1, 1);
  scmn_bsw_write(&w, 30000, 16);
  scmn_bsw_write(&w, 1, 1);
  scmn_bsw_write(&w, 0, 1);  // fixed_vop_rate
  scmn_bsw_write(&w, 1, 1);
  scmn_bsw_write(&w, 320, 13);
  scmn_bsw_write(&w, 1, 1);
  scmn_bsw_write(&w, 240, 13);
  scmn_bsw_write(&w, 1, 1);
  scmn_bsw_write(&w, 1, 1);  // interlaced
  scmn_bsw_write(&w, 0, 1);  // obmc_disable = 0
  scmn_bsw_write(&w, 2, 2);  // sprite_enable GMC
  scmn_bsw_write(&w, 0, 1);  // not_8_bit
  scmn_bsw_write(&w, 1, 1);  // quant_type MPEG
  // With the MPEG quantiser chosen, two flags say whether custom matrices follow; zero for both
  // means none do.
  scmn_bsw_write(&w, 0, 1);
  scmn_bsw_write(&w, 0, 1);
  scmn_bsw_write(&w, 1, 1);                       // quarter_sample
  if (w.free < 8) scmn_bsw_write(&w, 0, w.free);  // a partial byte is not in place until full
  v.insert(v.end(), body, body + sizeof body);
  v.insert(v.end(), {0, 0, 1, 0xB6, 0x10});
  return v;
}

TEST(CodecDetails, Mpeg4ProfileAndTools) {
  std::vector<uint8_t> c = mpeg4_config();
  // The 5 is the low nibble of the profile byte 0xF5. The six single bits from 0x20000 to 0x400000
  // report the tools, and all of them must be set.
  uint32_t want = 0x20 | 5 | 0x20000 | 0x40000 | 0x80000 | 0x100000 | 0x200000 | 0x400000;
  EXPECT_EQ(sthmb_get_details(MT_VID_MPEG4, c.data(), static_cast<int>(c.size())), want);
  const uint8_t simple[] = {0, 0, 1, 0xB0, 0x08, 0, 0, 1, 0xB6, 0};
  EXPECT_EQ(sthmb_get_details(MT_VID_MPEG4, simple, sizeof simple), 0x8000u | 0x10u);
  // The H.263-style picture start code takes the place of the MPEG-4 start codes, so no profile
  // byte exists; 0x10000 marks this form.
  const uint8_t short_header[] = {0, 0, 0x80, 0x02, 0x1C, 0, 0, 0};
  EXPECT_EQ(sthmb_get_details(MT_VID_MPEG4, short_header, sizeof short_header), 0x8000u | 0x10000u);
  // A layer cut off after its start code reads no further than the bytes.
  std::vector<uint8_t> cut(c.begin(), c.begin() + 16);
  // Sixteen bytes are the 14 up to the layer's start code and two of its body. No result is
  // compared: the vector is cut to size so that a memory checker can catch a read past it.
  sthmb_get_details(MT_VID_MPEG4, cut.data(), static_cast<int>(cut.size()));
}

// The values are little-endian, with the height 240 before the width 320 (0x40, 1). Of the five
// format bytes the first four are used, so 0x99 does not appear; with three the call fails and
// leaves the output as it was.
TEST(CodecDetails, Vc1SequenceLayerHeader) {
  const uint8_t sc[] = {0x4E, 0x29, 0x1A, 0x01, 0x99};
  uint8_t out[36];
  ASSERT_EQ(sthmb_vc1_enc_slm(sc, 5, out, 320, 240), 0);
  const uint8_t want[36] = {0xFF, 0xFF, 0xFF, 0xC5, 4,    0, 0, 0, 0x4E, 0x29, 0x1A, 0x01,
                            240,  0,    0,    0,    0x40, 1, 0, 0, 12,   0,    0,    0};
  EXPECT_EQ(std::memcmp(out, want, 36), 0);
  std::memset(out, 0xAB, sizeof out);
  EXPECT_EQ(sthmb_vc1_enc_slm(sc, 3, out, 320, 240), -1);
  EXPECT_EQ(out[0], 0xAB);
}

}  // namespace
