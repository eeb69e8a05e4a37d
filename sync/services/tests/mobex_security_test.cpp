// The m-obex security services against the stand-in provider: the
// privacy-lock bit order, FDN mode, cert key and password, and that no
// secret reaches the log.
#include "mobex_fixture.h"

namespace {

class MobexSecurity : public MobexTest {};

TEST_F(MobexSecurity, PrivacyLockBitsMoveToThePcOrder) {
  // One provider bit is set at a time, so each row proves a single move: bit 2 becomes 0x40. Bits
  // 5, 7, 8, 12 and 15 have no place in the PC order and must vanish.
  struct Row {
    int bit;
    uint16_t pc;
  } rows[] = {{0, 0x04}, {1, 0x10}, {2, 0x40}, {3, 0x20}, {4, 0x01}, {5, 0},
              {6, 0x08}, {7, 0},    {8, 0},    {12, 0},   {15, 0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.bit);
    provider.withPhone(
        [&](phonedata::Phone &p) { p.privacyLock = static_cast<uint16_t>(1u << r.bit); });
    MobexResult got = get("m-obex/security/privacylock");
    EXPECT_EQ(got.body, be16(r.pc));
    EXPECT_EQ(got.status(), 0);
  }
  // Bits 0 to 6 together give 0x04 + 0x10 + 0x40 + 0x20 + 0x01 + 0x08 = 0x7D; bit 5 adds nothing.
  provider.withPhone([](phonedata::Phone &p) { p.privacyLock = 0x7F; });
  EXPECT_EQ(get("m-obex/security/privacylock").body, be16(0x7D));
  refuseConnections();
  MobexResult down = get("m-obex/security/privacylock");
  // The mask reads 0 here as it would with no lock set, so only status 1 tells the failure apart.
  EXPECT_EQ(down.body, be16(0));
  EXPECT_EQ(down.status(), 1);
}

TEST_F(MobexSecurity, FdnModeCertKeyAndPassword) {
  MobexResult fdn = get("m-obex/security/fdnmode");
  EXPECT_EQ(fdn.body, be8(0));
  EXPECT_EQ(fdn.status(), 0);
  provider.withPhone([](phonedata::Phone &p) {
    p.certKey = 0x01ABCDEF;
    p.password = "q7-pass";
  });
  MobexResult key = get("m-obex/security/certkey");
  EXPECT_EQ(key.body, be32(0x01ABCDEF));
  EXPECT_EQ(key.status(), 0);

  // In these rows status 1 means a match and 0 a mismatch. A key body shorter than four bytes
  // counts as key 0, and a password stops at its first zero byte.
  struct Row {
    const char *what;
    const char *type;
    Bytes body;
    int status;
    const char *request;  // the provider request it makes
  } rows[] = {
      {"key confirmed", "m-obex/security/confirmcertkey", be32(0x01ABCDEF), 1, "057"},
      {"key not confirmed", "m-obex/security/confirmcertkey", be32(7), 0, "0577"},
      {"three bytes: key 0", "m-obex/security/confirmcertkey", Bytes{1, 2, 3}, 0, "0570"},
      {"password right", "m-obex/security/auth_pass", textBytes("q7-pass"), 1, "055"},
      {"password ends at its zero", "m-obex/security/auth_pass",
       join({textBytes("q7-pass"), be8(0), textBytes("x")}), 1, "055"},
      {"password wrong", "m-obex/security/auth_pass", textBytes("q7-pas"), 0, "055"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    MobexResult got = put(r.type, {}, r.body);
    EXPECT_EQ(got.status(), r.status);
    EXPECT_TRUE(got.body.empty());
    // rfind from position 0 is a starts-with test, so a row may give just the command or also the
    // key, as in 057 followed by 7.
    EXPECT_EQ(lastRequest().rfind(r.request, 0), 0u) << lastRequest();
  }
  refuseConnections();
  EXPECT_EQ(put("m-obex/security/auth_pass", {}, textBytes("q7-pass")).status(), 1);
  EXPECT_EQ(put("m-obex/security/confirmcertkey", {}, be32(1)).status(), 1);
  MobexResult none = get("m-obex/security/certkey");
  EXPECT_EQ(none.body, be32(0));
  EXPECT_EQ(none.status(), 1);
}

TEST_F(MobexSecurity, NoSecretReachesTheLog) {
  const std::string password = "pw-5b1e9d-unique";
  const int32_t certKey = 73519246;
  provider.withPhone([&](phonedata::Phone &p) {
    p.password = password;
    p.certKey = certKey;
  });
  get("m-obex/security/certkey");
  put("m-obex/security/confirmcertkey", {}, be32(static_cast<uint32_t>(certKey)));
  put("m-obex/security/auth_pass", {}, textBytes(password));
  std::string log = root.log();
  // Proves that the handler did log; the two searches below would also pass on an empty log.
  EXPECT_NE(log.find("smldsMObexHandlerSecurityAuthPass"), std::string::npos);
  EXPECT_EQ(log.find(password), std::string::npos);
  // The key is searched in its decimal form.
  EXPECT_EQ(log.find(std::to_string(certKey)), std::string::npos);
}

}  // namespace
