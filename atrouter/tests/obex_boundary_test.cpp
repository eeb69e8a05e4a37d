#include "obex_boundary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct Case {
  const char *name;
  std::vector<std::string> chunks;
  std::vector<bool> boundary_after;  // after each chunk
};

const std::vector<Case> kCases = {
    {"whole packets", {"\x80\x00\x07\x10\x00\x20\x00"s, "\x81\x00\x03"s}, {true, true}},
    {"header split", {"\x82"s, "\x00"s, "\x05"s, "AB"s}, {false, false, false, true}},
    {"body split", {"\x02\x00\x0A"s, "ABC"s, "DEFG"s}, {false, false, true}},
    {"two packets in one chunk", {"\x81\x00\x03\xFF\x00\x03"s}, {true}},
    {"packet and a half", {"\x81\x00\x03\x02\x00\x06x"s, "yz"s}, {false, true}},
    {"length below header", {"\x81\x00\x01"s, "\x81\x00\x00"s}, {true, true}},
    {"largest packet", {"\x02\xFF\xFF"s, std::string(65532, 'A')}, {false, true}},
};

class Boundary : public ::testing::TestWithParam<Case> {};

TEST_P(Boundary, FollowsPacketLengths) {
  ObexBoundary b;
  EXPECT_TRUE(b.at_boundary());
  for (size_t i = 0; i < GetParam().chunks.size(); ++i) {
    const std::string &c = GetParam().chunks[i];
    b.feed(reinterpret_cast<const uint8_t *>(c.data()), c.size());
    EXPECT_EQ(b.at_boundary(), GetParam().boundary_after[i]) << "after chunk " << i;
  }
}

TEST(Boundary, CountsPacketsAndSkipsAtResultLines) {
  ObexBoundary agent(true);
  const std::string stream = "\r\nOK\r\n\xA0\x00\x07\x10\x00\x20\x00\x90\x00\x03"s;
  for (char c : stream) agent.feed(reinterpret_cast<const uint8_t *>(&c), 1);
  EXPECT_TRUE(agent.at_boundary());
  EXPECT_EQ(agent.packets(), 2u);
  // A result line cut short is not a boundary; without the text rule its
  // bytes are a packet header.
  ObexBoundary cut(true), plain;
  const std::string part = "\r\nERR"s;
  cut.feed(reinterpret_cast<const uint8_t *>(part.data()), part.size());
  plain.feed(reinterpret_cast<const uint8_t *>(part.data()), part.size());
  EXPECT_FALSE(cut.at_boundary());
  EXPECT_EQ(cut.packets(), 0u);
  EXPECT_FALSE(plain.at_boundary());
}

INSTANTIATE_TEST_SUITE_P(Cases, Boundary, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &i) {
                           std::string n;
                           for (const char *p = i.param.name; *p; ++p) n += isalnum(*p) ? *p : '_';
                           return n;
                         });

}  // namespace
