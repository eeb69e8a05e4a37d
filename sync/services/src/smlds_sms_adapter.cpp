// The SMS adapter: location maps, the box-to-command table, and the provider
// commands that read, send and delete one message.
#include "smlds_sms_adapter.h"

#include <stdint.h>

#include <string>

#include "javakvd_call.h"
#include "javakvd_text.h"
#include "smlds_pim_adapter.h"
#include "smlds_pim_internal.h"
#include "tnc_log.h"
#include "tnc_mem.h"

// Counts, lists, reads, sends and deletes SMS messages through provider commands. A location is
// first mapped to a box and the box to its three commands; command 0 means the box can't be asked,
// and the function then succeeds without a call. Message identifiers have two ranges: below
// BEGIN_SMS_INDEX they are the provider's own index, and from there on they are that index plus
// BEGIN_SMS_INDEX. Texts are escaped on the way out and unescaped on the way in.
int g_bsmsDBOpen = 0;

namespace {

// Location 1..16 to box.
const int32_t kLocationBox[16] = {1, 4, 1, 3, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 10};

// Box 1..4: count, identifier list and read commands.
const tSmsBoxCommands kBoxCommands[5] = {
    {0, 0, 0}, {121, 127, 132}, {120, 126, 131}, {122, 128, 133}, {123, 129, 134},
};

std::string decimal(uint32_t v) {
  return std::to_string(v);
}

}  // namespace

// The structure itself stays with the caller. Its pointers are cleared so that it can be filled or
// freed again.
void smldsSmsDataFree(tSmsData *sms) {
  if (!sms) return;
  tncMemFree(sms->body);
  tncMemFree(sms->from);
  tncMemFree(sms->to);
  sms->body = sms->from = sms->to = nullptr;
}

// Locations 2, 4, 8 and 16 give boxes 4, 3, 2 and 10; all others, out of range included, give box
// 1.
int32_t smldsSmsAdapterGetMsgBox(uint32_t location) {
  if (location < 1 || location > 16) return 1;
  return kLocationBox[location - 1];
}

// Reverses smldsSmsAdapterGetMsgBox for boxes 1 to 4 only: box 10 gives location 1, not 16.
uint32_t smldsSmsAdapterGetLocation(int32_t box) {
  switch (box) {
    case 2:
      return 8;
    case 3:
      return 4;
    case 4:
      return 2;
    default:
      return 1;
  }
}

tSmsBoxCommands smldsSmsAdapterBoxCommands(int32_t box) {
  // Entry 0 holds three zeros, which callers take as "no command". Box 10 ends here.
  if (box < 1 || box > 4) return kBoxCommands[0];
  return kBoxCommands[box];
}

tPimResult smldsSmsAdapterSmsDBStart() {
  g_bsmsDBOpen = 1;
  return SMLDS_PIM_OK;
}

tPimResult smldsSmsAdapterSmsDBEnd() {
  g_bsmsDBOpen = 0;
  return SMLDS_PIM_BATCH_FULL;  // 3, as the store's end has always answered
}

tPimResult smldsSmsAdapterGetSmsInfo(tSmsInfo *info) {
  if (!info) {
    tncLogText("ptSmsInfo = NULL");
    return SMLDS_PIM_FAIL;
  }
  *info = tSmsInfo{{2, 10, 0, 0, 0, 0}};
  return SMLDS_PIM_OK;
}

tPimResult smldsSmsAdapterGetSmsCount(uint32_t location, uint32_t *count, uint32_t *max) {
  uint32_t n = 0;
  uint32_t command = smldsSmsAdapterBoxCommands(smldsSmsAdapterGetMsgBox(location)).count;
  if (command) {
    int32_t c = smldsPimAdapterGetCount(command);
    // A negative answer counts as an empty box, and the function still reports OK.
    n = c > 0 ? static_cast<uint32_t>(c) : 0;
  }
  if (count) *count = n;
  if (max) *max = SMS_CAPACITY;
  return SMLDS_PIM_OK;
}

tPimResult smldsSmsAdapterGetMsgIdArray(uint32_t location, uint32_t *count, int32_t *array) {
  if (!count) return SMLDS_PIM_FAIL;
  uint32_t command = smldsSmsAdapterBoxCommands(smldsSmsAdapterGetMsgBox(location)).list;
  if (!command) {
    *count = 0;
    return SMLDS_PIM_OK;
  }
  // *count is the array's capacity on entry and the number of identifiers on return, so the
  // capacity is saved before the same variable is handed over as output.
  uint32_t capacity = *count;
  return smldsPimAdapterGetXXXIndexArray(command, array, capacity, count);
}

