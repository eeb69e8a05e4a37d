// A memory source behind an mfal_ops table for the reader tests: counts the
// bytes read and how far into the source any handle read, and can make the
// n-th call of any slot fail.
#ifndef SREADERS_TESTS_MEM_OPS_H
#define SREADERS_TESTS_MEM_OPS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "sthmb/sthmb_io.h"

struct mem_source {
  std::vector<uint8_t> bytes;
  int64_t furthest = 0;  // one past the last byte any read returned
  int64_t bytes_read = 0;
  int calls = 0;    // slot calls so far
  int fail_at = 0;  // the call with this number (from 1) fails; 0 never
  int open_handles = 0;
  mfal_ops ops{};
  mem_source();
  explicit mem_source(std::vector<uint8_t> data);
  bool fail_now();
};

std::vector<uint8_t> read_fixture(const std::string &name);

#endif
