// The agent program: registers the services behind the OBEX layer (the
// m-obex services and the SyncML DS session) and runs the agent.
#include "smlds_obex_services.h"
#include "tnc_task.h"

int main() {
  tncObexServiceRegister(TNC_OBEX_SERVICE_MOBEX, &g_tMObexService);
  tncObexServiceRegister(TNC_OBEX_SERVICE_SYNCML, &g_tSyncmlService);
  return smldsMain();
}
