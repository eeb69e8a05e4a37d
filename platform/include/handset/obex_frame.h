// The framing of the OBEX stream between the router and the agent, as both
// ends judge it: a packet is a 3-byte head whose bytes 1-2 hold its whole
// length (big-endian), AT text begins with 'A' or '~', and a packet whose
// declared length cannot hold its own head is malformed: nothing held after
// it can be trusted to start a packet, so it goes together with everything
// held behind it.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr uint32_t HANDSET_OBEX_HEAD = 3;

enum HandsetObexFrameKind : uint8_t {
  HANDSET_OBEX_PARTIAL,    // more bytes are needed
  HANDSET_OBEX_WHOLE,      // a whole packet of `length` bytes
  HANDSET_OBEX_MALFORMED,  // declared below its head: all `length` held bytes go
};

struct HandsetObexFrame {
  HandsetObexFrameKind kind;
  uint32_t declared;  // bytes 1-2; 0 while fewer than 3 bytes are held
  uint32_t length;    // bytes the frame takes from the front
};

// The declared length of the packet at `head` (3 bytes).
inline uint32_t handset_obex_declared(const uint8_t *head) {
  return static_cast<uint32_t>(head[1]) << 8 | head[2];
}

inline bool handset_obex_malformed(uint32_t declared) {
  return declared < HANDSET_OBEX_HEAD;
}

// AT text ("AT+SYNCML=MOBEXSTOP", "~..."), not a packet.
inline bool handset_obex_is_at_text(uint8_t first) {
  return first == 'A' || first == '~';
}

// What the `n` bytes held at the front of a stream make.
HandsetObexFrame handset_obex_frame(const uint8_t *held, size_t n);
