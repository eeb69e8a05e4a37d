// Posting of the agent's progress and session-state notifications.
#include "smlds_agent_notify.h"

#include "smlds_global.h"
#include "tnc_message.h"

// Transport in the upper 16 bits, step in the lower: transport 2 and step 3 give 0x20003. Without
// a workspace the transport is 0.
void smldsAgentPostProgress(uint32_t step) {
  SmldsGlobalWorkSpace *ws = g_ptsmldsGlobalWorkSpace;
  uint32_t kind = ws && ws->syncInfo ? ws->syncInfo->transport : 0;
  tncMessageSend(SMLDS_MSG_PROGRESS, kind << 16 | step, 0);
}

void smldsAgentPostSessionState(uint32_t hParam, uint32_t lParam) {
  tncMessageSend(SMLDS_MSG_SESSION_STATE, hParam, lParam);
}
