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

#include "sthmb/sthmb.h"

namespace {

std::vector<uint8_t> read_file(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

int extract(const std::string &file, int w, int h, std::vector<uint8_t> *yuv) {
  sthmb_details details{};
  int err = 0;
  sthmb_ctx *ctx = sthmb_open(file.c_str(), &details, &err);
  if (ctx == nullptr) return err;
  std::vector<uint8_t> planes[3];
  sthmbc_dbuf dst{};
  dst.format = SIMGP_CS_YUV420;
  for (int i = 0; i < 3; ++i) {
    int pw = i == 0 ? w : (w + 1) / 2, ph = i == 0 ? h : (h + 1) / 2;
    dst.width[i] = pw;
    dst.height[i] = ph;
    dst.pitch[i] = pw;
    dst.rows[i] = ph;
    planes[i].assign(static_cast<size_t>(pw) * ph, 0);
    dst.plane[i] = planes[i].data();
  }
  sthmb_req req{0, -1, 0};
  int64_t time = -1;
  int rc = sthmb_extract(ctx, &req, &dst, &time);
  sthmb_close(ctx);
  for (auto &plane : planes) yuv->insert(yuv->end(), plane.begin(), plane.end());
  return rc;
}

void compare(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, int *max_diff,
             double *psnr) {
  double se = 0;
  *max_diff = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    int d = std::abs(static_cast<int>(a[i]) - b[i]);
    *max_diff = std::max(*max_diff, d);
    se += static_cast<double>(d) * d;
  }
  *psnr = se == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / se);
}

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
