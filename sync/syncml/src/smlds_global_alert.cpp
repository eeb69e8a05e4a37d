// The table between the internal sync types and the SyncML alert codes.
#include "smlds_global.h"
#include "tnc_str.h"

namespace {

struct AlertRow {
  uint8_t type;
  const char *sent;
  const char *alsoReceived;  // NULL: only the sent code gives the type
};

const AlertRow kAlerts[] = {
    {SMLDS_SYNC_DISPLAY, "100", nullptr},        {SMLDS_SYNC_TWO_WAY, "200", "206"},
    {SMLDS_SYNC_SLOW, "201", nullptr},           {SMLDS_SYNC_ONE_WAY_CLIENT, "202", "207"},
    {SMLDS_SYNC_REFRESH_CLIENT, "203", "208"},   {SMLDS_SYNC_ONE_WAY_SERVER, "204", "209"},
    {SMLDS_SYNC_REFRESH_SERVER, "205", "210"},   {SMLDS_SYNC_NEXT_MESSAGE, "222", nullptr},
    {SMLDS_SYNC_NO_END_OF_DATA, "223", nullptr}, {SMLDS_SYNC_SUSPEND, "224", nullptr},
    {SMLDS_SYNC_RESUME, "225", nullptr},
};

}  // namespace

const char *smldsGlobalGetAlertCode(uint8_t type) {
  for (const AlertRow &r : kAlerts)
    if (r.type == type) return r.sent;
  return nullptr;
}

uint8_t smldsGlobalGetAlertType(const char *code) {
  if (!code) return 0;
  for (const AlertRow &r : kAlerts)
    if (tncStrCmp(code, r.sent) == 0 || (r.alsoReceived && tncStrCmp(code, r.alsoReceived) == 0))
      return r.type;
  return 0;
}
