// The SyncML DS session as the OBEX layer sees it: the zero packet the PC
// puts first fills sync profile 5 and starts the agent (sync mode 3, start
// type 2); the session's requests reach the agent through the transport.
#include "smlds_obex_services.h"

namespace {
constexpr uint8_t kZeroPacketProfile = 5;

int startSession(TncDataBuffer *zeroPacket) {
  TncErrorCode r = smldsAgentHandleZeroPacket(zeroPacket, kZeroPacketProfile);
  if (r != TNC_SUCCESS) return r;
  smldsAgentPostStartSync(3, 2, kZeroPacketProfile);
  return TNC_SUCCESS;
}
}  // namespace

const TncObexService g_tSyncmlService = {nullptr, nullptr, nullptr, nullptr, startSession, nullptr};
