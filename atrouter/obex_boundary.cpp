// Packet boundaries of a relayed OBEX stream, by the framing rule both ends
// of the link share.
#include "obex_boundary.h"

#include "handset/obex_frame.h"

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
    if (header_len_ == HANDSET_OBEX_HEAD) {
      uint32_t declared = handset_obex_declared(header_);
      header_len_ = 0;
      if (handset_obex_malformed(declared)) {
        // The receiver drops it with everything behind it in this chunk.
        i = n;
        ++packets_;
        malformed_ = true;
        continue;
      }
      remaining_ = declared - HANDSET_OBEX_HEAD;
      if (remaining_ == 0) ++packets_;
    }
  }
}
