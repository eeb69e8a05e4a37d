// VC-1 pictures of the test writer against ffmpeg's decodes: every plane
// bit for bit at the coded size.
#include <gtest/gtest.h>

#include "vc1_test_util.h"

using namespace vc1test;

namespace {

class Vc1Fixture : public ::testing::TestWithParam<Fixture> {};

TEST_P(Vc1Fixture, PlanesEqualReference) {
  const Fixture &f = GetParam();
  std::vector<uint8_t> rcv = read_file(f.name + ".rcv");
  std::vector<uint8_t> ref = read_file(f.name + ".yuv");
  ASSERT_FALSE(rcv.empty());
  ASSERT_EQ(ref.size(), static_cast<size_t>(f.width * f.height +
                                            2 * ((f.width + 1) / 2) * ((f.height + 1) / 2)));
  void *h = svc1td_create(0, nullptr);
  sthmbcd_out out{};
  ASSERT_EQ(decode(h, rcv, &out), 0);
  EXPECT_EQ(out.frame_width, f.width);
  EXPECT_EQ(out.frame_height, f.height);
  EXPECT_EQ(out.word, 1);
  std::vector<uint8_t> got = planes(h, f.width, f.height);
  size_t first = 0;
  while (first < got.size() && got[first] == ref[first]) ++first;
  EXPECT_EQ(first, got.size()) << "first difference at byte " << first << " (luma "
                               << f.width * f.height << ")";
  // The frame record alone (what the front end builds) gives the same.
  ASSERT_EQ(decode(h, first_record(rcv)), 0);
  EXPECT_EQ(planes(h, f.width, f.height), got);
  svc1td_delete(h);
}

std::string name_of(const ::testing::TestParamInfo<Fixture> &i) {
  return i.param.name;
}

INSTANTIATE_TEST_SUITE_P(Writer, Vc1Fixture, ::testing::ValuesIn(fixtures()), name_of);

}  // namespace
