// Aligned blocks, block fills, strided copy and the build stamp.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qorvcmn/scmn_mem.h"

namespace {

using Alloc = void *(*)(int);
using Release = void (*)(void *);

// Checks memory helpers against explicit rules: 32-byte aligned blocks, block fills, a pitched row
// copy and the version text. The allocation and fill tests are parameterised, so each variant runs
// through the same checks with its own data. An allocator and its release function travel together
// in one entry, because a block has to go back through its partner.
struct AllocPair {
  const char *name;
  Alloc alloc;
  Release release;
};

class AlignedBlock : public ::testing::TestWithParam<AllocPair> {};

TEST_P(AlignedBlock, IsAlignedAndKeepsTheRawAddressBelowIt) {
  // The lengths sit around the 32-byte alignment step, and even a length of 0 must give a real
  // block.
  for (int length : {0, 1, 31, 32, 33, 100, 4096, 65537}) {
    auto *block = static_cast<unsigned char *>(GetParam().alloc(length));
    ASSERT_NE(block, nullptr) << length;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u) << length;
    void *raw;
    // The address the underlying allocation began at is stored in the pointer-sized slot just
    // below the block, where the release function can find it.
    std::memcpy(&raw, block - sizeof(void *), sizeof raw);
    uintptr_t gap = reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(raw);
    EXPECT_GE(gap, sizeof(void *));
    // Room for the stored pointer plus at most 31 bytes of alignment: with 8-byte pointers the gap
    // is 8 to 39 bytes.
    EXPECT_LE(gap, sizeof(void *) + 31);
    std::memset(block, 0x5A, static_cast<size_t>(length));  // the whole length is usable
    GetParam().release(block);
  }
}

TEST_P(AlignedBlock, RefusesNegativeLengthsAndIgnoresNull) {
  EXPECT_EQ(GetParam().alloc(-1), nullptr);
  GetParam().release(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, AlignedBlock,
    ::testing::Values(AllocPair{"plain", scmn_malloc_align32, scmn_mfree_align32},
                      AllocPair{"fast", scmn_malloc_fast_align32, scmn_mfree_fast_align32}),
    [](const auto &info) { return std::string(info.param.name); });

// Every fill against its count rule: bytes written, what they hold, and the
// returned end pointer. Bytes past the written ones keep the guard value.
struct FillCase {
  const char *name;
  void *(*fill)(void *, int, int);
  int value;
  int count;
  int words;    // bytes written as the 32-bit value (or byte-repeated value)
  int singles;  // then bytes written as the value's low byte
};

// Adapts the clear function, which takes no value, to the signature shared by the fills.
void *clr(void *d, int, int count) {
  return scmn_mclr_x64(d, count);
}

class Fill : public ::testing::TestWithParam<FillCase> {};

TEST_P(Fill, WritesWhatItsRuleSays) {
  const FillCase &c = GetParam();
  alignas(8) unsigned char buf[1024 + 64];
  std::memset(buf, 0xEE, sizeof buf);
  auto *end = static_cast<unsigned char *>(c.fill(buf, c.value, c.count));
  ASSERT_EQ(end - buf, c.words + c.singles);
  uint32_t v = static_cast<uint32_t>(c.value);
  for (int i = 0; i < c.words; ++i) {
    uint32_t w;
    // Rounds the index down to its word, so bytes 4 to 7 all compare the word at offset 4. The
    // byte fill fits the same check because its case value is one byte repeated four times.
    std::memcpy(&w, buf + (i & ~3), 4);
    ASSERT_EQ(w, v) << "byte " << i;
  }
  for (int i = 0; i < c.singles; ++i) ASSERT_EQ(buf[c.words + i], v & 0xFF);
  for (size_t i = static_cast<size_t>(c.words + c.singles); i < sizeof buf; ++i)
    ASSERT_EQ(buf[i], 0xEE) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Fill,
    ::testing::Values(FillCase{"x128_count0", scmn_mset_x128, 0x11223344, 0, 128, 0},
                      FillCase{"x128_count129", scmn_mset_x128, 0x11223344, 129, 256, 0},
                      FillCase{"x128_count768", scmn_mset_x128, 0x11223344, 768, 768, 0},
                      FillCase{"x128_negative", scmn_mset_x128, 7, -5, 128, 0},
                      FillCase{"x64_byte", scmn_mset_x64, static_cast<int>(0xABABABAB), 64, 64, 0},
                      FillCase{"x64a_count100", scmn_mset_x64a, 0x01020304, 100, 64, 36},
                      FillCase{"x64a_count64", scmn_mset_x64a, 0x01020304, 64, 64, 0},
                      FillCase{"x32_count40", scmn_mset_x32, 0x55667788, 40, 32, 0},
                      FillCase{"x32ax4_count40", scmn_mset_x32ax4, 0x55667788, 40, 40, 0},
                      FillCase{"x32ax4_count92", scmn_mset_x32ax4, 0x55667788, 92, 92, 0},
                      FillCase{"clr_count128", clr, 0, 128, 128, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Fill, ByteFillRepeatsOnlyTheLowByte) {
  alignas(8) unsigned char buf[64];
  // Of 0x1AB just 0xAB may reach memory; the 0x100 bit lies outside the byte.
  scmn_mset_x64(buf, 0x1AB, 64);
  for (unsigned char b : buf) ASSERT_EQ(b, 0xAB);
}

TEST(BlockCopy, CopiesRowsByTheirPitches) {
  std::vector<unsigned char> src(5 * 7), dst(4 * 9, 0);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<unsigned char>(i);
  // The order is destination pitch 9, source pitch 7, row size 5 and row count 4. Bytes 5 to 8 of
  // a destination row are a gap and must stay 0.
  scmn_blk_mcpy(dst.data(), src.data(), 9, 7, 5, 4);
  for (int r = 0; r < 4; ++r)
    for (int x = 0; x < 9; ++x)
      EXPECT_EQ(dst[r * 9 + x], x < 5 ? src[r * 7 + x] : 0) << r << "," << x;
}

TEST(BlockCopy, ZeroOrNegativeRowsCopyNothing) {
  unsigned char src[4] = {1, 2, 3, 4}, dst[4] = {0, 0, 0, 0};
  scmn_blk_mcpy(dst, src, 4, 4, 4, 0);
  scmn_blk_mcpy(dst, src, 4, 4, 4, -3);
  EXPECT_EQ(dst[0], 0);
}

TEST(BlockCopy, OverlappingRowsLandInCopyOrder) {
  // Destination pitch 2 below a row size of 4: each row overwrites the
  // tail of the previous one.
  unsigned char src[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  unsigned char dst[8] = {};
  // Rows land at offsets 0, 2 and 4. The first leaves 1 2, the second then leaves 5 6, and the
  // last keeps all four of its bytes. Copying in another order would change the result.
  scmn_blk_mcpy(dst, src, 2, 4, 4, 3);
  const unsigned char want[8] = {1, 2, 5, 6, 9, 10, 11, 12};
  EXPECT_EQ(0, std::memcmp(dst, want, sizeof want));
}

TEST(Version, IsTheBuildStampAndStable) {
  const char *a = scmn_version();
  const char *b = scmn_version();
  // Compares the pointers, not the text, so repeated calls must return the same storage.
  EXPECT_EQ(a, b);
  std::string text(a);
  ASSERT_EQ(text.size(), 21u);  // "Mmm dd yyyy hh:mm:ss\n"
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text[3], ' ');
  EXPECT_EQ(text[11], ' ');
  EXPECT_EQ(text[14], ':');
  EXPECT_EQ(text[17], ':');
}

}  // namespace
