// Follows the OBEX packet boundaries of a byte stream cut into arbitrary
// chunks (a 3-byte header whose bytes 1-2 hold the big-endian packet
// length), so that text at the start of a chunk is told from the middle of
// a packet body, and counts the packets that are complete.
#pragma once

#include <stddef.h>
#include <stdint.h>

class ObexBoundary {
 public:
  // `text_results`: between packets the stream may carry AT result lines
  // ("\r\n" text "\r\n"), as the agent's does before its first response.
  explicit ObexBoundary(bool text_results = false) : text_results_(text_results) {}
  bool at_boundary() const { return header_len_ == 0 && remaining_ == 0 && text_newlines_ == 0; }
  // Whole packets seen so far (AT result lines are not packets).
  uint32_t packets() const { return packets_; }
  // A malformed head was seen: what followed it in its chunk was dropped, so
  // from there the boundaries depend on how the stream was cut.
  bool saw_malformed() const { return malformed_; }
  void feed(const uint8_t *data, size_t n);
  void reset() { *this = ObexBoundary(text_results_); }

 private:
  bool text_results_;
  uint8_t header_[3] = {0, 0, 0};
  size_t header_len_ = 0;
  uint32_t remaining_ = 0;
  uint32_t text_newlines_ = 0;  // line feeds still to come in an AT result
  uint32_t packets_ = 0;
  bool malformed_ = false;
};
