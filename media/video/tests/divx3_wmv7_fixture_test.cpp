// DivX 3, WMV7 and WMV8 pictures of ffmpeg's encoders against ffmpeg's
// decodes. DivX 3 and WMV7: the coefficients each macroblock hands to the
// transform equal ffmpeg's dump brought to the same stage, and the planes
// (whose transform differs from ffmpeg's) stay within 1 at 60 dB or more.
// WMV8: the planes are equal, but where the loop filter runs (ffmpeg filters
// these pictures otherwise): 40 dB or more.
#include <gtest/gtest.h>
#include <math.h>

#include "divx3_wmv7_test_util.h"

using namespace dwtest;

namespace {

struct Capture {
  // (mb_x, mb_y, block) -> 64 natural-order values
  std::map<std::tuple<int, int, int>, std::vector<int>> blocks;
};

void capture(void *ctx, const sdwtd *, const svdt_mb *mb) {
  auto *c = static_cast<Capture *>(ctx);
  static const int off[6] = {0, 8, 128, 136, 256, 264};
  for (int k = 0; k < 6; ++k) {
    std::vector<int> v(64);
    for (int p = 0; p < 64; ++p) v[p] = mb->coef[off[k] + (p / 8) * 16 + p % 8];
    c->blocks[{mb->mb_x, mb->mb_y, k}] = v;
  }
}

// ffmpeg dumps levels; the decoder hands on DC x scaler and the AC values
// dequantised as sign x (2q |level| + r).
std::map<std::tuple<int, int, int>, std::vector<int>> reference(const Fixture &f) {
  std::ifstream in(std::string(DIVX3_WMV_FIXTURES) + "/" + f.name + ".coef");
  std::map<std::tuple<int, int, int>, std::vector<int>> out;
  int q = f.quant, r = (q & 1) ? q : q - 1;
  int sy = f.wmv7() ? swmv7td_dq_dc_scaler(q, 1) : sdiv3td_dq_dc_scaler(q, 1);
  int sc = f.wmv7() ? swmv7td_dq_dc_scaler(q, 0) : sdiv3td_dq_dc_scaler(q, 0);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    int x, y, k;
    s >> x >> y >> k;
    std::vector<int> v(64, 0);
    std::string item;
    while (s >> item) {
      size_t colon = item.find(':');
      int p = std::stoi(item.substr(0, colon)), l = std::stoi(item.substr(colon + 1));
      if (p == 0) {
        v[0] = l * (k < 4 ? sy : sc);
      } else {
        v[p] = l > 0 ? 2 * q * l + r : 2 * q * l - r;
      }
    }
    out[{x, y, k}] = v;
  }
  return out;
}

class DivxWmvFixture : public ::testing::TestWithParam<Fixture> {};

TEST_P(DivxWmvFixture, CoefficientsAndPlanes) {
  const Fixture &f = GetParam();
  std::vector<uint8_t> frame = read_file(f.name + ".bin");
  std::vector<uint8_t> ref = read_file(f.name + ".yuv");
  ASSERT_FALSE(frame.empty());
  Decoder d(f.kind());
  Capture cap;
  d->hook = capture;
  d->hook_ctx = &cap;
  sthmbcd_out out{};
  std::vector<uint8_t> slh = f.wmv8() ? slh_of(f.name) : std::vector<uint8_t>{};
  ASSERT_EQ(d.decode(access_unit(f.width, f.height, {frame}, slh), &out), 0);
  EXPECT_EQ(out.frame_width, (f.width + 15) / 16 * 16);
  EXPECT_EQ(out.frame_height, (f.height + 15) / 16 * 16);
  if (f.wmv8()) {
    std::vector<uint8_t> got = planes(&*d.operator->(), f.width, f.height);
    ASSERT_EQ(got.size(), ref.size());
    if (!d->slh_loopfilter) {
      size_t first = 0;
      while (first < got.size() && got[first] == ref[first]) ++first;
      EXPECT_EQ(first, got.size()) << "first difference at " << first;
    } else {
      double se = 0;
      for (size_t i = 0; i < got.size(); ++i) se += (got[i] - ref[i]) * (got[i] - ref[i]);
      EXPECT_GE(se == 0 ? 99 : 10 * log10(255.0 * 255.0 * got.size() / se), 40.0);
    }
    return;
  }
  auto want = reference(f);
  ASSERT_EQ(want.size(), cap.blocks.size());
  int wrong = 0;
  for (auto &[key, v] : want) {
    auto it = cap.blocks.find(key);
    ASSERT_NE(it, cap.blocks.end());
    if (it->second != v && ++wrong <= 3) {
      ADD_FAILURE() << "macroblock " << std::get<0>(key) << "," << std::get<1>(key) << " block "
                    << std::get<2>(key);
    }
  }
  EXPECT_EQ(wrong, 0);
  std::vector<uint8_t> got = planes(&*d.operator->(), f.width, f.height);
  ASSERT_EQ(got.size(), ref.size());
  int worst = 0;
  double se = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    int e = abs(got[i] - ref[i]);
    worst = e > worst ? e : worst;
    se += e * e;
  }
  double psnr = se == 0 ? 99 : 10 * log10(255.0 * 255.0 * got.size() / se);
  EXPECT_LE(worst, 1);
  EXPECT_GE(psnr, 60.0);
}

std::string name_of(const ::testing::TestParamInfo<Fixture> &i) {
  return i.param.name;
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, DivxWmvFixture, ::testing::ValuesIn(fixtures()), name_of);

}  // namespace
