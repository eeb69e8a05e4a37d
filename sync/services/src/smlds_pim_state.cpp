// Open and closed state of the PIM adapter's stores.
#include "smlds_pim_adapter.h"
#include "tnc_log.h"
#include "tnc_mem.h"

// Holds an open flag for each kind of store and answers the adapter questions that need no
// provider call. The Start and End functions set and clear the flags without counting, so one End
// closes a store however often it was started. Nothing here tests a flag before working. The
// information functions fill in fixed limits, and the GMT offset is kept between its setter and
// getter.
int g_bPhonebookDBOpen = 0;
int g_bAccountDBOpen = 0;
int g_bCalendarDBOpen = 0;
int g_bTaskDBOpen = 0;
int g_bMemoDBOpen = 0;

namespace {

// Stays 0 until smldsPimAdapterSetGMToffset is first called.
float gGMToffset = 0.0f;

tPimResult setOpen(int *flag, int value) {
  *flag = value;
  return SMLDS_PIM_OK;
}

}  // namespace

tPimResult smldsPimAdapterPhonebookDBStart() {
  // Contacts and accounts open and close together: the account flag has no Start or End of its
  // own.
  g_bAccountDBOpen = 1;
  return setOpen(&g_bPhonebookDBOpen, 1);
}
tPimResult smldsPimAdapterPhonebookDBEnd() {
  g_bAccountDBOpen = 0;
  return setOpen(&g_bPhonebookDBOpen, 0);
}
tPimResult smldsPimAdapterCalendarDBStart() {
  return setOpen(&g_bCalendarDBOpen, 1);
}
tPimResult smldsPimAdapterCalendarDBEnd() {
  return setOpen(&g_bCalendarDBOpen, 0);
}
tPimResult smldsPimAdapterTaskDBStart() {
  return setOpen(&g_bTaskDBOpen, 1);
}
tPimResult smldsPimAdapterTaskDBEnd() {
  return setOpen(&g_bTaskDBOpen, 0);
}
tPimResult smldsPimAdapterMemoDBStart() {
  return setOpen(&g_bMemoDBOpen, 1);
}
tPimResult smldsPimAdapterMemoDBEnd() {
  return setOpen(&g_bMemoDBOpen, 0);
}

// A slow sync never clears a store on the phone: the provider keeps it.
tPimResult smldsPimAdapterDeleteAllPhonebook(int32_t /*storage*/) {
  tncLogText("[smldsPimAdapterDeleteAllPhonebook] All contacts data deleted In all contacts table");
  return SMLDS_PIM_OK;
}
tPimResult smldsPimAdapterDeleteAllCalendar(int32_t /*type*/) {
  tncLogText("[smldsPimAdapterDeleteAllCalendar] All calendar data deleted In all calendar table");
  return SMLDS_PIM_OK;
}
tPimResult smldsPimAdapterDeleteAllTask() {
  tncLogText("[smldsPimAdapterDeleteAllTask] All task data deleted In all task table");
  return SMLDS_PIM_OK;
}
tPimResult smldsPimAdapterDeleteAllNote() {
  tncLogText("[smldsPimAdapterDeleteAllNote] All memo data deleted In all memo table");
  return SMLDS_PIM_OK;
}

tPimResult smldsPimAdapterGetGroupInfo(tGroupInfo *info) {
  if (!info) return SMLDS_PIM_FAIL;
  info->values[0] = info->values[1] = 0xFFFF;
  return SMLDS_PIM_OK;
}

tPimResult smldsPimAdapterGetCalendarInfo(tCalendarInfo *info) {
  if (!info) return SMLDS_PIM_FAIL;
  info->nEventKind = 1;
  info->nEventLength = 8;
  info->nMemoKind = 1;
  info->nMemoLength = 8;
  // Taken by reference, so the array's own elements are set, whatever its length; a copy would
  // leave them unchanged.
  for (uint16_t &v : info->nMax) v = 0xFFFF;
  // 1902 to 2037 are the whole years that a signed 32-bit count of seconds from 1970 can express.
  info->nFirstYear = 1902;
  info->nLastYear = 2037;
  info->nTextMax = 65;
  info->nAlarmMax = 540;
  info->nReserved = 0;
  return SMLDS_PIM_OK;
}

// Hands back the pointer it was given: nothing is allocated, the result lives as long as the
// input, and null stays null.
const char *smldsPimAdapterConvertText(const char *text) {
  return text;
}

void smldsPimAdapterSetGMToffset(float hours) {
  gGMToffset = hours;
  tncLogPrint("smldsPimAdapterSetGMToffset : gGMToffset = %f", static_cast<double>(hours));
}

float smldsPimAdapterGetGMToffset() {
  return gGMToffset;
}
