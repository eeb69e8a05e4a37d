// m-obex security handlers: the privacy-lock flags (with their bits moved
// to the PC's order), the FDN mode, and the PC-link cert key and password,
// which go to the porting layer. Neither the key nor the password is ever
// logged, and their bytes are wiped before the memory is given back.
#include <string.h>

#include "smlds_mobex_internal.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_obex_be.h"
#include "tnc_system_api.h"

namespace {

// Provider bit -> the PC's bit; the other provider bits are dropped.
struct BitMove {
  uint8_t from;
  uint16_t to;
};
const BitMove kPrivacyBits[] = {{4, 0x01}, {0, 0x04}, {6, 0x08}, {1, 0x10}, {3, 0x20}, {2, 0x40}};

void wipe(void *p, uint32_t n) {
  volatile uint8_t *b = static_cast<volatile uint8_t *>(p);
  while (n--) *b++ = 0;
}

// The request body's bytes are wiped once read.
void wipeBody(TncDataBuffer *body) {
  uint32_t n = tncBufferGetLength(body);
  if (n) wipe(tncBufferGetData(body, 0), n);
  tncBufferReset(body);
}

}  // namespace

uint16_t smldsMObexPrivacyLockToPc(uint16_t flags) {
  uint16_t out = 0;
  for (const BitMove &m : kPrivacyBits)
    if (flags & (1u << m.from)) out |= m.to;
  return out;
}

void smldsMObexHandlerSecurityPrivacylock(const tMobexRequest &r) {
  uint16_t flags = 0;
  bool ok = tncSystemApiGetPrivacyLock(&flags) == 1;
  smldsMObexPutU16(r.replyBody, ok ? smldsMObexPrivacyLockToPc(flags) : 0);
  smldsMObexPutStatus(r.replyAppParams, ok ? MOBEX_OK : MOBEX_BAD_REQUEST);
}

void smldsMObexHandlerSecurityFdnMode(const tMobexRequest &r) {
  smldsMObexPutU8(r.replyBody, 0);
  smldsMObexPutStatus(r.replyAppParams, MOBEX_OK);
}

void smldsMObexHandlerSecurityCertKey(const tMobexRequest &r) {
  tncLogText("smldsMObexHandlerSecurityCertKey");
  int32_t key = 0;
  bool ok = tncSystemApiGetCertKey(&key) == 1;
  smldsMObexPutU32(r.replyBody, ok ? static_cast<uint32_t>(key) : 0);
  wipe(&key, sizeof key);
  smldsMObexPutStatus(r.replyAppParams, ok ? MOBEX_OK : MOBEX_BAD_REQUEST);
}

void smldsMObexHandlerSecurityConfirmCertKey(const tMobexRequest &r) {
  tncLogText("smldsMObexHandlerSecurityConfirmCertKey");
  int32_t key = 0;
  if (tncBufferGetLength(r.body) >= 4)
    key = static_cast<int32_t>(tncReadU32BE(tncBufferGetData(r.body, 0)));
  wipeBody(r.body);
  uint16_t answer = 0;
  bool ok = tncSystemApPutConfirmCertKey(key, &answer) == 1;
  wipe(&key, sizeof key);
  smldsMObexPutStatus(r.replyAppParams, ok ? answer : MOBEX_BAD_REQUEST);
}

void smldsMObexHandlerSecurityAuthPass(const tMobexRequest &r) {
  tncLogText("smldsMObexHandlerSecurityAuthPass");
  uint32_t n = tncBufferGetLength(r.body);
  const uint8_t *data = n ? tncBufferGetData(r.body, 0) : nullptr;
  const void *zero = data ? memchr(data, 0, n) : nullptr;
  uint32_t length = zero ? static_cast<uint32_t>(static_cast<const uint8_t *>(zero) - data) : n;
  char *password = static_cast<char *>(tncMemAlloc(length + 1));
  if (password && length) memcpy(password, data, length);
  wipeBody(r.body);
  uint16_t answer = 0;
  bool ok = password && tncSystemApPutCheckPassword(password, &answer) == 1;
  if (password) wipe(password, length);
  tncMemFree(password);
  smldsMObexPutStatus(r.replyAppParams, ok ? answer : MOBEX_BAD_REQUEST);
}
