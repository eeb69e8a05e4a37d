// Reader and builders of tagged fields for the handler tests.
#include "mobex_tlv_reader.h"

#include <gtest/gtest.h>

// Walks a body tag by tag and takes the width of each value from the tag's second byte: 0x02 one
// byte, 0x04 two, 0x08 four, 0x01 a counted text. num and text build fields in the same layout for
// requests, num with four-byte values alone. Fewer than four bytes left over end the walk and fail
// the closing check.
std::vector<Field> fields(const Bytes &b) {
  std::vector<Field> out;
  size_t at = 0;
  while (b.size() - at >= 4) {
    Field f{u32At(b, at), 0, ""};
    at += 4;
    uint8_t type = static_cast<uint8_t>(f.tag >> 16);
    if (type == 0x02) {
      f.value = b.at(at);
      at += 1;
    } else if (type == 0x04) {
      f.value = (b.at(at) << 8) | b.at(at + 1);
      at += 2;
    } else if (type == 0x08) {
      f.value = u32At(b, at);
      at += 4;
    } else if (type == 0x01) {
      // The length counts the two encoding bytes, the text and its zero, so "pw" has n = 5 and the
      // next field starts n + 4 = 9 bytes on.
      uint32_t n = u32At(b, at);
      EXPECT_GE(n, 3u);
      EXPECT_EQ(b.at(at + 4), 0);
      EXPECT_EQ(b.at(at + 5), 2);
      EXPECT_EQ(b.at(at + n + 3), 0);  // the zero byte
      f.text.assign(b.begin() + static_cast<long>(at + 6),
                    b.begin() + static_cast<long>(at + n + 3));
      at += n + 4;
    } else {
      ADD_FAILURE() << "unknown type in tag " << std::hex << f.tag;
      break;
    }
    out.push_back(f);
  }
  EXPECT_EQ(at, b.size());
  return out;
}

Bytes num(uint32_t tag, uint32_t v) {
  return join({be32(tag), be32(v)});
}
Bytes text(uint32_t tag, const std::string &t) {
  return join(
      {be32(tag), be32(static_cast<uint32_t>(t.size() + 3)), be16(2), textBytes(t), be8(0)});
}
