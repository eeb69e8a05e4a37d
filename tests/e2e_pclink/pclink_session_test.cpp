// The whole PC link: the PC suite on the USB port drives the real router,
// which wakes the real agent and relays an OBEX session between them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "obex_session.h"
#include "pclink_system.h"

using namespace obex_client;
using pclink::PcLinkSystem;

namespace {

const Bytes kSuccessOnly = {0xA0, 0x00, 0x03};
const std::string kTarget = "SYNCML-SYNC";

// The agent's CONNECT answer: its maximum packet 0x2000, connection id 1,
// Who = the PC's Target.
Bytes connectAnswer() {
  Bytes b = {0xA0, 0x00, 0x1A, 0x10, 0x00, 0x20, 0x00, 0xCB,
             0x00, 0x00, 0x00, 0x01, 0x4A, 0x00, 0x0E};
  for (char c : kTarget) b.push_back(static_cast<uint8_t>(c));
  return b;
}

Bytes text(const std::string &s) {
  return Bytes(s.begin(), s.end());
}

// The shipping services' answer to an m-obex request: Type echoed (a GET
// answer keeps its terminating zero, a PUT answer drops it), then the
// status word 1 as Application Parameters; no Length, no body.
Bytes failedAnswer(const std::string &type, bool get) {
  size_t typeLength = type.size() + (get ? 1 : 0);
  Bytes b = {0xA0,  0x00, static_cast<uint8_t>(3 + 3 + typeLength + 5),
             kType, 0x00, static_cast<uint8_t>(3 + typeLength)};
  for (char c : type) b.push_back(static_cast<uint8_t>(c));
  if (get) b.push_back(0);
  for (uint8_t c : {kAppParams, uint8_t{0x00}, uint8_t{0x05}, uint8_t{0x00}, uint8_t{0x01}})
    b.push_back(c);
  return b;
}

class PcLink : public ::testing::Test {
 protected:
  explicit PcLink(const char *agent, int timeScale = 100) : system_(agent, 10000, timeScale) {}
  void SetUp() override { ASSERT_TRUE(system_.start()) << system_.logs(); }
  void TearDown() override {
    EXPECT_EQ(system_.stop(), 0) << system_.logs();
    EXPECT_EQ(system_.sanitizerReports(), "") << system_.logs();
  }
  // One OBEX packet from the PC and the agent's whole answer as the PC reads it.
  Bytes exchange(const Bytes &request) {
    system_.obex().send(request);
    return system_.obex().receive();
  }
  PcLinkSystem system_;
};

class ShippingAgent : public PcLink {
 protected:
  ShippingAgent() : PcLink(KVDMOBEX_PATH) {}
};

// At the phone's own pace: the router's bounded waits for the agent's answer
// keep their full length.
class ShippingAgentAtFullTime : public PcLink {
 protected:
  ShippingAgentAtFullTime() : PcLink(KVDMOBEX_PATH, 1) {}
};

class TestServicesAgent : public PcLink {
 protected:
  TestServicesAgent() : PcLink(OBEX_AGENT_PATH) {}
};

TEST_F(ShippingAgent, SessionGetsTheAgentsExactAnswersAndTheNextStartWorks) {
  for (int session = 1; session <= 2; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    ASSERT_EQ(system_.mobexStart(), "\r\nOK\r\n") << system_.logs();
    EXPECT_EQ(exchange(connectRequest(0x2000, text(kTarget))), connectAnswer()) << system_.logs();

    // The shipping services fail every m-obex request with status word 1.
    Bytes put = PacketBuilder(kPutFinal)
                    .text(kType, "m-obex/contacts/create", true)
                    .u32(kLength, 4)
                    .bytes(kEndOfBody, text("BEGI"))
                    .build();
    EXPECT_EQ(exchange(put), failedAnswer("m-obex/contacts/create", false)) << system_.logs();
    Bytes get = PacketBuilder(kGetFinal).text(kType, "m-obex/contacts/count", true).build();
    EXPECT_EQ(exchange(get), failedAnswer("m-obex/contacts/count", true)) << system_.logs();

    // The agent closes after answering DISCONNECT; the router ends the
    // session and signals the agent's stop.
    EXPECT_EQ(exchange(disconnectRequest()), kSuccessOnly);
    EXPECT_TRUE(system_.waitSessionEnds(session)) << system_.logs();
  }
}

TEST_F(ShippingAgent, CableStateEndingASessionLeavesNoStaleAgentSession) {
  ASSERT_EQ(system_.mobexStart(), "\r\nOK\r\n") << system_.logs();
  EXPECT_EQ(exchange(connectRequest(0x2000, text(kTarget))), connectAnswer());
  // The router makes up a DISCONNECT for the agent and ends the link.
  system_.root().set_gadget("USB_STATE_DISCONNECTED");
  EXPECT_TRUE(system_.waitSessionEnds(1)) << system_.logs();
  // The agent's answer reaches the line only if it beat the end of the link;
  // either way it was relayed before the session ended.
  std::string late = system_.usb().read_for(1);
  EXPECT_TRUE(late.empty() || late == std::string("\xA0\x00\x03", 3)) << pcsuite::printable(late);
  system_.root().set_gadget("USB_STATE_CONFIGURED");
  // The next session starts from a new OBEX workspace.
  ASSERT_EQ(system_.mobexStart(), "\r\nOK\r\n") << system_.logs();
  EXPECT_EQ(exchange(connectRequest(0x2000, text(kTarget))), connectAnswer()) << system_.logs();
  EXPECT_EQ(exchange(disconnectRequest()), kSuccessOnly);
  EXPECT_TRUE(system_.waitSessionEnds(2)) << system_.logs();
}

// A PC suite that ends a session and at once starts the next: the start
// comes in the same write as the DISCONNECT, or in the write right after its
// answer. Every start is answered and every new session works.
TEST_F(ShippingAgentAtFullTime, AStartRightBehindADisconnectIsNeverLost) {
  const std::string start = "AT+SYNCML=MOBEXSTART\r";
  const Bytes disconnect = disconnectRequest();
  Bytes get = PacketBuilder(kGetFinal).text(kType, "m-obex/contacts/count", true).build();
  ASSERT_EQ(system_.mobexStart(), "\r\nOK\r\n") << system_.logs();
  constexpr int kRounds = 100;
  for (int round = 0; round < 2 * kRounds; ++round) {
    bool sameWrite = round < kRounds;
    SCOPED_TRACE((sameWrite ? "same write, round " : "next write, round ") + std::to_string(round));
    ASSERT_EQ(exchange(connectRequest(0x2000, text(kTarget))), connectAnswer()) << system_.logs();
    ASSERT_EQ(exchange(get), failedAnswer("m-obex/contacts/count", true)) << system_.logs();
    if (sameWrite) {
      Bytes burst = disconnect;
      burst.insert(burst.end(), start.begin(), start.end());
      system_.obex().send(burst);
      ASSERT_EQ(system_.obex().receive(), kSuccessOnly) << system_.logs();
    } else {
      ASSERT_EQ(exchange(disconnect), kSuccessOnly) << system_.logs();
      ASSERT_TRUE(system_.usb().send(start));
    }
    ASSERT_EQ(system_.usb().read_exact(6, 10000), "\r\nOK\r\n") << system_.logs();
  }
  EXPECT_EQ(exchange(connectRequest(0x2000, text(kTarget))), connectAnswer()) << system_.logs();
  EXPECT_EQ(exchange(disconnect), kSuccessOnly);
  EXPECT_TRUE(system_.waitSessionEnds(2 * kRounds + 1)) << system_.logs();
}

// A start in the middle of a session ends it: the PC gets the agent's answer
// first, and a later start works.
TEST_F(ShippingAgentAtFullTime, AStartInASessionGetsTheAgentsAnswerAndEndsIt) {
  ASSERT_EQ(system_.mobexStart(), "\r\nOK\r\n") << system_.logs();
  EXPECT_EQ(exchange(connectRequest(0x2000, text(kTarget))), connectAnswer()) << system_.logs();
  ASSERT_TRUE(system_.usb().send("AT+SYNCML=MOBEXSTART\r"));
  EXPECT_EQ(system_.obex().receive(), kSuccessOnly) << system_.logs();
  EXPECT_TRUE(system_.waitSessionEnds(1)) << system_.logs();
  ASSERT_EQ(system_.mobexStart(), "\r\nOK\r\n") << system_.logs();
  EXPECT_EQ(exchange(connectRequest(0x2000, text(kTarget))), connectAnswer()) << system_.logs();
  EXPECT_EQ(exchange(disconnectRequest()), kSuccessOnly);
  EXPECT_TRUE(system_.waitSessionEnds(2)) << system_.logs();
}

TEST_F(TestServicesAgent, LargeTransfersCrossTheRouterUnchanged) {
  ASSERT_EQ(system_.mobexStart(), "\r\nOK\r\n") << system_.logs();
  Session pc(system_.obex());
  ASSERT_EQ(pc.connect(0x2000).code, kSuccess);

  // A 50 KB PUT runs the agent's continuation cycle through the router.
  Bytes body(50000);
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i % 251);
  Exchange put = pc.put({textHeader(kType, "m-obex/test/store")}, body);
  ASSERT_TRUE(put.complete) << system_.logs();
  EXPECT_GE(put.responses.size(), 7u);
  EXPECT_EQ(put.last.code, kSuccess);
  // The test store answers with the length it took and a hash of the body.
  Bytes stored = put.last.body();
  ASSERT_EQ(stored.size(), 8u);
  EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 4), be32(50000));

  // A 100,000-byte GET reply in packets no longer than the negotiated size.
  Exchange get =
      pc.get({textHeader(kType, "m-obex/test/bytes"), bytesHeader(kAppParams, be32(100000))});
  ASSERT_TRUE(get.complete) << system_.logs();
  for (const Bytes &r : get.responses) EXPECT_LE(r.size(), 0x2000u);
  ASSERT_EQ(get.body.size(), 100000u);
  for (size_t i = 0; i < get.body.size(); ++i)
    ASSERT_EQ(get.body[i], static_cast<uint8_t>((i * 7 + (i >> 8)) & 0xFF)) << "at " << i;

  EXPECT_EQ(pc.disconnect().code, kSuccess);
  EXPECT_TRUE(system_.waitSessionEnds(1)) << system_.logs();
}

}  // namespace
