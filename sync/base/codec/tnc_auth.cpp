// SyncML header credentials: basic, MD5 digest and MAC.
#include "tnc_auth.h"

#include <string.h>

#include "tnc_base64.h"
#include "tnc_log.h"
#include "tnc_md5.h"
#include "tnc_mem.h"

namespace {

// Turns a user name, password, nonce and message body into one header credential. Basic is base64
// of user:password. The other types first form H = base64(MD5(user:password)); MD5 then hashes
// H:nonce, and the MAC types hash H:nonce:B, where B = base64(MD5(body)). The two name lookups at
// the end map between type numbers and this table, whose order must match the TNC_AUTH constants
// because the type is the index.
const char *const kTypeNames[] = {"syncml:auth-basic", "syncml:auth-md5", "syncml:auth-MAC"};

// base64(MD5(parts joined by ':')), as a new text.
char *base64Md5(const uint8_t *const parts[], const uint32_t lengths[], unsigned count,
                uint8_t digest[16]) {
  TncMD5Context ctx;
  tncMD5Init(&ctx);
  static const uint8_t kColon = ':';
  for (unsigned i = 0; i < count; ++i) {
    // The colon goes between parts only, so H and nonce hash as H:nonce while a lone body is
    // hashed unchanged.
    if (i > 0) tncMD5Update(&ctx, &kColon, 1);
    tncMD5Update(&ctx, parts[i], lengths[i]);
  }
  // The raw digest stays in the caller's array beside the returned text; the raw MAC type depends
  // on this.
  tncMD5Final(digest, &ctx);
  char *text = nullptr;
  tncBase64Encode(digest, 16, &text);
  return text;
}

uint32_t textLength(const char *s) {
  return static_cast<uint32_t>(strlen(s));
}
const uint8_t *bytesOf(const char *s) {
  return reinterpret_cast<const uint8_t *>(s);
}

char *basic(const char *user, const char *password) {
  uint32_t userLength = textLength(user), passwordLength = textLength(password);
  uint8_t *joined = static_cast<uint8_t *>(tncMemAlloc(userLength + passwordLength + 2));
  if (joined == nullptr) return nullptr;
  memcpy(joined, user, userLength);
  joined[userLength] = ':';
  memcpy(joined + userLength + 1, password, passwordLength);
  char *text = nullptr;
  tncBase64Encode(joined, userLength + passwordLength + 1, &text);
  // The block holds the plain password, so it is cleared before it goes back to the allocator.
  memset(joined, 0, userLength + passwordLength + 1);
  tncMemFree(joined);
  return text;
}

}  // namespace

char *tncAuthMakeDigestMD5(int type, const char *user, const char *password, const uint8_t *nonce,
                           uint32_t nonceLength, const uint8_t *body, uint32_t bodyLength) {
  // This check and the two below rely on the numeric order of the types: from MD5 up a nonce is
  // needed, from MAC up a body as well. A zero length counts as missing.
  if (type < TNC_AUTH_BASIC || type > TNC_AUTH_MAC_RAW) return nullptr;
  bool missing = user == nullptr || password == nullptr;
  if (type >= TNC_AUTH_MD5) missing = missing || nonce == nullptr || nonceLength == 0;
  if (type >= TNC_AUTH_MAC) missing = missing || body == nullptr || bodyLength == 0;
  if (missing) {
    tncLogText(type == TNC_AUTH_BASIC
                   ? "[SMLAUTH] Error tncAuthMakeDigestMD5 : pUserName or pPassword is NULL "
                   : "[SMLAUTH] Error tncAuthMakeDigestMD5 : pUserName or pPassword or pNonce "
                     "or  is NULL ");
    return nullptr;
  }
  if (type == TNC_AUTH_BASIC) return basic(user, password);

  // Scratch shared by every hashing step; each call overwrites it, so only the last result
  // remains.
  uint8_t digest[16];
  const uint8_t *userParts[] = {bytesOf(user), bytesOf(password)};
  const uint32_t userLengths[] = {textLength(user), textLength(password)};
  char *h = base64Md5(userParts, userLengths, 2, digest);
  if (h == nullptr) return nullptr;
  char *result = nullptr;
  if (type == TNC_AUTH_MD5) {
    const uint8_t *parts[] = {bytesOf(h), nonce};
    const uint32_t lengths[] = {textLength(h), nonceLength};
    result = base64Md5(parts, lengths, 2, digest);
  } else {
    const uint8_t *bodyParts[] = {body};
    const uint32_t bodyLengths[] = {bodyLength};
    char *b = base64Md5(bodyParts, bodyLengths, 1, digest);
    if (b != nullptr) {
      const uint8_t *parts[] = {bytesOf(h), nonce, bytesOf(b)};
      const uint32_t lengths[] = {textLength(h), nonceLength, textLength(b)};
      // This must be the last hash before digest is read, since it leaves the 16 MAC bytes there.
      char *d = base64Md5(parts, lengths, 3, digest);
      if (type == TNC_AUTH_MAC) {
        result = d;
      } else {
        tncMemFree(d);
        result = static_cast<char *>(tncMemAlloc(16));
        if (result != nullptr) memcpy(result, digest, 16);
      }
      tncMemFree(b);
    }
  }
  memset(digest, 0, sizeof digest);
  // H can stand in for the password when computing a credential, so it is wiped too. Its length is
  // read before the first byte is cleared.
  memset(h, 0, strlen(h));
  tncMemFree(h);
  return result;
}

// The raw MAC type and unknown numbers get the basic name.
const char *smldsAuthGetTypeName(int type) {
  if (type == TNC_AUTH_MD5 || type == TNC_AUTH_MAC) return kTypeNames[type];
  return kTypeNames[TNC_AUTH_BASIC];
}

int smldsAuthGetType(const char *name) {
  if (name == nullptr) return -1;
  for (int i = 0; i < 3; ++i) {
    if (strcmp(name, kTypeNames[i]) == 0) return i;
  }
  return -1;
}
