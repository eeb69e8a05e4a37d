// Follows the OBEX packet boundaries of a byte stream cut into arbitrary
// chunks (a 3-byte header whose bytes 1-2 hold the big-endian packet
// length), so that text at the start of a chunk is told from the middle of
// a packet body.
#pragma once

#include <stddef.h>
#include <stdint.h>

class ObexBoundary {
 public:
  bool at_boundary() const { return header_len_ == 0 && remaining_ == 0; }
  void feed(const uint8_t *data, size_t n);
  void reset() { *this = ObexBoundary(); }

 private:
  uint8_t header_[3] = {0, 0, 0};
  size_t header_len_ = 0;
  uint32_t remaining_ = 0;
};
