// The log facility: levels, the line format, the callback and the ring
// buffer.
#include <string.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

using namespace hwr;

namespace {

// Shared by the tests through Collect; the callback gets only the line, so the results have to
// land in a global, which SetUp empties before each test.
std::vector<std::string> g_lines;
void Collect(const char *line) {
  g_lines.push_back(line);
}

class LogTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_lines.clear();
  }
};

// At the default level a rejected point leaves no line, while a KLOG_N line still gets through.
TEST_F(LogTest, DefaultLevelKeepsTraceAndErrorsSilent) {
  KLogSetCallback(Collect);
  ASSERT_EQ(KHWRCreate(), 0);
  KHWRAddPoint(-1, 0);
  EXPECT_TRUE(g_lines.empty());
  KLogSetLineInfo("m", 1, "f", KLOG_N);
  KLog("x\n");
  EXPECT_EQ(g_lines.size(), 1u);
}

TEST_F(LogTest, TraceLineOfAddPoint) {
  ASSERT_EQ(KHWRCreate(), 0);
  int level = 4;
  KHWRSetParam(8, &level);
  KHWRSetParam(9, reinterpret_cast<void *>(&Collect));
  // Drops whatever the two parameter calls may have logged, so the count below covers KHWRAddPoint
  // alone.
  g_lines.clear();
  KHWRAddPoint(3, 4);
  ASSERT_EQ(g_lines.size(), 1u);
  const std::string &line = g_lines[0];
  // rfind at position 0 is a prefix test; the source line number after the parenthesis is left
  // unchecked, so edits to khwr_main do not break it.
  EXPECT_EQ(line.rfind("[I] khwr_main(", 0), 0u) << line;
  EXPECT_NE(line.find(") KHWRAddPoint: 3, 4\n"), std::string::npos) << line;
}

TEST_F(LogTest, ErrorLinesCarryTheCodeMessage) {
  ASSERT_EQ(KHWRCreate(), 0);
  KLogSetLevel(KLOG_E);
  KLogSetCallback(Collect);
  EXPECT_EQ(KHWRAddPoint(-5, 0), KHWR_ERR_RANGE);
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0].rfind("[E] khwr_main(", 0), 0u);
  EXPECT_NE(g_lines[0].find(") KHWRAddPoint: Out of range\n"), std::string::npos);
  g_lines.clear();
  EXPECT_EQ(KHWREndStroke(), KHWR_ERR_NO_POINTS);
  EXPECT_TRUE(g_lines.empty());  // not logged
}

// The setter returns its argument even when it is out of range, but the stored level then becomes
// 0, as with 7 and -1.
TEST_F(LogTest, LevelsAndMessages) {
  EXPECT_EQ(KLogSetLevel(7), 7);
  EXPECT_EQ(KLogGetLevel(), 0);
  EXPECT_EQ(KLogSetLevel(-1), -1);
  EXPECT_EQ(KLogGetLevel(), 0);
  EXPECT_EQ(KLogSetLevel(2), 2);
  EXPECT_EQ(KLogGetLevel(), 2);
  struct Case {
    int code;
    const char *text;
  } cases[] = {{2, "Null Pointer\n"},      {3, "Out of memory\n"},         {4, "Out of range\n"},
               {6, "Invalid arguments\n"}, {0x10000002, "Null Pointer\n"}, {5, "Unknown error\n"},
               {11, "Unknown error\n"}};
  // 0x10000002 gives the same text as 2, so the high bit does not affect the lookup; KLogCode
  // still returns the code with that bit intact.
  for (const Case &c : cases) EXPECT_STREQ(KLogGetCodeMessage(c.code), c.text) << c.code;
  EXPECT_EQ(KLogCode("m", 1, "f", KLOG_E, 0x10000004), 0x10000004);
}

TEST_F(LogTest, PrintfHasNoPrefix) {
  KLogSetLevel(KLOG_D);
  KLogSetCallback(Collect);
  KLogSetLineInfo("m", 1, "f", KLOG_D);
  KLogPrintf("0x%04x, ", 0x41);
  ASSERT_EQ(g_lines.size(), 1u);
  // The zero-padded width has no effect here: standard printf would give 0x0041.
  EXPECT_EQ(g_lines[0], "0x41, ");
}

