// Stand-ins for the SyncML DS agent's zero-packet start that the SyncML DS
// service calls, until that agent stands: a zero packet never parses.
#include "smlds_obex_services.h"

TncErrorCode smldsAgentHandleZeroPacket(TncDataBuffer *, uint8_t) {
  return 0x2001;
}

void smldsAgentPostStartSync(uint32_t, uint32_t, uint32_t) {}