int32_t jreadSms(uint32_t code, uint32_t id, tSmsData *sms) {
  JavaCall call(code, decimal(id));
  if (call.failed()) return call.rc();
  // A positive 1 keeps a refusal by the provider apart from the call's own code;
  // smldsSmsAdapterRead sends only negative codes through smldsPimLowByte.
  if (call.status() != '0') return 1;
  // Texts that come back are shown again: unescaped.
  sms->body = smldsSmsAdapterUnescapeText(call.item(1));
  bool ok = false;
  sms->number = static_cast<uint32_t>(javakvdReadNumber(call.item(2), &ok));
  char *address = smldsSmsAdapterUnescapeText(call.item(3));
  // 132 is the read command of box 1, where the address is the sender. For the other boxes it is
  // the recipient. Either way the text is released by smldsSmsDataFree.
  if (code == 132)
    sms->from = address;
  else
    sms->to = address;
  int64_t t = javakvdReadNumber(call.item(4), &ok);
  // Limited to 32 bits before the cast: 3000000000 is stored as 2147483647.
  sms->time = static_cast<int32_t>(t < INT32_MIN ? INT32_MIN : t > INT32_MAX ? INT32_MAX : t);
  return 0;
}

tPimResult smldsSmsAdapterRead(uint32_t location, uint32_t id, tSmsData *sms) {
  if (!sms) return SMLDS_PIM_FAIL;
  // Set before the command is looked up, so they are filled even for a box without a read command.
  sms->status = 1;
  sms->location = location;
  uint32_t command = smldsSmsAdapterBoxCommands(smldsSmsAdapterGetMsgBox(location)).read;
  if (!command) return SMLDS_PIM_OK;
  int32_t rc = jreadSms(command, id, sms);
  if (rc < 0) return smldsPimLowByte(rc);
  return rc == 0 ? SMLDS_PIM_OK : 1;
}

int32_t jgetLastSentSms(uint32_t *index) {
  JavaCall call(28, "");
  if (!call.ok() || call.count() < 2) return -1;
  bool ok = false;
  int64_t n = javakvdReadNumber(call.item(1), &ok);
  // Leaves room for the caller to add BEGIN_SMS_INDEX without passing INT32_MAX; with 500 the
  // highest index accepted is 2147483147.
  if (!ok || n < 0 || n > static_cast<int64_t>(INT32_MAX - BEGIN_SMS_INDEX)) return -1;
  *index = static_cast<uint32_t>(n);
  return 0;
}

tPimResult smldsSmsAdapterGetSent(tSmsData *sms, uint32_t *id) {
  uint32_t index = 0;
  if (jgetLastSentSms(&index) != 0) return SMLDS_PIM_FAIL;
  uint32_t sent = index + BEGIN_SMS_INDEX;
  // Written before the read, so the caller has the identifier even if the message text can't be
  // fetched. Location 8 below leads to box 2.
  if (id) *id = sent;
  // The provider knows the message by its index; the PC by index + 500.
  if (smldsSmsAdapterRead(8, index, sms) != SMLDS_PIM_OK) return SMLDS_PIM_FAIL;
  return SMLDS_PIM_OK;
}

int32_t jsendSms(uint32_t index, const char *to, const char *body) {
  char *t = smldsSmsAdapterEscapeText(to ? to : "");
  char *b = smldsSmsAdapterEscapeText(body ? body : "");
  int32_t rc = -1;
  if (t && b && !javakvdHasRequestEnd(t) && !javakvdHasRequestEnd(b)) {
    JavaCall call(27, decimal(index) + t + b);
    rc = call.ok() ? 0 : -1;
  }
  tncMemFree(t);
  tncMemFree(b);
  return rc;
}

tPimResult smldsSmsAdapterDirect(uint32_t, uint32_t id, const char *body, const char *to) {
  // The subtraction below is unsigned: without this test an identifier one too low would wrap to
  // 4294967295.
  if (id < BEGIN_SMS_INDEX) {
    tncLogPrint("smldsSmsAdapterDirect Error: MsgId<BEGIN_SMS_INDEX %d\n", static_cast<int>(id));
    return SMLDS_PIM_FAIL;
  }
  return jsendSms(id - BEGIN_SMS_INDEX, to, body) == 0 ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;
}

tPimResult smldsSmsAdapterSendAgain(uint32_t location, uint32_t id) {
  // Starts zeroed so that smldsSmsDataFree finds null pointers when the read fails early. The
  // identifier goes to both the read and the send unchanged, so it must be the provider's index.
  tSmsData sms = {};
  tPimResult r = smldsSmsAdapterRead(location, id, &sms);
  if (r == SMLDS_PIM_OK)
    r = jsendSms(id, sms.to, sms.body) == 0 ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;
  else
    r = SMLDS_PIM_FAIL;
  smldsSmsDataFree(&sms);
  return r;
}

int32_t jdeleteSms(uint32_t index) {
  JavaCall call(26, decimal(index));
  return call.ok() ? 0 : -1;
}

tPimResult smldsSmsAdapterDelete(uint32_t, uint32_t id) {
  // Identifiers in the upper range count as deleted without a provider call.
  if (id >= BEGIN_SMS_INDEX) return SMLDS_PIM_OK;
  return jdeleteSms(id) == 0 ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;
}

tPimResult smldsSmsAdapterReplace(uint32_t, uint32_t *id, const char *, const char *,
                                  const char *) {
  return id && *id >= BEGIN_SMS_INDEX ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;
}

tPimResult smldsSmsAdapterLocationChange(uint32_t id, uint32_t) {
  return id >= BEGIN_SMS_INDEX ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;
}

tPimResult smldsSmsAdapterCreate(uint32_t, uint32_t *, const char *, const char *, const char *) {
  return SMLDS_PIM_FAIL;
}
