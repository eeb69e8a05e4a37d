// The agent's OBEX service end to end: kvdmobex is its own process, woken by
// the stand-in router, which then plays the PC over the local socket.
#include "obex_session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "agent_process.h"
#include "fake_router.h"

using namespace obex_client;
using fake_router::FakeRouter;

namespace {

// Code, then a big-endian length that counts the packet's own 3 bytes. Comparing a whole packet
// with this also proves that it carries no header.
const Bytes kSuccessOnly = {0xA0, 0x00, 0x03};

// i * 7 alone repeats every 256 bytes; adding i >> 8 shifts each block, so byte 0 is 0 but byte
// 256 is (1792 + 1) & 0xFF = 1, and a dropped or swapped block shows. appendPattern in
// test_services.cpp must keep the same formula.
Bytes pattern(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 7 + (i >> 8)) & 0xFF);
  return b;
}

// 32-bit FNV-1a; the product wraps modulo 2^32, as the hash needs. smldsMObexHandlerPut hashes
// what arrived in the same way, so both need the same constants and the same order of xor and
// multiply.
uint32_t fnv(const Bytes &b) {
  uint32_t h = 2166136261u;
  for (uint8_t c : b) h = (h ^ c) * 16777619u;
  return h;
}

std::vector<std::pair<std::string, std::string>> agentEnv() {
  return {{"SYNC_ROUTER_USER", std::to_string(getuid())}, {"TIME_SCALE", "100"}};
}

// gtest builds a new fixture for each test, so each has its own agent process and router. A test
// body begins with the link accepted and the AT result OK read, but no OBEX CONNECT sent. router_
// is declared last and so destroyed first, while agent_ still exists.
class Session : public ::testing::Test {
 protected:
  explicit Session(const char *program = OBEX_AGENT_PATH) : agent_(program, agentEnv()) {}
  void SetUp() override {
    // SIGUSR1 ends a process that has no handler for it, so the agent must have logged its start
    // before start() signals it. The router must be listening by then too, since the agent
    // connects in answer to the signal.
    ASSERT_TRUE(agent_.waitFor("task Start")) << agent_.log();
    router_ = std::make_unique<FakeRouter>(agent_.root());
    ASSERT_TRUE(router_->listening());
    ASSERT_TRUE(router_->start(agent_.pid())) << agent_.log();
  }
  AgentProcess agent_;
  std::unique_ptr<FakeRouter> router_;
};

class ShippingAgent : public Session {
 protected:
  ShippingAgent() : Session(KVDMOBEX_PATH) {}
};

TEST_F(ShippingAgent, ConnectPutAndDisconnectByteForByte) {
  obex_client::Session pc(*router_);
  std::string target = "SYNCML-SYNC";
  router_->send(connectRequest(0x2000, Bytes(target.begin(), target.end())));
  // 0x001A is 26: 3 bytes of code and length, 4 of version, flags and packet size 0x2000, 5 of the
  // 0xCB connection id, and 14 (0x000E) of the 0x4A header, whose length counts its own 3 bytes
  // plus the 11 of target.
  Bytes expected = {0xA0, 0x00, 0x1A, 0x10, 0x00, 0x20, 0x00, 0xCB,
                    0x00, 0x00, 0x00, 0x01, 0x4A, 0x00, 0x0E};
  expected.insert(expected.end(), target.begin(), target.end());
  ASSERT_EQ(router_->receive(), expected) << agent_.log();

  // A contacts create without its storage parameter is a bad request
  // (status 1), answered after the whole body has come in.
  pc.connect(0x2000);
  Exchange x = pc.put({textHeader(kType, "m-obex/contacts/create"), u32Header(kLength, 50000)},
                      pattern(50000));
  ASSERT_TRUE(x.complete);
  EXPECT_EQ(x.responses.size(), 7u);  // 6 x 0x90, then the final answer
  for (size_t i = 0; i + 1 < x.responses.size(); ++i)
    EXPECT_EQ(x.responses[i], Bytes({0x90, 0x00, 0x03}));
  ASSERT_NE(x.last.find(kAppParams), nullptr);
  EXPECT_EQ(x.last.find(kAppParams)->value, Bytes({0x00, 0x01}));

  EXPECT_EQ(pc.disconnect().code, kSuccess);
  EXPECT_TRUE(router_->waitClosed());
  EXPECT_TRUE(agent_.running());
}

TEST_F(Session, PutOf50KbRunsTheContinuationCycleAndArrivesWhole) {
  obex_client::Session pc(*router_);
  ASSERT_EQ(pc.connect(0x2000).code, kSuccess);
  Bytes body = pattern(50000);
  Exchange x = pc.put({textHeader(kType, "m-obex/test/store"), u32Header(kLength, 50000)}, body);
  ASSERT_TRUE(x.complete) << agent_.log();
  size_t continues = 0;
  for (const Bytes &r : x.responses) continues += r == Bytes({0x90, 0x00, 0x03});
  // Just the last response may differ from a bare continue. Six full packets of 8192 bytes hold
  // 49,152, less than 50,000, so at least six continues must come before it.
  EXPECT_EQ(continues, x.responses.size() - 1);
  EXPECT_GE(continues, 6u);
  EXPECT_EQ(x.last.code, kSuccess);
  ASSERT_NE(x.last.find(kType), nullptr);
  EXPECT_EQ(x.last.find(kType)->text(), "m-obex/test/store");
  // The reply is the body length, 00 00 C3 50 for 50,000, followed by the hash the service took
  // over what it received, so a lost, repeated or reordered piece changes it.
  Bytes expected = be32(50000);
  Bytes hash = be32(fnv(body));
  expected.insert(expected.end(), hash.begin(), hash.end());
  EXPECT_EQ(x.last.body(), expected);
}

