// What the packet log shows: framing only, never the user's data or secrets,
// and never more than the bytes held.
#include "obex_fixture.h"

using namespace obex_client;

namespace {

class PacketLog : public ObexTest {};

TEST_F(PacketLog, SecretsInBodyParametersAndAuthenticationNeverReachTheLog) {
  startService();
  exchange(connectRequest(0x2000));
  const std::string password = "Pa55-w0rd-7731";
  const std::string digest = "D1GEST-6b1f0c";
  Bytes put = PacketBuilder(kPutFinal)
                  .text(kType, "m-obex/security/auth_pass", true)
                  .text(kName, "secretname", true)
                  .text(kAppParams, password, false)
                  .text(kAuthResponse, digest, false)
                  .text(kEndOfBody, "body:" + password, false)
                  .build();
  exchange(put);
  std::string text = log();
  EXPECT_EQ(text.find(password), std::string::npos);
  EXPECT_EQ(text.find(digest), std::string::npos);
  EXPECT_EQ(text.find("secretname"), std::string::npos);
  // Nor in hex.
  auto hexOf = [](const std::string &s) {
    std::string h;
    char b[4];
    for (unsigned char c : s.substr(0, 6)) {
      snprintf(b, sizeof b, "%02X ", c);
      h += b;
    }
    return h;
  };
  EXPECT_EQ(text.find(hexOf(password)), std::string::npos);
  EXPECT_EQ(text.find(hexOf(digest)), std::string::npos);
  // The framing is there.
  EXPECT_NE(text.find("hdr:4C len:17"), std::string::npos);
  EXPECT_NE(text.find("hdr:4E len:16"), std::string::npos);
  EXPECT_NE(text.find("hdr:42 len:29"), std::string::npos);
}

TEST_F(PacketLog, ADumpReadsNoFurtherThanTheBytesGiven) {
  // A header that claims more than is there, and a short packet: both are
  // described from the bytes held (ASan checks the reads).
  Bytes packet = {0x82, 0x10, 0x00, 0x48, 0x00, 0x40, 1, 2};
  tncObexLogPacket("test", packet.data(), static_cast<uint32_t>(packet.size()));
  Bytes shortOne = {0x82, 0x00};
  tncObexLogPacket("test", shortOne.data(), 2);
  std::string text = log();
  EXPECT_NE(text.find("code:82 len:4096"), std::string::npos);
  EXPECT_NE(text.find("hdr:48 truncated"), std::string::npos);
}

}  // namespace
