// The porting layer's privacy lock, password and PC-link key calls.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "javakvd_call.h"
#include "javakvd_text.h"
#include "smlds_pim_adapter.h"
#include "tnc_char.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"
#include "tnc_system_api.h"

namespace {

// The password request is built in a 64-byte buffer: code, text, CR LF LF
// and the terminator.
constexpr uint32_t kPasswordMax = 64 - 3 - 3 - 1;

// 0 with item 1 read as a 16-bit value, -1 for another status, or the
// bridge's failure.
int answer16(JavaCall &call, uint16_t *out) {
  if (call.failed()) return call.rc();
  if (call.status() != '0') return -1;
  if (out) *out = static_cast<uint16_t>(tncAtoi(call.item(1)));
  return 0;
}

}  // namespace

int jgetPrivacyLock(uint16_t *flags) {
  JavaCall call(54, "0");
  return answer16(call, flags);
}

int jcheckPassword(const char *password, uint16_t *answer) {
  if (!password || tncStrLen(password) > kPasswordMax || javakvdHasRequestEnd(password)) return -1;
  JavaCall call(55, password);
  return answer16(call, answer);
}

int jgetCertKey(int32_t *key) {
  JavaCall call(56, "0");
  if (call.failed()) return call.rc();
  if (call.status() != '0') return -1;
  if (key) *key = tncAtoi(call.item(1));
  return 0;
}

int jconfirmCertKey(int32_t key, uint16_t *answer) {
  JavaCall call(57, std::to_string(key));
  return answer16(call, answer);
}

char *jgetTimeZone(int32_t value, int64_t milliseconds) {
  JavaCall call(63, std::to_string(value) + std::to_string(milliseconds));
  if (!call.ok()) return nullptr;
  smldsPimAdapterSetGMToffset(static_cast<float>(strtod(call.item(1), nullptr)));
  return tncStrDup(call.item(2));
}

int tncSystemApiGetPrivacyLock(uint16_t *flags) {
  uint16_t value = 0;
  int r = jgetPrivacyLock(&value);
  if (r != 0) value = 0;
  if (flags) *flags = value;
  tncLogPrint("nPrivacyLock = 0x%x", value);
  return r == 0 ? 1 : 0;
}

int tncSystemApPutCheckPassword(const char *password, uint16_t *answer) {
  return jcheckPassword(password, answer) == 0 ? 1 : 0;
}

int tncSystemApiGetCertKey(int32_t *key) {
  return jgetCertKey(key) == 0 ? 1 : 0;
}

int tncSystemApPutConfirmCertKey(int32_t key, uint16_t *answer) {
  return jconfirmCertKey(key, answer) == 0 ? 1 : 0;
}
