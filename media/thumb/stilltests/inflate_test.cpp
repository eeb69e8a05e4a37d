// The PNG decoder's inflate against streams made by an independent deflate
// at every level and strategy.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "spng/spngd.h"
#include "still_fixture.h"

using still_test::read_fixture;

namespace {

// Calls spngd_inflate directly on zlib streams in memory, which returns the number of bytes
// produced or a negative code. One test walks the fixture folder, the other runs short
// hand-written streams.
TEST(Inflate, EveryLevelAndStrategyGivesTheInput) {
  const std::vector<uint8_t> want = read_fixture("png/zin.bin");
  // More input than deflate's 32 KB window leaves room for matches at the longest distances.
  ASSERT_GT(want.size(), 32768u);
  int streams = 0;
  for (const auto &e : std::filesystem::directory_iterator(std::string(STILL_FIXTURES) + "/png")) {
    const std::string name = e.path().filename().string();
    if (name.rfind("z_", 0) != 0) continue;
    SCOPED_TRACE(name);
    std::vector<uint8_t> z = read_fixture("png/" + name);
    // The 16 spare bytes let surplus output show up as a wrong count.
    std::vector<uint8_t> out(want.size() + 16);
    int32_t n = spngd_inflate(z.data(), static_cast<int32_t>(z.size()), out.data(),
                              static_cast<int32_t>(out.size()));
    // This must stop the test, since a negative n would become a huge size in the resize below.
    ASSERT_EQ(n, static_cast<int32_t>(want.size()));
    out.resize(static_cast<size_t>(n));
    EXPECT_EQ(out, want);
    ++streams;
  }
  // Without this, a folder with no matching files would pass.
  EXPECT_GT(streams, 0);
}

TEST(Inflate, HeadersAndDamage) {
  // Bits are read lowest first. In 4B 04 3E 00 they give a final fixed block, the literal 'a',
  // length 3 and then distance code 30, while deflate ends at 29. In 03 02 they give length 3 at
  // distance 1 with nothing written yet. 0x789C is 31 * 996, so 0x789D leaves 1.
  struct Case {
    const char *what;
    std::vector<uint8_t> in;
    int32_t result;
  } cases[] = {
      {"empty stored block", {0x78, 0x9C, 0x01, 0x00, 0x00, 0xFF, 0xFF}, 0},
      {"header not a multiple of 31", {0x78, 0x9D, 0x03, 0x00}, -4},
      {"fixed block, distance code 30", {0x78, 0x9C, 0x4B, 0x04, 0x3E, 0x00}, -4},
      {"reserved block type", {0x78, 0x9C, 0x07}, -4},
      {"distance before any data", {0x78, 0x9C, 0x03, 0x02}, -4},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> out(64);
    EXPECT_EQ(spngd_inflate(c.in.data(), static_cast<int32_t>(c.in.size()), out.data(), 64),
              c.result)
        << c.what;
  }
}

}  // namespace
