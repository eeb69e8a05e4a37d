// Tagged fields and request fields at the edges of the bytes held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mobex_fixture.h"
#include "smlds_mobex_internal.h"
#include "tnc_mem.h"

namespace {

// The caller owns the buffer and ends it with tncBufferDelete. An empty vector skips the append,
// so the codec then gets a real buffer of length 0 rather than null.
TncDataBuffer *hold(const Bytes &bytes) {
  TncDataBuffer *b = nullptr;
  tncBufferCreate(&b, 16);
  if (!bytes.empty()) tncBufferAppend(b, bytes.data(), static_cast<uint32_t>(bytes.size()));
  return b;
}

// The length is written as given, not worked out, so that a case can state a wrong one. The right
// L counts the two-byte unit, the text and its zero: for "a" that is 2 + 1 + 1 = 4, and the whole
// field is 8 + 4 = 12 bytes.
Bytes textField(uint32_t tag, uint32_t length, const std::string &text) {
  return join({be32(tag), be32(length), be16(2), textBytes(text), be8(0)});
}

// A refused field has to leave no trace: wherever present is false, value is 0, text is null and
// left equals the full size of bytes.
struct TlvCase {
  const char *what;
  Bytes bytes;
  uint32_t tag;
  bool present;
  uint32_t value;
  const char *text;
  uint32_t left;  // bytes held afterwards
};

TEST(MobexTlv, FieldIsPresentOnlyWhenHeldWhole) {
  // The first three tags are followed directly by a value of 1, 2 or 4 bytes, so those fields take
  // 5, 6 and 8 bytes; only the text tag is followed by a length.
  const uint32_t kByte = 0x8102020c, kU16 = 0x81040104, kU32 = 0x81080201, kText = 0x81010205;
  // In the wrapping case 8 + 0xFFFFFFFA is 2 in 32 bits, so a bound checked on that sum would pass
  // with 11 bytes held.
  const TlvCase cases[] = {
      {"byte, 5 bytes", join({be32(kByte), be8(7)}), kByte, true, 7, nullptr, 0},
      {"byte, 4 bytes", be32(kByte), kByte, false, 0, nullptr, 4},
      {"u16, 6 bytes and one more", join({be32(kU16), be16(0x1234), be8(9)}), kU16, true, 0x1234,
       nullptr, 1},
      {"u16, 5 bytes", join({be32(kU16), be8(0x12)}), kU16, false, 0, nullptr, 5},
      {"u32, 8 bytes", join({be32(kU32), be32(0xA1B2C3D4)}), kU32, true, 0xA1B2C3D4, nullptr, 0},
      {"u32, 7 bytes", join({be32(kU32), be16(1), be8(2)}), kU32, false, 0, nullptr, 7},
      {"other tag: absent, front kept", join({be32(kU32), be32(5)}), kByte, false, 0, nullptr, 8},
      {"text of one letter", textField(kText, 4, "a"), kText, true, 0, "a", 0},
      {"empty text, L = 3", textField(kText, 3, ""), kText, true, 0, "", 0},
      {"L below 3", join({be32(kText), be32(2), be16(2)}), kText, false, 0, nullptr, 10},
      {"L one past the bytes", join({textField(kText, 5, "a")}), kText, false, 0, nullptr, 12},
      {"L that would wrap 8 + L", join({be32(kText), be32(0xFFFFFFFA), be16(2), be8(0)}), kText,
       false, 0, nullptr, 11},
      {"text header cut short", join({be32(kText), be16(0)}), kText, false, 0, nullptr, 6},
      {"three bytes only", Bytes{0x81, 0x02, 0x02}, kByte, false, 0, nullptr, 3},
  };
  for (const TlvCase &c : cases) {
    SCOPED_TRACE(c.what);
    TncDataBuffer *b = hold(c.bytes);
    tMobexTlv field{};
    EXPECT_EQ(smldsMObexTlvTake(b, c.tag, &field), c.present);
    EXPECT_EQ(field.value, c.value);
    // Empty text must come back as an allocated "" and not as null, since null is how an absent
    // text reads.
    if (c.text) {
      ASSERT_NE(field.text, nullptr);
      EXPECT_STREQ(field.text, c.text);
    } else {
      EXPECT_EQ(field.text, nullptr);
    }
    EXPECT_EQ(tncBufferGetLength(b), c.left);
    tncMemFree(field.text);
    tncBufferDelete(b);
  }
}

// Fields are read in the order written, because a take looks only at the front of the buffer. The
// sizes are 8 + (2 + 5 + 1) = 16 for "hello", then 5 and 8, 29 bytes in all.
TEST(MobexTlv, WrittenFieldsReadBack) {
  TncDataBuffer *b = hold({});
  smldsMObexTlvPutText(b, 0x81010221, "hello");
  smldsMObexTlvPutNumber(b, 0x81020218, 3);
  smldsMObexTlvPutNumber(b, 0x81080201, 77);
  EXPECT_EQ(tncBufferGetLength(b), (8u + 8) + 5 + 8);
  tMobexTlv f{};
  ASSERT_TRUE(smldsMObexTlvTake(b, 0x81010221, &f));
  EXPECT_STREQ(f.text, "hello");
  tncMemFree(f.text);
  ASSERT_TRUE(smldsMObexTlvTake(b, 0x81020218, &f));
  EXPECT_EQ(f.value, 3u);
  ASSERT_TRUE(smldsMObexTlvTake(b, 0x81080201, &f));
  EXPECT_EQ(f.value, 77u);
  tncBufferDelete(b);
}

// A read that lacks bytes gives 0 and consumes nothing. From three bytes the U32 takes none, the
// first U16 takes two, the second finds one and leaves it for the U8. A returned 0 alone cannot
// tell a missing field from a stored zero; the length can.
TEST(MobexFields, ShortFieldsReadAsZeroAndStayHeld) {
  TncDataBuffer *b = hold({0x12, 0x34, 0x56});
  EXPECT_EQ(smldsMObexReadU32(b), 0u);
  EXPECT_EQ(tncBufferGetLength(b), 3u);
  EXPECT_EQ(smldsMObexReadU16(b), 0x1234u);
  EXPECT_EQ(smldsMObexReadU16(b), 0u);
  EXPECT_EQ(smldsMObexReadU8(b), 0x56u);
  EXPECT_EQ(smldsMObexReadU8(b), 0u);
  EXPECT_EQ(smldsMObexReadU8(nullptr), 0u);
  tncBufferDelete(b);
}

// The whole body is consumed, including the 'c' after the zero byte, so nothing is left for a
// later read.
TEST(MobexFields, BodyTextEndsAtItsFirstZeroByte) {
  TncDataBuffer *b = hold({'a', 'b', 0, 'c'});
  char *t = smldsMObexTakeText(b);
  EXPECT_STREQ(t, "ab");
  EXPECT_EQ(tncBufferGetLength(b), 0u);
  tncMemFree(t);
  tncBufferDelete(b);
}

}  // namespace
