// The adapter's routing between the OBEX session, the SyncML DS session and
// the m-obex handlers, with the whole start on event 10.
#include "obex_fixture.h"
#include "tnc_message.h"
#include "tnc_obex_adapter.h"
#include "tnc_timer.h"

using namespace obex_client;

namespace {

class Adapter : public ObexTest {
 protected:
  void SetUp() override {
    ObexTest::SetUp();
    startService();
    std::vector<Bytes> r = exchange(connectRequest(0x2000));
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0][0], kSuccess);
  }
  // Opens the SyncML DS session: the user header and the first PUT.
  void openSyncml() {
    Bytes put = PacketBuilder(kPutFinal)
                    .text(kUserMode, "SYNCML-DS", false)
                    .bytes(kEndOfBody, {'Z', 'E', 'R', 'O'})
                    .build();
    EXPECT_EQ(exchange(put), std::vector<Bytes>{Bytes({0xA0, 0x00, 0x03})});
  }
};

TEST_F(Adapter, StartOpensTheStoresAndSyncmlHeaderMarksTheSession) {
  EXPECT_EQ(g_services.count("dbstart"), 1u);
  openSyncml();
  EXPECT_EQ(ws()->syncFlag, 1);
  EXPECT_EQ(ws()->mode, 0);
  EXPECT_NE(log().find("tncObexAdapterEventHandler sync start"), std::string::npos);
  ASSERT_EQ(g_services.count("zero"), 1u);
  // The zero packet did not parse: the flag stays, no agent start, no timer.
  EXPECT_EQ(g_services.count("startsync"), 0u);
  EXPECT_EQ(tncObexAdapterNoStartTimer(), 0u);
  EXPECT_EQ(g_services.count("put"), 0u);
}

TEST_F(Adapter, SyncmlMessagesTravelAsPutAndGetBodies) {
  g_services.zeroResult = 0;
  openSyncml();
  EXPECT_EQ(g_services.calls.back().what, "startsync");
  EXPECT_EQ(g_services.calls.back().state, (3u << 16) | (2u << 8) | 5u);
  ASSERT_NE(tncObexAdapterNoStartTimer(), 0u);

  // The transport connects in time: the timer stops.
  TncTransportInfo info = {};
  info.appType = 1;
  tncBufferCreate(&info.sendBuffer, 64);
  tncBufferCreate(&info.receiveBuffer, 64);
  EXPECT_EQ(tncObexAdapterConnect(&info), 0);
  EXPECT_EQ(tncObexAdapterNoStartTimer(), 0u);
  pump();
  EXPECT_EQ(posted(TNC_MSG_TRANSPORT_EVENT, 1, 5), 1u);

  // A server message by PUT reaches the transport.
  Bytes message = pattern(3000);
  EXPECT_EQ(exchange(PacketBuilder(kPutFinal).bytes(kEndOfBody, message).build()),
            std::vector<Bytes>{Bytes({0xA0, 0x00, 0x03})});
  EXPECT_EQ(posted(TNC_MSG_TRANSPORT_EVENT, 1, 7), 1u);
  uint32_t length = 0;
  EXPECT_EQ(tncObexAdapterRecevie(&info, &length), 0);
  EXPECT_EQ(length, 3000u);
  EXPECT_EQ(bytesOf(info.receiveBuffer), message);

  // A GET before the reply is ready waits; the reply goes when it is queued.
  router_->send(PacketBuilder(kGetFinal).build());
  pumpNext();
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(g_services.count("get"), 0u);
  tncBufferAppendString(info.sendBuffer, "reply");
  EXPECT_EQ(tncObexAdapterSend(&info), 0);
  std::vector<Bytes> out = sent();
  ASSERT_EQ(out.size(), 1u);
  Response r = parseResponse(out[0]);
  EXPECT_EQ(r.code, kSuccess);
  EXPECT_EQ(r.find(kType), nullptr);  // no Type header in a SyncML session
  EXPECT_EQ(r.body(), Bytes({'r', 'e', 'p', 'l', 'y'}));
  pump();
  EXPECT_EQ(posted(TNC_MSG_TRANSPORT_EVENT, 1, 6), 1u);

  // ABORT leaves the SyncML session.
  EXPECT_EQ(exchange(abortRequest()), std::vector<Bytes>{Bytes({0xA0, 0x00, 0x03})});
  EXPECT_EQ(posted(TNC_MSG_TRANSPORT_EVENT, 1, 9), 1u);
  EXPECT_EQ(ws()->syncFlag, 0);
  tncBufferDelete(info.sendBuffer);
  tncBufferDelete(info.receiveBuffer);
}

TEST_F(Adapter, NoStartTimerGivesTheSessionBackToTheMobexHandlers) {
  g_services.zeroResult = 0;
  openSyncml();
  uint16_t timer = tncObexAdapterNoStartTimer();
  ASSERT_NE(timer, 0u);
  for (uint32_t i = 0; i < TNC_OBEX_NO_START_TICKS; ++i) tncTimerTick();
  // The timer thread only posted; the session is untouched until the task
  // thread runs the event.
  EXPECT_EQ(ws()->syncFlag, 1);
  pump();
  EXPECT_EQ(posted(TNC_MSG_OBEX_ADAPTER_EVENT, 12, timer), 1u);
  EXPECT_EQ(ws()->syncFlag, 0);
  EXPECT_EQ(tncObexAdapterNoStartTimer(), 0u);
  for (uint32_t i = 0; i < TNC_OBEX_NO_START_TICKS; ++i) tncTimerTick();
  EXPECT_EQ(pump(), 0u);  // it fired once

  exchange(PacketBuilder(kPutFinal).text(kType, "m-obex/x", true).bytes(kEndOfBody, {1}).build());
  EXPECT_EQ(g_services.count("put"), 1u);
}

