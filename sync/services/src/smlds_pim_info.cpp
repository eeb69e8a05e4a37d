// The phonebook information record of the PIM adapter.
#include "javakvd_call.h"
#include "smlds_pim_adapter.h"
#include "tnc_log.h"

tPimResult smldsPimAdapterGetPhonebookInfo(tPhonebookInfo *info) {
  if (!info) return SMLDS_PIM_FAIL;
  {
    JavaCall call(53, "");  // the PC-suite status check
    if (call.failed()) return SMLDS_PIM_FAIL;
    tncLogPrint("smldsPimAdapterGetPhonebookInfo PC suite status : %s", call.item(1));
  }
  for (uint16_t &v : info->values) v = 0xFFFF;
  info->values[13] = 1;
  info->values[26] = 0;
  info->values[27] = 2037;
  info->values[28] = 1902;
  return SMLDS_PIM_OK;
}
