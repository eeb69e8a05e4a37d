/*
 * Builds the byte stream of a chunked OBEX GET answer, one packet per turn of the loop; a total of
 * 0 gives an empty string.
 */
#include "obex_responses.h"

#include <algorithm>

namespace fakeagent {

std::string get_responses(size_t total, size_t body_per_packet) {
  std::string out;
  size_t sent = 0;
  while (sent < total) {
    size_t n = std::min(body_per_packet, total - sent);
    bool last = sent + n == total;
    // 3 bytes of code and length plus 3 of header: n = 10 gives 16.
    size_t len = 3 + 3 + n;
    out += static_cast<char>(last ? 0xA0 : 0x90);
    out += static_cast<char>(len >> 8);
    out += static_cast<char>(len & 0xFF);
    out += static_cast<char>(last ? 0x49 : 0x48);
    out += static_cast<char>((n + 3) >> 8);
    out += static_cast<char>((n + 3) & 0xFF);
    for (size_t i = 0; i < n; ++i) out += static_cast<char>((sent + i) * 31);
    sent += n;
  }
  return out;
}

}  // namespace fakeagent
