// The OBEX streams both ends of the link are tested with: chunks as the
// PC's bytes arrive, whether the receiver stands at a packet boundary after
// each, and how many packets it takes (one answer each). A packet declaring
// less than its own head is malformed and goes with the rest of its chunk.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

struct ObexStreamCase {
  const char *name;
  std::vector<std::string> chunks;
  std::vector<bool> boundaryAfter;  // after each chunk
  size_t packets;
};

inline const std::vector<ObexStreamCase> &obexStreamCases() {
  using namespace std::string_literals;
  static const std::vector<ObexStreamCase> cases = {
      {"whole packets", {"\x82\x00\x03"s, "\x82\x00\x03"s}, {true, true}, 2},
      {"header split",
       {"\x82"s, "\x00"s, "\x06"s, "\x49\x00\x03"s},
       {false, false, false, true},
       1},
      {"body split", {"\x82\x00\x0A"s, "\x49\x00\x07"s, "ABCD"s}, {false, false, true}, 1},
      {"two packets in one chunk", {"\x82\x00\x03\x82\x00\x03"s}, {true}, 2},
      {"packet and a half", {"\x82\x00\x03\x82\x00\x06\x49"s, "\x00\x03"s}, {false, true}, 2},
      {"length below header", {"\x82\x00\x01"s, "\x82\x00\x00"s}, {true, true}, 2},
      {"malformed takes the rest of its chunk", {"\x82\x00\x02\x82\x00\x03"s}, {true}, 1},
      {"largest packet", {"\x82\xFF\xFF"s, std::string(65532, 'A')}, {false, true}, 1},
  };
  return cases;
}

// A test name made of a case's name.
inline std::string obexStreamCaseName(const ObexStreamCase &c) {
  std::string n;
  for (const char *p = c.name; *p; ++p)
    n += (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') ? *p : '_';
  return n;
}
