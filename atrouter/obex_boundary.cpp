#include "obex_boundary.h"

void ObexBoundary::feed(const uint8_t *data, size_t n) {
  size_t i = 0;
  while (i < n) {
    if (text_newlines_ > 0) {
      if (data[i++] == '\n') --text_newlines_;
      continue;
    }
    if (remaining_ > 0) {
      size_t take = n - i < remaining_ ? n - i : remaining_;
      remaining_ -= static_cast<uint32_t>(take);
      i += take;
      if (remaining_ == 0) ++packets_;
      continue;
    }
    // No OBEX response code is a carriage return.
    if (text_results_ && header_len_ == 0 && data[i] == '\r') {
      text_newlines_ = 2;
      ++i;
      continue;
    }
    header_[header_len_++] = data[i++];
    if (header_len_ == 3) {
      uint32_t len = (static_cast<uint32_t>(header_[1]) << 8) | header_[2];
      // A length below the header's own counts as the bare header.
      remaining_ = len > 3 ? len - 3 : 0;
      header_len_ = 0;
      if (remaining_ == 0) ++packets_;
    }
  }
}
