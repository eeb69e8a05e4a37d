// Stand-ins for the transport and SyncML DS agent entry points the task loop
// calls; each logs its call and returns.
#include "tnc_dispatch_targets.h"
#include "tnc_log.h"

void tncTransportEventHandler(uint32_t hParam, uint32_t lParam) {
  tncLogPrint("tncTransportEventHandler param1:%d param2:%d", static_cast<int>(hParam),
              static_cast<int>(lParam));
}

void smldsAgentSyncHandler(uint32_t event, uint32_t parameter) {
  tncLogPrint("smldsAgentSyncHandler param1:%d param2:%d", static_cast<int>(event),
              static_cast<int>(parameter));
}
