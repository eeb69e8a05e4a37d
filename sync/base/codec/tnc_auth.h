// SyncML header credentials: basic, MD5 digest and MAC.
#ifndef TNC_AUTH_H
#define TNC_AUTH_H

#include <stdint.h>

enum {
  TNC_AUTH_BASIC = 0,
  TNC_AUTH_MD5 = 1,
  TNC_AUTH_MAC = 2,      // base64 text of the MAC
  TNC_AUTH_MAC_RAW = 3,  // the 16 MAC bytes
};

// A new credential (tncMemFree): NUL-terminated text, or 16 raw bytes for
// TNC_AUTH_MAC_RAW; NULL when an input the type needs is missing. The nonce is
// taken as raw bytes.
char *tncAuthMakeDigestMD5(int type, const char *user, const char *password, const uint8_t *nonce,
                           uint32_t nonceLength, const uint8_t *body, uint32_t bodyLength);

const char *smldsAuthGetTypeName(int type);
// 0, 1 or 2 for an exact name, -1 otherwise.
int smldsAuthGetType(const char *name);

#endif
