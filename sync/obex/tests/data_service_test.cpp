// The data service: when a buffered packet is announced, the chunked send,
// the router's credentials and the receive thread's end.
#include <sys/socket.h>
#include <unistd.h>

#include "obex_fixture.h"
#include "tnc_data_service.h"
#include "tnc_message.h"
#include "tnc_obex_service.h"

using namespace obex_client;

namespace {

class DataService : public ObexTest {
 protected:
  size_t announced() {
    size_t before = posted_.size();
    pump();
    size_t n = 0;
    for (size_t i = before; i < posted_.size(); ++i)
      n += posted_[i] == Posted{TNC_MSG_OBEX_ADAPTER_EVENT, 1, 0};
    return n;
  }
};

TEST_F(DataService, AnnouncesOnlyWholePacketsAndAtText) {
  ASSERT_EQ(tncDataServiceConnect(), 1);
  ASSERT_TRUE(router_->accept());
  feed({0x82, 0x00});
  EXPECT_EQ(announced(), 0u);  // two bytes never make an event
  feed({0x05});
  EXPECT_EQ(announced(), 0u);
  feed({0x01, 0x02});
  EXPECT_EQ(announced(), 1u);  // 82 00 05 complete after the second receive
  TncDataBuffer *taken = nullptr;
  tncBufferCreate(&taken, 16);
  EXPECT_EQ(tncDataServiceReceive(taken), 5u);
  EXPECT_EQ(tncDataServiceReceive(taken), 0u);
  tncBufferDelete(taken);

  std::string stop = "AT+SYNCML=MOBEXSTOP\r";
  feed(Bytes(stop.begin(), stop.end()));  // bytes 1-2 say 21547
  EXPECT_EQ(announced(), 1u);
}

TEST_F(DataService, ReceiveThreadAnnouncesWhatTheRouterSends) {
  startService();
  router_->send({0x80, 0x00, 0x07, 0x10});
  router_->send({0x00, 0x20, 0x00});
  pumpNext();
  std::vector<Bytes> out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0][0], kSuccess);
}

TEST_F(DataService, ThreadEndsWhenTheRouterHangsUpAndIsJoinedAtTheEnd) {
  startService();
  router_->closeLink();
  tncObexAdapterStopObex();  // joins the thread before closing its socket
  EXPECT_NE(log().find("smldsDataServiceThread End"), std::string::npos);
  EXPECT_EQ(g_nDataServiceSocketId, -1);
}

// What the services hold for a session (the m-obex services' provider
// connection) is dropped through their registered end, once per end of the
// data service.
TEST_F(DataService, EndTellsEveryRegisteredServiceOnce) {
  static int ends;
  ends = 0;
  static const TncObexService counting = {nullptr, nullptr, nullptr,
                                          nullptr, nullptr, [] { ++ends; }};
  tncObexServiceRegister(TNC_OBEX_SERVICE_MOBEX, &counting);
  startService();
  tncObexAdapterStopObex();
  EXPECT_EQ(ends, 1);
  tncObexServiceRegister(TNC_OBEX_SERVICE_SYNCML, &counting);
  tncDataServiceEnd();
  EXPECT_EQ(ends, 3);
}

TEST_F(DataService, AFailingSendGivesUpAfterElevenAttempts) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  close(pair[1]);
  Bytes data = pattern(100);
  // The closed peer fails every send without SIGPIPE ending the test.
  EXPECT_EQ(tncDataServiceSocketSend(pair[0], data.data(), 100), -1);
  close(pair[0]);
  std::string text = log();
  EXPECT_NE(text.find("ERROR:socket send cnt:11"), std::string::npos);
  EXPECT_EQ(text.find("ERROR:socket send cnt:12"), std::string::npos);
}

TEST_F(DataService, ASendTheRouterDoesNotTakeEndsTheLinkAfterTheTimeOut) {
  env_.set("HANDSET_SYNC_SEND_TIMEOUT_MS", "200000");  // 200 ms at the tests' time scale
  EXPECT_EQ(tncDataServiceSendTimeoutMs(), 200);
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // The router stops reading: far more than the socket holds.
  Bytes data = pattern(4 << 20);
  EXPECT_EQ(tncDataServiceSocketSend(pair[0], data.data(), static_cast<int>(data.size())), -1);
  EXPECT_NE(log().find("ERROR:socket send timeout 200 ms"), std::string::npos);
  // The link is shut down: the router reads what came, then the end.
  char buf[65536];
  ssize_t n;
  size_t got = 0;
  while ((n = read(pair[1], buf, sizeof buf)) > 0) got += static_cast<size_t>(n);
  EXPECT_EQ(n, 0);
  EXPECT_GT(got, 0u);
  EXPECT_LT(got, data.size());
  close(pair[0]);
  close(pair[1]);
}

TEST_F(DataService, SendTimeOutSetting) {
  struct Case {
    const char *value;
    long ms;
  } cases[] = {{nullptr, 30}, {"5000", 5}, {"0", 30}, {"-4", 30}, {"x", 30}};
  for (const Case &c : cases) {
    if (c.value != nullptr)
      env_.set("HANDSET_SYNC_SEND_TIMEOUT_MS", c.value);
    else
      env_.unset("HANDSET_SYNC_SEND_TIMEOUT_MS");
    EXPECT_EQ(tncDataServiceSendTimeoutMs(), c.ms) << (c.value ? c.value : "default");
  }
}

TEST_F(DataService, LargeSendsArriveWholeInChunks) {
  ASSERT_EQ(tncDataServiceConnect(), 1);
  ASSERT_TRUE(router_->accept());
  TncDataBuffer *packet = nullptr;
  tncBufferCreate(&packet, 10000);
  Bytes data = pattern(9000);
  data[0] = 0xA0;
  data[1] = 9000 >> 8;
  data[2] = 9000 & 0xFF;
  tncBufferAppend(packet, data.data(), 9000);
  tncDataServiceSend(packet);
  tncBufferDelete(packet);
  EXPECT_EQ(router_->receive(), data);
}

TEST_F(DataService, OnlyTheRoutersUserIsAccepted) {
  struct Case {
    std::string setting;
    bool accepted;
  } cases[] = {
      {std::to_string(getuid()), true},
      {std::to_string(getuid() + 1), false},
      {"no-such-user-here", false},
      {"", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.setting);
    env_.set("HANDSET_SYNC_ROUTER_USER", c.setting);
    clearLog();
    EXPECT_EQ(tncDataServiceConnect(), c.accepted ? 1 : 0);
    EXPECT_EQ(g_nDataServiceSocketId >= 0, c.accepted);
    EXPECT_EQ(log().find("peer refused") != std::string::npos, !c.accepted);
    ASSERT_TRUE(router_->accept());
    tncDataServiceEnd();
  }
  env_.unset("HANDSET_SYNC_ROUTER_USER");
  // By default the router's user after its privilege drop, not root.
  EXPECT_EQ(tncDataServicePeerAllowed(1000), true);
  EXPECT_EQ(tncDataServicePeerAllowed(0), false);
}

TEST_F(DataService, StartFailsWithErrorWhenNoRouterListens) {
  delete router_;
  router_ = new fake_router::FakeRouter(root_ + "/elsewhere", 100);
  tncObexAdapterEventHandler(10, 0);
  EXPECT_FALSE(tncObexAdapterIsRunning());
  std::string text = log();
  EXPECT_NE(text.find("connect error"), std::string::npos);
  EXPECT_NE(text.find("tncDataServiceStart error"), std::string::npos);
}

}  // namespace
