// H.264 thumbnails end to end through the shipped libsthmb.so: sthmb_open on
// an MP4 (or AVI, FLV or Matroska) made by ffmpeg (or mkvmerge), sthmb_extract of the automatic key
// frame, compared with ffmpeg's decode of the same picture (exact at full size, PSNR when both
// sides scale with different filters).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "video_thumb_util.h"

namespace {

std::vector<uint8_t> readFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The extracted picture as packed 4:2:0 planes, Y then U then V.
struct Picture {
  int rc = -100;
  int64_t time = -1;
  std::vector<uint8_t> yuv;
};

Picture extract(const std::string &file, int w, int h) {
  Picture p;
  p.rc = thumbtest::extract(file, w, h, &p.yuv, &p.time);
  return p;
}

double psnr(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, size_t from, size_t n) {
  double se = 0;
  for (size_t i = from; i < from + n; ++i) {
    double d = static_cast<double>(a[i]) - b[i];
    se += d * d;
  }
  if (se == 0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(n) / se);
}

const std::string kMp4 = READERS_FIXTURES;
const std::string kRef = H264_MP4_REFERENCES;

TEST(H264Mp4, FullSizeThumbnailIsFfmpegsPicture) {
  struct Case {
    std::string file;
    const char *reference;
    int w, h;
    int64_t time;  // 100 ns units
  } cases[] = {
      {kMp4 + "/h264_bframes.mp4", "/h264_bframes_n10.yuv", 96, 64, 10000000},
      {kMp4 + "/h264_intra.mp4", "/h264_intra_n1.yuv", 96, 64, 1000000},
      {kRef + "/gradients.mp4", "/gradients_n10.yuv", 192, 128, 10000000},
      // AVI: the open read frame 0 for the detail flags, so the automatic
      // request takes the next key frame.
      {kMp4 + "/h264_pcm.avi", "/h264_pcm_avi_n10.yuv", 96, 64, 10000000},
      // FLV: likewise, the next key frame after the first frame.
      {kMp4 + "/flv/h264_aac.flv", "/flv_h264_aac_n20.yuv", 320, 240, 20230000},
      // Matroska: the automatic request steps to the second cue point.
      {kMp4 + "/mkv/mm_lacing.mkv", "/mkv_mm_lacing_n10.yuv", 96, 64, 10000000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    Picture p = extract(c.file, c.w, c.h);
    ASSERT_EQ(p.rc, 0);
    EXPECT_EQ(p.time, c.time);
    std::vector<uint8_t> ref = readFile(kRef + c.reference);
    ASSERT_EQ(ref.size(), p.yuv.size());
    EXPECT_TRUE(ref == p.yuv);
  }
}

TEST(H264Mp4, ScaledThumbnailIsCloseToFfmpegsScaledPicture) {
  Picture p = extract(kRef + "/gradients.mp4", 96, 64);
  ASSERT_EQ(p.rc, 0);
  std::vector<uint8_t> ref = readFile(kRef + "/gradients_n10_96x64.yuv");
  ASSERT_EQ(ref.size(), p.yuv.size());
  EXPECT_GE(psnr(p.yuv, ref, 0, 96 * 64), 40.0);
  EXPECT_GE(psnr(p.yuv, ref, 96 * 64, 2 * 48 * 32), 40.0);
}

}  // namespace