TEST_F(Session, GetOf25000BytesComesInNegotiatedChunksAndReassembles) {
  obex_client::Session pc(*router_);
  ASSERT_EQ(pc.connect(0x2000).code, kSuccess);
  ASSERT_EQ(pc.maxPacket(), 0x2000);
  Exchange x =
      pc.get({textHeader(kType, "m-obex/test/bytes"), bytesHeader(kAppParams, be32(25000))});
  ASSERT_TRUE(x.complete) << agent_.log();
  EXPECT_EQ(x.responses.size(), 4u);  // 25,000 bytes in packets of at most 8192
  for (const Bytes &r : x.responses) EXPECT_LE(r.size(), 0x2000u);
  Response first = parseResponse(x.responses[0]);
  ASSERT_NE(first.find(kLength), nullptr);
  EXPECT_EQ(first.find(kLength)->number, 25000u);
  EXPECT_EQ(x.last.code, kSuccess);
  EXPECT_EQ(x.body, pattern(25000));
}

TEST_F(Session, AbortInTheMiddleOfAGetEndsItAndTheNextGetStartsAfresh) {
  obex_client::Session pc(*router_);
  ASSERT_EQ(pc.connect(0x2000).code, kSuccess);
  std::vector<Header> request = {textHeader(kType, "m-obex/test/bytes"),
                                 bytesHeader(kAppParams, be32(25000))};
  // Stops after two responses, at most 16,384 of the 25,000 bytes, so the transfer is still open
  // when the abort goes out.
  Exchange part = pc.get(request, 2);
  ASSERT_EQ(part.responses.size(), 2u);
  EXPECT_EQ(part.last.code, kContinue);
  EXPECT_EQ(pc.request(abortRequest()).code, kSuccess);
  ASSERT_TRUE(agent_.waitFor("test services: abort m-obex/test/bytes")) << agent_.log();
  Exchange again = pc.get(request);
  ASSERT_TRUE(again.complete);
  // A read position left over from the aborted GET would make this body start mid-pattern or come
  // out short.
  EXPECT_EQ(again.body, pattern(25000));
}

TEST_F(Session, SyncmlUserHeaderMarksTheSessionAsSyncmlDs) {
  obex_client::Session pc(*router_);
  ASSERT_EQ(pc.connect(0x2000).code, kSuccess);
  // The test services accept a zero packet by its first four bytes; the 1, 2, 3 after them go
  // unread.
  Bytes zero = {'Z', 'E', 'R', 'O', 1, 2, 3};
  Exchange x = pc.put({textHeader(kUserMode, "SYNCML-DS", false)}, zero);
  ASSERT_EQ(x.responses.size(), 1u);
  EXPECT_EQ(x.responses[0], kSuccessOnly);  // a SyncML PUT answer has no headers
  ASSERT_TRUE(agent_.waitFor("tncObexAdapterEventHandler sync start")) << agent_.log();
  ASSERT_TRUE(agent_.waitFor("test services: zero packet parsed"));
  ASSERT_TRUE(agent_.waitFor("test services: start sync 3 2 5"));
  // No SyncML transport connects here: the no-start timer gives the session
  // back to the m-obex services.
  ASSERT_TRUE(agent_.waitFor("tncObexAdapterEventHandler param1:12")) << agent_.log();
  Exchange after = pc.put({textHeader(kType, "m-obex/test/store")}, {1, 2, 3});
  EXPECT_EQ(after.last.code, kSuccess);
  EXPECT_NE(after.last.find(kType), nullptr);
  EXPECT_TRUE(agent_.waitFor("test services: put m-obex/test/store"));
}

