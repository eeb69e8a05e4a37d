// The key-frame test against ffprobe's decoder on clips made with ffmpeg
// (fixtures/make_keyframe_fixtures.py).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_file.h"
#include "qorvcmn/scmn_mt.h"

namespace {

// Replays recorded frames from a text fixture, each with a media type, an expected key flag and
// its bytes in hex, and requires scmn_is_vkeyfrm to give the same flag. The hex helper turns digit
// pairs into bytes, so "0AFF" becomes 10 and 255, and ignores an odd last digit.
std::vector<uint8_t> from_hex(const std::string &hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

TEST(KeyFrameFixtures, AgreesWithFfprobeOnEveryFrame) {
  std::ifstream in(media_test::fixture_path("keyframes.txt"));
  ASSERT_TRUE(in) << media_test::fixture_path("keyframes.txt");
  std::map<int, std::pair<int, int>> seen;  // media type -> key frames, other frames
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    int type = 0, key = 0;
    std::string hex;
    // Lines without all three fields, such as blank ones, are skipped.
    if (!(fields >> type >> key >> hex)) continue;
    std::vector<uint8_t> data = from_hex(hex);
    EXPECT_EQ(scmn_is_vkeyfrm(type, data.data(), static_cast<int>(data.size())), key)
        << "line " << n + 1 << ": type " << type;
    (key ? seen[type].first : seen[type].second) += 1;
    ++n;
  }
  // Guards against a thin fixture: a type with no key frames, or with nothing else, would let a
  // constant answer pass. The counts come from the expected flags, not from the function's
  // answers.
  for (int type : {102, 103, 104, 105, 106, 110}) {
    EXPECT_GT(seen[type].first, 0) << type;
    EXPECT_GT(seen[type].second, 0) << type;
  }
}

}  // namespace
