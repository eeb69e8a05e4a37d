// H.263 and MPEG-4 thumbnails end to end through the shipped libsthmb.so:
// 3GP and MP4 files made by ffmpeg, extracted at full size and scaled,
// against ffmpeg's decode (within one step: the inverse transforms differ)
// and its scaling; the automatic key frame of AVI and FLV files with H.263,
// Sorenson and MPEG-4 video at full size.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "annex_j.h"
#include "video_thumb_util.h"

using namespace thumbtest;

namespace {

struct Case {
  std::string file, full, scaled;
  int w, h;
};

TEST(VideoThumbnail, FullSizeAndScaled) {
  const std::string h263 = H263_FIXTURES, mpeg4 = MPEG4_FIXTURES;
  const Case cases[] = {
      {h263 + "/thumb_h263.3gp", h263 + "/thumb_h263.yuv", h263 + "/thumb_h263_88x72.yuv", 176,
       144},
      {mpeg4 + "/thumb_mpeg4.mp4", mpeg4 + "/thumb_mpeg4.yuv", mpeg4 + "/thumb_mpeg4_96x64.yuv",
       192, 128},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> full;
    ASSERT_EQ(extract(c.file, c.w, c.h, &full), 0);
    std::vector<uint8_t> ref = read_file(c.full);
    ASSERT_EQ(full.size(), ref.size());
    int m;
    double p;
    compare(full, ref, &m, &p);
    EXPECT_LE(m, 1);
    EXPECT_GE(p, 50.0);
    std::vector<uint8_t> half;
    ASSERT_EQ(extract(c.file, c.w / 2, c.h / 2, &half), 0);
    std::vector<uint8_t> ref_half = read_file(c.scaled);
    ASSERT_EQ(half.size(), ref_half.size());
    compare(half, ref_half, &m, &p);
    EXPECT_GE(p, 40.0);
  }
}

// The quantiser of the first Sorenson picture of an FLV file (a fixed
// quantiser, as ffmpeg's -q:v writes it, holds for every macroblock).
int sorenson_quant(const std::vector<uint8_t> &flv) {
  size_t at = 13;
  while (at + 11 < flv.size()) {
    size_t size = static_cast<size_t>(flv[at + 1] << 16 | flv[at + 2] << 8 | flv[at + 3]);
    if (flv[at] == 9) {
      const uint8_t *p = flv.data() + at + 12;  // past the codec byte
      // 17 + 5 + 8 bits, size code 3 bits (a fixed size), type 2, deblocking 1.
      uint64_t bits = 0;
      for (int i = 0; i < 6; ++i) bits = bits << 8 | p[i];
      return static_cast<int>((bits >> (48 - 41)) & 31);
    }
    at += size + 15;
  }
  return -1;
}

TEST(VideoThumbnail, AviAndFlvKeyFrames) {
  const std::string readers = READERS_FIXTURES, refs = CONTAINER_REFERENCES;
  struct {
    const char *file, *reference;
    int w, h;
    int64_t time;
    bool sorenson;
  } cases[] = {
      // The open read the first MPEG-4 frame for its flags: the next key frame.
      {"/mpeg4_mp3.avi", "/mpeg4_avi_key1.yuv", 96, 64, 11000000, false},
      {"/h263.avi", "/h263_avi_key0.yuv", 176, 144, 0, false},
      {"/flv/sorenson_mp3.flv", "/sorenson_flv_key0.yuv", 176, 144, 500000, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> got;
    int64_t time = -1;
    ASSERT_EQ(extract(readers + c.file, c.w, c.h, &got, &time), 0);
    EXPECT_EQ(time, c.time);
    std::vector<uint8_t> ref = read_file(refs + c.reference);
    ASSERT_EQ(got.size(), ref.size());
    int max_diff = 1;
    if (c.sorenson) {
      // The picture is macroblock-aligned: filter the reference in place.
      int q = sorenson_quant(read_file(readers + c.file));
      ASSERT_GT(q, 0);
      int mbw = c.w / 16, mbs = mbw * (c.h / 16);
      std::vector<int> quant(static_cast<size_t>(mbs), q);
      uint8_t *y = ref.data(), *u = y + c.w * c.h, *v = u + c.w * c.h / 4;
      annex_j(y, c.w, c.h, 16, quant, mbw);
      annex_j(u, c.w / 2, c.h / 2, 8, quant, mbw);
      annex_j(v, c.w / 2, c.h / 2, 8, quant, mbw);
      max_diff = 2;
    }
    int m;
    double p;
    compare(got, ref, &m, &p);
    EXPECT_LE(m, max_diff);
    EXPECT_GE(p, 50.0);
  }
}

}  // namespace
