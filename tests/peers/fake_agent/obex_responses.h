// OBEX responses the stand-in agent sends.
#pragma once

#include <stddef.h>

#include <string>

namespace fakeagent {

// The responses to a GET of `total` body bytes, at most `body_per_packet`
// (up to 65529) per packet: continue responses with a Body header, then
// the final one with End-of-Body. Byte i of the body is (i * 31) mod 256.
std::string get_responses(size_t total, size_t body_per_packet);

}  // namespace fakeagent
