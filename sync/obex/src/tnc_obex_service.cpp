// The registered services behind the OBEX adapter, and the record of the
// operation the adapter hands to the m-obex dispatchers, apart from the
// adapter so that the dispatchers link alone.
#include "tnc_obex_service.h"

SmldsMObexRequestInfo g_tMObexRequestInfo = {};

namespace {
const TncObexService *g_services[TNC_OBEX_SERVICE_COUNT] = {};
}  // namespace

void tncObexServiceRegister(TncObexServiceKind kind, const TncObexService *service) {
  if (kind < TNC_OBEX_SERVICE_COUNT) g_services[kind] = service;
}

const TncObexService *tncObexServiceGet(TncObexServiceKind kind) {
  return kind < TNC_OBEX_SERVICE_COUNT ? g_services[kind] : nullptr;
}

void tncObexServicesEnd() {
  for (const TncObexService *s : g_services)
    if (s && s->end) s->end();
}
