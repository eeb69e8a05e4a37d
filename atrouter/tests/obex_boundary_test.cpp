// Packet boundaries of the relayed streams.
#include "obex_boundary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "obex_stream_cases.h"

namespace {

using namespace std::string_literals;

// The same streams as the agent's engine is tested with.
class Boundary : public ::testing::TestWithParam<ObexStreamCase> {};

TEST_P(Boundary, FollowsPacketLengths) {
  ObexBoundary b;
  EXPECT_TRUE(b.at_boundary());
  for (size_t i = 0; i < GetParam().chunks.size(); ++i) {
    const std::string &c = GetParam().chunks[i];
    b.feed(reinterpret_cast<const uint8_t *>(c.data()), c.size());
    EXPECT_EQ(b.at_boundary(), GetParam().boundaryAfter[i]) << "after chunk " << i;
  }
  EXPECT_EQ(b.packets(), GetParam().packets);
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

INSTANTIATE_TEST_SUITE_P(Cases, Boundary, ::testing::ValuesIn(obexStreamCases()),
                         [](const ::testing::TestParamInfo<ObexStreamCase> &i) {
                           return obexStreamCaseName(i.param);
                         });

}  // namespace
