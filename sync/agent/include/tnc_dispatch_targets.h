// Handlers the task loop dispatches to, and the start of the OBEX service
// that SIGUSR1 asks for. The OBEX adapter, the transport and the SyncML DS
// agent define them.
#pragma once

#include <stdint.h>

void tncTransportEventHandler(uint32_t hParam, uint32_t lParam);
void tncObexAdapterEventHandler(uint32_t event, uint32_t parameter);
void smldsAgentSyncHandler(uint32_t event, uint32_t parameter);
void tncObexAdapterRunObexMsg();
