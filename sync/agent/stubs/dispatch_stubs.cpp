// Stand-in for the SyncML DS agent entry point the task loop calls; it logs
// its call and returns.
#include "tnc_dispatch_targets.h"
#include "tnc_log.h"

void smldsAgentSyncHandler(uint32_t event, uint32_t parameter) {
  tncLogPrint("smldsAgentSyncHandler param1:%d param2:%d", static_cast<int>(event),
              static_cast<int>(parameter));
}