TEST_F(Session, LogHoldsNeitherThePasswordNorTheAuthenticationHeader) {
  obex_client::Session pc(*router_);
  ASSERT_EQ(pc.connect(0x2000).code, kSuccess);
  const std::string password = "Kv7-secret-Pw91";
  const std::string digest = "AUTHDIGEST-5c2a77";
  // The password as the security service takes it: a tagged text field.
  Bytes field = {0x81, 0x01, 0x80, 0x01,
                 0x00, 0x00, 0x00, static_cast<uint8_t>(password.size() + 3),
                 0x00, 0x02};
  for (char ch : password) field.push_back(static_cast<uint8_t>(ch));
  // This closing zero is part of the field's length: 2 bytes (00 02), 15 of text and this one make
  // size() + 3 = 18.
  field.push_back(0);
  Exchange x = pc.put({textHeader(kType, "m-obex/security/auth_pass"),
                       bytesHeader(kAppParams, field), textHeader(kAuthResponse, digest, false)},
                      Bytes(password.begin(), password.end()));
  ASSERT_TRUE(x.complete);
  EXPECT_EQ(pc.disconnect().code, kSuccess);
  ASSERT_TRUE(agent_.waitFor("test services: disconnect"));
  std::string log = agent_.log();
  // Without this check the searches below would also pass on a log that held no packets. They look
  // for the text form and for the hex-dump form, the latter by its first six bytes, so a dump cut
  // short after those still matches.
  EXPECT_NE(log.find("hdr:4E len:"), std::string::npos);  // the packets were logged
  EXPECT_EQ(log.find(password), std::string::npos);
  EXPECT_EQ(log.find(digest), std::string::npos);
  EXPECT_EQ(log.find("4B 76 37 2D 73 65"), std::string::npos);  // "Kv7-se" in hex
  EXPECT_EQ(log.find("41 55 54 48 44 49"), std::string::npos);  // "AUTHDI"
}

TEST_F(Session, LostPcSideAndAtTextEndTheSessionLikeDisconnect) {
  obex_client::Session pc(*router_);
  ASSERT_EQ(pc.connect(0x2000).code, kSuccess);
  router_->send({0x81, 0x00, 0x03});  // the router's made-up DISCONNECT
  EXPECT_EQ(router_->receive(), kSuccessOnly);
  EXPECT_TRUE(router_->waitClosed());

  ASSERT_TRUE(router_->start(agent_.pid())) << agent_.log();
  ASSERT_EQ(pc.connect(0x2000).code, kSuccess);
  std::string stop = "AT+SYNCML=MOBEXSTOP\r";
  router_->send(Bytes(stop.begin(), stop.end()));
  EXPECT_EQ(router_->receive(), kSuccessOnly);
  EXPECT_TRUE(router_->waitClosed());
}

TEST_F(Session, ASecondStartDropsTheOldLinkAndAnswersOkAgain) {
  obex_client::Session pc(*router_);
  ASSERT_EQ(pc.connect(0x2000).code, kSuccess);
  // start() closes the router's own descriptor when it accepts the new link. The duplicate keeps
  // the old connection open from this side, so the end of file read below can only come from the
  // agent letting go of it.
  int oldLink = dup(router_->linkFd());
  ASSERT_TRUE(router_->start(agent_.pid())) << agent_.log();
  ASSERT_EQ(pc.connect(0x2000).code, kSuccess);
  // The old connection was shut down once its receive thread had ended.
  char c;
  EXPECT_EQ(read(oldLink, &c, 1), 0);
  close(oldLink);
  EXPECT_TRUE(agent_.waitFor("obex runging.."));
}

TEST_F(Session, ARouterThatStopsReadingMidGetEndsTheSessionAndTheNextWorks) {
  obex_client::Session pc(*router_);
  ASSERT_EQ(pc.connect(0x2000).code, kSuccess);
  // 4 << 20 is 4,194,304 bytes, over 500 packets of 8192. The 100 requests below could draw at
  // most 819,200 of them, so the transfer can't finish before the send stalls.
  Exchange first =
      pc.get({textHeader(kType, "m-obex/test/bytes"), bytesHeader(kAppParams, be32(4u << 20))}, 1);
  ASSERT_EQ(first.last.code, kContinue) << agent_.log();
  // The router pauses: it still asks for the rest but reads nothing, so the
  // agent's replies fill the socket (far beyond what it holds) and its send
  // makes no progress.
  Bytes more = PacketBuilder(kGetFinal).build();
  for (int i = 0; i < 100; ++i) router_->send(more);
  ASSERT_TRUE(agent_.waitFor("ERROR:socket send timeout")) << agent_.log();
  EXPECT_TRUE(router_->waitClosed());  // what came, then the end of the link

  ASSERT_TRUE(router_->start(agent_.pid())) << agent_.log();
  ASSERT_EQ(pc.connect(0x2000).code, kSuccess);
  Exchange again =
      pc.get({textHeader(kType, "m-obex/test/bytes"), bytesHeader(kAppParams, be32(25000))});
  ASSERT_TRUE(again.complete) << agent_.log();
  EXPECT_EQ(again.body, pattern(25000));
}

TEST(AgentPeer, AnotherUserOnTheSocketIsRefused) {
  AgentProcess agent(OBEX_AGENT_PATH, {{"SYNC_ROUTER_USER", std::to_string(getuid() + 1)}});
  ASSERT_TRUE(agent.waitFor("task Start")) << agent.log();
  FakeRouter router(agent.root(), 3000);
  // wake() and not start(): start() would wait for an OK, but here the agent connects, finds the
  // wrong uid and closes. The uid it logs is the test's own, as that is the peer it sees.
  ASSERT_TRUE(router.wake(agent.pid()));
  EXPECT_TRUE(router.waitClosed());  // no AT result reaches an impostor
  EXPECT_TRUE(agent.waitFor("peer refused: uid " + std::to_string(getuid())));
  EXPECT_TRUE(agent.waitFor("tncDataServiceStart error"));
}

}  // namespace
