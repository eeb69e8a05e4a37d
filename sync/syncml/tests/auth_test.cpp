// SyncML credentials: basic, MD5 digest and MAC, against texts computed with
// python's hashlib and base64.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "tnc_auth.h"
#include "tnc_base64.h"
#include "tnc_md5.h"
#include "tnc_mem.h"

namespace {

#include "codec_vectors.inc"

// Compares the credentials made for each type with precomputed vectors, then covers an empty
// password, missing inputs and the mapping between type numbers and names. Results come back as
// allocated text, which take() copies into a string and frees, so that one expression can both
// compare and release it. A null result becomes "<null>" and shows up as a plain mismatch.
std::string take(char *text) {
  std::string s = text != nullptr ? text : "<null>";
  tncMemFree(text);
  return s;
}

const uint8_t *u8(const char *s) {
  return reinterpret_cast<const uint8_t *>(s);
}

TEST(Credentials, AgreeWithPython) {
  for (const CredentialVector &v : kCredentialVectors) {
    const uint8_t *nonce = u8(v.nonce), *body = u8(v.body);
    // Basic is given neither nonce nor body, MD5 a nonce, and MAC both.
    EXPECT_EQ(
        take(tncAuthMakeDigestMD5(TNC_AUTH_BASIC, v.user, v.password, nullptr, 0, nullptr, 0)),
        v.basic);
    EXPECT_EQ(take(tncAuthMakeDigestMD5(TNC_AUTH_MD5, v.user, v.password, nonce, v.nonceLength,
                                        nullptr, 0)),
              v.md5);
    EXPECT_EQ(take(tncAuthMakeDigestMD5(TNC_AUTH_MAC, v.user, v.password, nonce, v.nonceLength,
                                        body, v.bodyLength)),
              v.mac);
    // The raw MAC is the 16 bytes behind the base64 text.
    char *raw = tncAuthMakeDigestMD5(TNC_AUTH_MAC_RAW, v.user, v.password, nonce, v.nonceLength,
                                     body, v.bodyLength);
    // Has to stop the test on failure, since the encoding below reads 16 bytes from the pointer.
    ASSERT_NE(raw, nullptr);
    char *text = nullptr;
    tncBase64Encode(reinterpret_cast<uint8_t *>(raw), 16, &text);
    EXPECT_EQ(take(text), v.mac);
    // Freed directly and not through take(), because raw digest bytes may include zeros and are no
    // C string.
    tncMemFree(raw);
  }
}

TEST(Credentials, BasicWithEmptyPasswordEndsInAColon) {
  // base64("user:")
  EXPECT_EQ(take(tncAuthMakeDigestMD5(TNC_AUTH_BASIC, "user", "", nullptr, 0, nullptr, 0)),
            "dXNlcjo=");
}

TEST(Credentials, MissingInputsGiveNothing) {
  const uint8_t nonce[] = {1, 2, 3};
  // The first six rows each lack one needed input: user, password, nonce pointer, nonce length,
  // body pointer, body length. The last two have all inputs but ask for types 4 and -1.
  struct {
    int type;
    const char *user, *password;
    const uint8_t *nonce;
    uint32_t nonceLength;
    const uint8_t *body;
    uint32_t bodyLength;
  } cases[] = {
      {TNC_AUTH_BASIC, nullptr, "p", nullptr, 0, nullptr, 0},
      {TNC_AUTH_BASIC, "u", nullptr, nullptr, 0, nullptr, 0},
      {TNC_AUTH_MD5, "u", "p", nullptr, 3, nullptr, 0},
      {TNC_AUTH_MD5, "u", "p", nonce, 0, nullptr, 0},
      {TNC_AUTH_MAC, "u", "p", nonce, 3, nullptr, 4},
      {TNC_AUTH_MAC_RAW, "u", "p", nonce, 3, nonce, 0},
      {4, "u", "p", nonce, 3, nonce, 3},
      {-1, "u", "p", nonce, 3, nonce, 3},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(tncAuthMakeDigestMD5(c.type, c.user, c.password, c.nonce, c.nonceLength, c.body,
                                   c.bodyLength),
              nullptr)
        << c.type;
  }
}

// The two directions treat unknown values differently: number 7 falls back to the basic name,
// while an unknown text or null gives -1. Names are matched by exact case, so the upper-case MD5
// name is unknown.
TEST(Credentials, TypeNames) {
  EXPECT_STREQ(smldsAuthGetTypeName(0), "syncml:auth-basic");
  EXPECT_STREQ(smldsAuthGetTypeName(1), "syncml:auth-md5");
  EXPECT_STREQ(smldsAuthGetTypeName(2), "syncml:auth-MAC");
  EXPECT_STREQ(smldsAuthGetTypeName(7), "syncml:auth-basic");
  EXPECT_EQ(smldsAuthGetType("syncml:auth-basic"), 0);
  EXPECT_EQ(smldsAuthGetType("syncml:auth-md5"), 1);
  EXPECT_EQ(smldsAuthGetType("syncml:auth-MAC"), 2);
  EXPECT_EQ(smldsAuthGetType("SYNCML:AUTH-MD5"), -1);
  EXPECT_EQ(smldsAuthGetType(nullptr), -1);
}

}  // namespace
