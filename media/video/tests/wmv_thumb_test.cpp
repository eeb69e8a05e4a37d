// DivX 3, WMV7, WMV8 (macroblock and X8 pictures) and VC-1 thumbnails end
// to end through the shipped libsthmb.so: AVI, ASF and Matroska files made
// or remuxed by ffmpeg, extracted at full size against ffmpeg's decode
// (exact where the transforms agree, within one step where they do not,
// PSNR only where the loop filters differ) and at half size against
// ffmpeg's scaling of its decode.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "video_thumb_util.h"

using namespace thumbtest;

namespace {

struct Thumb {
  std::string file, bound;
  int w, h;
};

std::vector<Thumb> thumbs() {
  std::ifstream f(std::string(WMV_THUMB_FIXTURES) + "/thumbs.txt");
  std::vector<Thumb> out;
  Thumb t;
  while (f >> t.file >> t.w >> t.h >> t.bound) out.push_back(t);
  return out;
}

void check(const std::string &dir, const Thumb &t) {
  std::string base = dir + "/" + t.file;
  base.replace(base.rfind('.'), 1, "_");
  std::vector<uint8_t> full;
  ASSERT_EQ(extract(dir + "/" + t.file, t.w, t.h, &full), 0);
  std::vector<uint8_t> ref = read_file(base + ".yuv");
  ASSERT_EQ(full.size(), ref.size());
  int m;
  double p;
  compare(full, ref, &m, &p);
  if (t.bound == "exact") {
    EXPECT_EQ(m, 0);
  } else if (t.bound == "step") {
    EXPECT_LE(m, 1);
    EXPECT_GE(p, 60.0);
  } else {
    EXPECT_GE(p, 40.0);
  }
  std::vector<uint8_t> half;
  ASSERT_EQ(extract(dir + "/" + t.file, t.w / 2, t.h / 2, &half), 0);
  std::vector<uint8_t> ref_half = read_file(base + "_half.yuv");
  ASSERT_EQ(half.size(), ref_half.size());
  compare(half, ref_half, &m, &p);
  EXPECT_GE(p, 40.0);
}

TEST(WmvThumbnail, FullSizeAndScaled) {
  std::vector<Thumb> all = thumbs();
  ASSERT_GE(all.size(), 8u);
  for (const Thumb &t : all) {
    SCOPED_TRACE(t.file);
    check(WMV_THUMB_FIXTURES, t);
  }
}

// Matroska hands out no codec private data for WMV8 and VC-1 tracks, which
// their headers need, and knows DivX 3 only as a VFW four-character code
// (ffmpeg writes its own codec name): refused.
TEST(WmvThumbnail, MatroskaRefusals) {
  for (const char *file : {"wmv8.mkv", "x8.mkv", "vc1.mkv", "div3.mkv"}) {
    SCOPED_TRACE(file);
    std::vector<uint8_t> yuv;
    EXPECT_EQ(extract(std::string(WMV_THUMB_FIXTURES) + "/" + file, 96, 64, &yuv), -6);
  }
}

}  // namespace
