// The task loop's targets as the tests see them, recording every call.
#include "fake_dispatch_targets.h"

#include "tnc_dispatch_targets.h"
#include "tnc_message.h"

// Takes the place of the handlers a task loop calls. Each handler passes its parameters to record
// with its own message identifier; record stores the call and then runs the test's action, if one
// is set. Both globals outlive a test, and nothing here clears them.
std::vector<DispatchCall> g_dispatchCalls;
std::function<void(const DispatchCall &)> g_dispatchAction;

namespace {
void record(uint16_t message, uint32_t h, uint32_t l) {
  DispatchCall call{message, h, l};
  // Stored before the action runs, so the action finds its own call in the list and calls made
  // from within it follow in order.
  g_dispatchCalls.push_back(call);
  if (g_dispatchAction) g_dispatchAction(call);
}
}  // namespace

void tncTransportEventHandler(uint32_t h, uint32_t l) {
  record(TNC_MSG_TRANSPORT_EVENT, h, l);
}
void tncObexAdapterEventHandler(uint32_t h, uint32_t l) {
  record(TNC_MSG_OBEX_ADAPTER_EVENT, h, l);
}
void smldsAgentSyncHandler(uint32_t h, uint32_t l) {
  record(SMLDS_MSG_AGENT_EVENT, h, l);
}
// Records nothing itself: it sends a message, and a call appears once that message reaches its
// handler.
void tncObexAdapterRunObexMsg() {
  tncMessageSend(TNC_MSG_OBEX_ADAPTER_EVENT, 10, 0);
}