TEST_F(Adapter, MobexPutAndGetGoToTheHandlersWithTheirHeaders) {
  g_services.putReply = [](TncDataBuffer *, TncDataBuffer *params) {
    tncBufferAppend(params, "\x00\x02", 2);
  };
  Bytes put = PacketBuilder(kPutFinal)
                  .text(kType, "m-obex/contacts/create", true)
                  .bytes(kAppParams, {7, 7})
                  .bytes(kEndOfBody, {'v', 'c'})
                  .build();
  std::vector<Bytes> out = exchange(put);
  ASSERT_EQ(g_services.count("put"), 1u);
  const ServiceCall &c = g_services.calls.back();
  EXPECT_EQ(c.type, "m-obex/contacts/create");
  EXPECT_EQ(c.appParams, Bytes({7, 7}));
  EXPECT_EQ(c.body, Bytes({'v', 'c'}));
  EXPECT_EQ(parseResponse(out[0]).find(kAppParams)->value, Bytes({0, 2}));

  g_services.getReply = [](TncDataBuffer *body, TncDataBuffer *) {
    tncBufferAppendString(body, "list");
    return 4u;
  };
  out = exchange(PacketBuilder(kGetFinal).text(kType, "m-obex/contacts/load", true).build());
  EXPECT_EQ(g_services.calls.back().type, "m-obex/contacts/load");
  EXPECT_EQ(parseResponse(out[0]).body(), Bytes({'l', 'i', 's', 't'}));
}

TEST_F(Adapter, AbortInTheMiddleOfAGetResetsTheReply) {
  g_services.getReply = [](TncDataBuffer *body, TncDataBuffer *) {
    Bytes b = pattern(25000);
    tncBufferAppend(body, b.data(), 25000);
    return 25000u;
  };
  std::vector<Bytes> out =
      exchange(PacketBuilder(kGetFinal).text(kType, "m-obex/fs/file_read", true).build());
  ASSERT_EQ(out[0][0], kContinue);
  EXPECT_EQ(exchange(abortRequest()), std::vector<Bytes>{Bytes({0xA0, 0x00, 0x03})});
  EXPECT_EQ(g_services.count("abort"), 1u);
  EXPECT_EQ(ws()->target->totalLength, 0u);
  EXPECT_EQ(tncBufferGetLength(ws()->target->body), 0u);
  // The next GET is a new request.
  exchange(PacketBuilder(kGetFinal).text(kType, "m-obex/fs/file_read", true).build());
  EXPECT_EQ(g_services.count("get"), 2u);
}

TEST_F(Adapter, DisconnectAnswersStopsTheServiceAndTellsTheHandlers) {
  exchange(PacketBuilder(kPutFinal).text(kType, "m-obex/sms/load", true).build());
  EXPECT_EQ(exchange(disconnectRequest()), std::vector<Bytes>{Bytes({0xA0, 0x00, 0x03})});
  EXPECT_FALSE(tncObexAdapterIsRunning());
  EXPECT_EQ(ws(), nullptr);
  ASSERT_EQ(g_services.count("disconnect"), 1u);
  EXPECT_EQ(g_services.calls.back().type, "m-obex/sms/load");
  EXPECT_TRUE(router_->waitClosed());
  // Late events find no workspace and are dropped.
  tncObexAdapterEventHandler(11, 1);
  EXPECT_NE(log().find("tncObexAdapterEventHandler ptObexWorkSpace=NULL"), std::string::npos);
}

TEST_F(Adapter, ASecondStartReplacesTheSession) {
  tncObexAdapterEventHandler(10, 0);
  ASSERT_TRUE(router_->accept());
  EXPECT_EQ(router_->atResult(), "\r\nOK\r\n");
  EXPECT_NE(log().find("obex runging.."), std::string::npos);
  EXPECT_EQ(ws()->connection->state, 0u);
  std::vector<Bytes> r = exchange(connectRequest(0x2000));
  EXPECT_EQ(r[0][0], kSuccess);
  EXPECT_EQ(g_services.count("dbstart"), 1u);  // the stores were open already
}

TEST_F(Adapter, EndOfAReplacedSessionLeavesTheNewSessionRunning) {
  // The old session's DISCONNECT is answered and its end queued; a start
  // that came in meanwhile runs first.
  feed(disconnectRequest());
  tncObexAdapterEventHandler(1, 0);
  tncObexAdapterEventHandler(10, 0);
  ASSERT_TRUE(router_->accept());
  EXPECT_EQ(router_->atResult(), "\r\nOK\r\n");
  pump();
  EXPECT_NE(log().find("end of a replaced session"), std::string::npos);
  ASSERT_TRUE(tncObexAdapterIsRunning());
  std::vector<Bytes> r = exchange(connectRequest(0x2000));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][0], kSuccess);
  EXPECT_EQ(exchange(disconnectRequest()), std::vector<Bytes>{Bytes({0xA0, 0x00, 0x03})});
  EXPECT_FALSE(tncObexAdapterIsRunning());
}

}  // namespace
