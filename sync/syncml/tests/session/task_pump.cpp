/*
 * Drains the message queue in passes, each ending at a sentinel posted when it starts; a pass that
 * ran any message is followed by another, since handlers may queue more.
 */
#include "task_pump.h"

#include "smlds_agent.h"
#include "tnc_transport.h"

namespace {
constexpr uint16_t kSentinel = 0x7FFF;
}  // namespace

void runTaskMessages(const std::function<void(const TncMessage &)> &after) {
  for (bool more = true; more;) {
    more = false;
    tncMessageSend(kSentinel, 0, 0);  // marks what was queued before this pass
    for (;;) {
      TncMessage *m = tncMessageGet();
      if (!m) continue;
      // Copied so the message can be freed before its handler runs.
      TncMessage c = *m;
      tncMessageFree(m);
      if (c.id == kSentinel) break;
      more = true;
      if (c.id == TNC_MSG_TRANSPORT_EVENT) tncTransportEventHandler(c.hParam, c.lParam);
      if (c.id == SMLDS_MSG_AGENT_EVENT) smldsAgentSyncHandler(c.hParam, c.lParam);
      if (after) after(c);
    }
  }
}
