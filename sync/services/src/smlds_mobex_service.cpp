// The m-obex services as the OBEX layer sees them: the dispatchers, the
// stores opened when the OBEX service starts, and the phone-data provider
// connection closed when the data service ends.
#include "android_javakvd.h"
#include "smlds_obex_services.h"

namespace {
int startStores(TncDataBuffer *) {
  return smldsMObexHandlerDBStart();
}
}  // namespace

const TncObexService g_tMObexService = smldsMObexServiceOf(startStores, android_javakvd_close);
