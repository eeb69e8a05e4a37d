// Tagged fields of the message services read back from a reply, and built
// into requests, for the handler tests.
#pragma once

#include <string>
#include <vector>

#include "mobex_fixture.h"

struct Field {
  uint32_t tag;
  uint32_t value;
  std::string text;
};
// Every field of `b`; a field cut short or of an unknown type fails the test.
std::vector<Field> fields(const Bytes &b);
Bytes num(uint32_t tag, uint32_t v);
Bytes text(uint32_t tag, const std::string &t);
