// Replies of the message services decoded by the python reader of tagged
// fields (mobex_tlv.py), and tagged fields built into requests.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "mobex_client.h"

namespace e2e_mobex {

// One decoded field: the tag and its number, or its text.
struct Field {
  uint32_t tag = 0;
  uint32_t value = 0;
  std::string text;
  bool isText = false;
};

// The fields of each reply; a reply the reader refuses fails the test.
std::vector<std::vector<Field>> decode(const std::vector<pcsuite::Bytes> &replies);
std::vector<Field> decodeOne(const pcsuite::Bytes &reply);

pcsuite::Bytes num(uint32_t tag, uint32_t v);
pcsuite::Bytes text(uint32_t tag, const std::string &t);
std::string str(const pcsuite::Bytes &b);

}  // namespace e2e_mobex
