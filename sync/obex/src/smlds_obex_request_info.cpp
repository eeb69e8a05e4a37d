// The record of the operation the OBEX adapter hands to the m-obex
// dispatchers, apart from the adapter so that the dispatchers link alone.
#include "smlds_obex_services.h"

SmldsMObexRequestInfo g_tMObexRequestInfo = {};
