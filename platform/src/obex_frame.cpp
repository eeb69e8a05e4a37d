// The OBEX framing rule shared by the router and the agent.
#include "handset/obex_frame.h"

HandsetObexFrame handset_obex_frame(const uint8_t *held, size_t n) {
  if (n < HANDSET_OBEX_HEAD) return {HANDSET_OBEX_PARTIAL, 0, 0};
  uint32_t declared = handset_obex_declared(held);
  uint32_t all = n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n);
  if (handset_obex_malformed(declared)) return {HANDSET_OBEX_MALFORMED, declared, all};
  if (n < declared) return {HANDSET_OBEX_PARTIAL, declared, 0};
  return {HANDSET_OBEX_WHOLE, declared, declared};
}
