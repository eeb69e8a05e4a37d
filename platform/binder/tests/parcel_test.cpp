// Tests of Parcel: values, strings, positions and bounds.
#include "binder/Parcel.h"

#include <gtest/gtest.h>

#include <vector>

using android::NO_ERROR;
using android::NOT_ENOUGH_DATA;
using android::Parcel;
using android::String16;

namespace {

// Checks Parcel from both sides: what its writers produce is compared byte for byte through
// bytes(), and hand-made input is fed to its readers through parcelOf(). Reading and writing share
// one position, so tests that write and then read go back to 0 in between. Output variables start
// with values that differ from the expected result, which shows that a failed read really
// overwrites them.
std::vector<uint8_t> bytes(const Parcel &p) {
  return {p.data(), p.data() + p.dataSize()};
}

// Callers may pass a temporary, so this relies on setData keeping its own copy of the bytes.
Parcel parcelOf(const std::vector<uint8_t> &b) {
  Parcel p;
  p.setData(b.data(), b.size());
  return p;
}

TEST(Parcel, Int32IsFourLittleEndianBytes) {
  Parcel p;
  p.writeInt32(0x01020304);
  p.writeInt32(-2);
  EXPECT_EQ(bytes(p), (std::vector<uint8_t>{4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF}));
  p.setDataPosition(0);
  EXPECT_EQ(p.readInt32(), 0x01020304);
  EXPECT_EQ(p.readInt32(), -2);
}

// Three bytes are one short of an int32, and position 100 lies far beyond them; neither read may
// return partial data.
TEST(Parcel, ReadingPastTheEndGivesZero) {
  Parcel p = parcelOf({1, 0, 0});
  int32_t v = 7;
  EXPECT_EQ(p.readInt32(&v), NOT_ENOUGH_DATA);
  EXPECT_EQ(v, 0);
  p.setDataPosition(100);
  EXPECT_EQ(p.readInt32(), 0);
  size_t len = 9;
  EXPECT_EQ(p.readString16Inplace(&len), nullptr);
  EXPECT_EQ(len, 0u);
}

// "OK" takes 4 bytes of length, 4 of characters and 2 of terminator, padded from 10 to 12. "NG!"
// comes to exactly 12 and gets no padding.
TEST(Parcel, String16IsLengthCharactersTerminatorAndPadding) {
  Parcel p;
  p.writeString16(String16("OK"));
  p.writeString16(String16("NG!"));
  EXPECT_EQ(bytes(p), (std::vector<uint8_t>{2, 0, 0, 0, 'O', 0, 'K', 0, 0,   0, 0, 0,  //
                                            3, 0, 0, 0, 'N', 0, 'G', 0, '!', 0, 0, 0}));
  p.setDataPosition(0);
  EXPECT_TRUE(p.readString16() == String16("OK"));
  EXPECT_TRUE(p.readString16() == String16("NG!"));
  EXPECT_EQ(p.dataPosition(), p.dataSize());
}

// An empty string still has a terminator and padding, 8 bytes in total; a null one is the length
// -1 alone, 4 bytes. Reading must keep them apart: a valid pointer with length 0 against nullptr.
TEST(Parcel, EmptyAndNullStrings) {
  Parcel p;
  p.writeString16(String16(""));
  p.writeString16(nullptr, 0);
  EXPECT_EQ(bytes(p), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  p.setDataPosition(0);
  size_t len = 5;
  const char16_t *s = p.readString16Inplace(&len);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(p.readString16Inplace(&len), nullptr);
  EXPECT_EQ(p.dataPosition(), p.dataSize());
}

// Lengths come from the peer: none may reach beyond the data.
TEST(Parcel, MalformedStringsAreRefused) {
  // In the rows below, 0x7FFFFFFE characters would overflow 32 bits once doubled to bytes, and -2
  // is negative without being the null mark -1. Two characters in 8 bytes end exactly at the
  // data's end, and in the row after that 'b' stands where the zero belongs.
  struct Case {
    const char *what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"length beyond the data", {9, 0, 0, 0, 'a', 0, 0, 0}},
      {"huge length", {0xFE, 0xFF, 0xFF, 0x7F, 'a', 0, 0, 0}},
      {"negative length", {0xFE, 0xFF, 0xFF, 0xFF, 'a', 0, 0, 0}},
      {"no room for the terminator", {2, 0, 0, 0, 'a', 0, 'b', 0}},
      {"terminator missing", {1, 0, 0, 0, 'a', 0, 'b', 0}},
      {"length cut short", {1, 0}},
  };
  for (const auto &c : cases) {
    Parcel p = parcelOf(c.data);
    size_t len = 3;
    EXPECT_EQ(p.readString16Inplace(&len), nullptr) << c.what;
    EXPECT_EQ(len, 0u) << c.what;
    EXPECT_TRUE(p.readString16() == String16()) << c.what;
  }
}

TEST(Parcel, CharactersKeepAllSixteenBits) {
  const char16_t text[] = {0x00E9, 0xAC00, 0xD83D, 0xDE00};
  Parcel p;
  p.writeString16(text, 4);
  p.setDataPosition(0);
  EXPECT_TRUE(p.readString16() == String16(text, 4));
}

// The wrong tokens differ in the last character alone, run longer, stop short or are empty, so
// neither a prefix nor a length comparison would pass.
TEST(Parcel, InterfaceTokenMustMatchExactly) {
  const String16 iface("android.wifi.IQuillotService");
  struct Case {
    const char *written;
    bool accepted;
  } cases[] = {
      {"android.wifi.IQuillotService", true},
      {"android.wifi.IQuillotServicf", false},
      {"android.wifi.IQuillotService2", false},
      {"android.wifi.IQuillot", false},
      {"", false},
  };
  for (const auto &c : cases) {
    Parcel p;
    p.writeInterfaceToken(String16(c.written));
    p.writeInt32(5);
    p.setDataPosition(0);
    EXPECT_EQ(p.enforceInterface(iface), c.accepted) << c.written;
    if (c.accepted) {
      // Getting 5 back shows that the check consumed the token exactly and left the position at
      // the first argument.
      EXPECT_EQ(p.readInt32(), 5);
    }
  }
  Parcel empty;
  EXPECT_FALSE(empty.enforceInterface(iface));
}

// Position 4 is the start of the second value, so 3 replaces 2 and the size stays at 8.
TEST(Parcel, WritesLandAtThePosition) {
  Parcel p;
  p.writeInt32(1);
  p.writeInt32(2);
  p.setDataPosition(4);
  p.writeInt32(3);
  EXPECT_EQ(bytes(p), (std::vector<uint8_t>{1, 0, 0, 0, 3, 0, 0, 0}));
  p.freeData();
  EXPECT_EQ(p.dataSize(), 0u);
  EXPECT_EQ(p.dataPosition(), 0u);
}

}  // namespace
