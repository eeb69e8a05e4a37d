// A reader created over built bytes for the audio reader tests, deleted at
// the end of the test.
#ifndef SREADERS_TESTS_READER_FIXTURE_H
#define SREADERS_TESTS_READER_FIXTURE_H

#include <stdint.h>

#include <vector>

#include "mem_ops.h"

template <typename R, typename I, R *(*Create)(const mfal_ops *, const int64_t *, I *, int *),
          void (*Delete)(R *)>
struct reader_over {
  mem_source src;
  I info{};
  int err = 99;
  R *d = nullptr;
  explicit reader_over(std::vector<uint8_t> b, int64_t hint = 0) : src(std::move(b)) {
    d = Create(&src.ops, &hint, &info, &err);
  }
  ~reader_over() { Delete(d); }
};

#endif
