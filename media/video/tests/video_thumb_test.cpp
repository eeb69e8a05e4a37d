// H.263 and MPEG-4 thumbnails end to end through the shipped libsthmb.so:
// 3GP and MP4 files made by ffmpeg, extracted at full size and scaled,
// against ffmpeg's decode (within one step: the inverse transforms differ)
// and its scaling.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

}  // namespace