TEST_F(LogTest, LongLinesAreCut) {
  KLogSetLevel(KLOG_D);
  KLogSetCallback(Collect);
  KLogSetLineInfo("m", 1, "f", KLOG_D);
  std::string big(400, 'z');
  KLog("%s", big.c_str());
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0].size(), strlen("[D] m(1) f: "));  // the piece that did not fit is left out
}

// The ring buffer sits between canaries; no line may touch them.
class RingTest : public LogTest {
 protected:
  static constexpr size_t kCanary = 64;
  std::vector<uint8_t> mem_;
  uint8_t *ring_ = nullptr;
  int size_ = 0;

  // Assigning may move the storage, so ring_ is recomputed and the buffer registered again on each
  // call.
  void Install(int size) {
    size_ = size;
    mem_.assign(kCanary + static_cast<size_t>(size) + kCanary, 0xA5);
    ring_ = mem_.data() + kCanary;
    KLogSetLevel(KLOG_D);
    KLogSetBuffer(ring_, size);
  }
  void ExpectCanaries() {
    for (size_t i = 0; i < kCanary; i++) {
      ASSERT_EQ(mem_[i], 0xA5) << "below " << i;
      ASSERT_EQ(mem_[kCanary + size_ + i], 0xA5) << "above " << i;
    }
  }
  // Header words: 0 is the write position, 1 the text capacity, 2 reads 1 after installation.
  // Copying avoids any alignment demand on ring_.
  uint32_t Word(int i) {
    uint32_t v;
    memcpy(&v, ring_ + 4 * i, 4);
    return v;
  }
  std::string Text() { return std::string(reinterpret_cast<char *>(ring_ + 12), size_ - 12); }
  // KLogPrintf adds no prefix, so the position advances by exactly the text's length.
  void Line(const std::string &text) {
    KLogSetLineInfo("m", 1, "f", KLOG_D);
    KLogPrintf("%s", text.c_str());
  }
};

TEST_F(RingTest, SizesBelow256AreRefused) {
  Install(255);
  Line("abc");
  EXPECT_EQ(mem_[kCanary], 0xA5);
  ExpectCanaries();
}

// The 12-byte header leaves 256 - 12 = 244 for text. After 200 bytes, 50 more reach 250, which
// wraps to position 6 and overwrites the first six a's.
TEST_F(RingTest, HeaderAndWrap) {
  Install(256);
  EXPECT_EQ(Word(0), 0u);
  EXPECT_EQ(Word(1), 244u);
  EXPECT_EQ(Word(2), 1u);
  Line(std::string(200, 'a'));
  EXPECT_EQ(Word(0), 200u);
  Line(std::string(30, 'b') + std::string(20, 'c'));  // 44 fit at the end, 6 go to the start
  EXPECT_EQ(Word(0), 6u);
  std::string text = Text();
  EXPECT_EQ(text.substr(0, 6), "cccccc");
  EXPECT_EQ(text.substr(6, 194), std::string(194, 'a'));
  EXPECT_EQ(text.substr(200, 30), std::string(30, 'b'));
  EXPECT_EQ(text.substr(230, 14), std::string(14, 'c'));
  ExpectCanaries();
}

// Lengths run from 1 to 255; at i = 62 the line has 255 characters, more than the 244 the smallest
// ring holds.
TEST_F(RingTest, NoLineWritesPastTheBuffer) {
  for (int size : {256, 257, 300, 511, 1000}) {
    SCOPED_TRACE(size);
    Install(size);
    for (int i = 0; i < 200; i++)
      Line(std::string(1 + (i * 37) % 255, static_cast<char>('a' + i % 26)));
    EXPECT_LT(Word(0), static_cast<uint32_t>(size - 12));
    ExpectCanaries();
  }
}

// The position is read back from the buffer itself, so 100000, beyond the 244 capacity, must not
// be used as an offset.
TEST_F(RingTest, CorruptedPositionStartsAgainAtZero) {
  Install(256);
  uint32_t bad = 100000;
  memcpy(ring_, &bad, 4);
  Line("xyz");
  EXPECT_EQ(Word(0), 3u);
  EXPECT_EQ(Text().substr(0, 3), "xyz");
  ExpectCanaries();
}

}  // namespace
