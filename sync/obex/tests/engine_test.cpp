// Packet completion in the engine: what is handled, what waits and what is
// dropped, whatever pieces the bytes arrive in.
#include "obex_fixture.h"
#include "obex_stream_cases.h"
#include "tnc_data_service.h"
#include "tnc_message.h"

using namespace obex_client;

namespace {

const Bytes kConnect12 = connectRequest(0x2000, {'a', 'b'});  // 7 + 5 = 12 bytes
const Bytes kDisconnect = {0x81, 0x00, 0x03};

class Engine : public ObexTest {
 protected:
  void SetUp() override {
    ObexTest::SetUp();
    connectService();
  }
  size_t held() const { return tncBufferGetLength(ws()->connection->receive); }
};

TEST_F(Engine, ConnectInPiecesOfFiveAndSevenIsHandledOnceAfterTheSecond) {
  ASSERT_EQ(kConnect12.size(), 12u);
  feed(Bytes(kConnect12.begin(), kConnect12.begin() + 5));
  tncObexAdapterEventHandler(1, 0);  // an event with the first piece only
  pump();
  EXPECT_TRUE(sent().empty());
  deliver(Bytes(kConnect12.begin() + 5, kConnect12.end()));
  std::vector<Bytes> out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0][0], 0xA0);
  EXPECT_EQ(ws()->connection->state, 1u);
  EXPECT_EQ(held(), 0u);
}

TEST_F(Engine, TwoPacketsInOneReadAreBothHandled) {
  Bytes get = PacketBuilder(kGetFinal).text(kType, "m-obex/x", true).build();
  feed(concat({kConnect12, get}));
  // The first event handles CONNECT and posts itself again for the GET.
  TncMessage *m = tncMessageGet();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->id, TNC_MSG_OBEX_ADAPTER_EVENT);
  tncMessageFree(m);
  tncObexAdapterEventHandler(1, 0);
  EXPECT_EQ(sent().size(), 1u);
  EXPECT_EQ(held(), get.size());
  pump();
  EXPECT_EQ(g_services.count("get"), 1u);
  EXPECT_EQ(held(), 0u);
}

TEST_F(Engine, APacketCutAfterAnotherIsCompletedByTheNextReceive) {
  // CONNECT and the first 4 bytes of a PUT arrive together; the rest of the
  // PUT, whose own bytes 1-2 mean nothing, arrives later.
  Bytes put =
      PacketBuilder(kPutFinal).text(kType, "m-obex/x", true).bytes(kEndOfBody, {9, 9}).build();
  deliver(concat({kConnect12, Bytes(put.begin(), put.begin() + 4)}));
  EXPECT_EQ(sent().size(), 1u);
  EXPECT_EQ(g_services.count("put"), 0u);
  deliver(Bytes(put.begin() + 4, put.end()));
  ASSERT_EQ(g_services.count("put"), 1u);
  EXPECT_EQ(g_services.calls.back().body, Bytes({9, 9}));
}

TEST_F(Engine, BytesThatStartNoPacketAreDroppedWithoutResponse) {
  deliver(kConnect12);
  sent();
  for (uint8_t first : {0x00, 0x10, 0x20, 0x60}) {
    SCOPED_TRACE(first);
    deliver({first, 0x00, 0x05, 0x01, 0x02});
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(held(), 0u);
  }
  // The session goes on.
  deliver(kDisconnect);
  EXPECT_EQ(sent(), std::vector<Bytes>{Bytes({0xA0, 0x00, 0x03})});
}

TEST_F(Engine, AtTextEndsTheSessionAtOnceAndEmptiesTheBuffer) {
  deliver(kConnect12);
  sent();
  std::string stop = "AT+SYNCML=MOBEXSTOP\r";
  deliver(Bytes(stop.begin(), stop.end()));
  EXPECT_EQ(sent(), std::vector<Bytes>{Bytes({0xA0, 0x00, 0x03})});
  EXPECT_EQ(ws()->connection->state, 2u);
  EXPECT_EQ(posted(TNC_MSG_OBEX_ADAPTER_EVENT, 4, tncObexEngineSession()), 1u);
  EXPECT_EQ(held(), 0u);
}

TEST_F(Engine, AtTextIsDroppedWholeWhateverItsSecondAndThirdBytesSay) {
  // Found by fuzzing: '~' followed by zeros read as a length of 0.
  Bytes text = {0x7E, 0x00, 0x00, 0x00, 0x00, 0x81, 0x00, 0x03};
  deliver(text);
  EXPECT_EQ(sent(), std::vector<Bytes>{Bytes({0xC6, 0x00, 0x03})});  // not connected
  EXPECT_EQ(held(), 0u);
  EXPECT_EQ(pump(), 0u);
}

TEST_F(Engine, MalformedLengthsAreRefusedAndDoNotBlockWhatFollows) {
  deliver(kConnect12);
  sent();
  struct Case {
    const char *name;
    Bytes packet;
  } cases[] = {
      {"PUT declaring 0 bytes", {0x82, 0x00, 0x00}},
      {"GET declaring 2 bytes", {0x83, 0x00, 0x02, 0x42}},
      {"CONNECT declaring 5 bytes", {0x80, 0x00, 0x05, 0x10, 0x00}},
      {"CONNECT declaring 6 bytes", {0x80, 0x00, 0x06, 0x10, 0x00, 0x20}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    posted_.clear();
    deliver(c.packet);
    EXPECT_EQ(sent(), std::vector<Bytes>{Bytes({0xC6, 0x00, 0x03})});
    EXPECT_EQ(held(), 0u);
    EXPECT_EQ(posted(TNC_MSG_OBEX_ADAPTER_EVENT, 9, 0), 1u);
  }
  deliver(kDisconnect);
  EXPECT_EQ(sent(), std::vector<Bytes>{Bytes({0xA0, 0x00, 0x03})});
}

// The same streams as the router's boundary follower is tested with: after
// each chunk nothing waits exactly at a boundary, and every packet taken is
// answered once.
class EngineStream : public Engine, public ::testing::WithParamInterface<ObexStreamCase> {
 protected:
  // Bytes held for a packet still to complete, in the engine or before it.
  size_t waiting() {
    TncDataBuffer *b = nullptr;
    tncBufferCreate(&b, 16);
    uint32_t n = tncDataServiceReceive(b);
    tncDataServiceGiveBack(tncBufferGetData(b, 0), n);
    tncBufferDelete(b);
    return n + held();
  }
};

TEST_P(EngineStream, TakesWholePacketsAndDropsMalformedOnes) {
  deliver(kConnect12);
  ASSERT_EQ(sent().size(), 1u);
  size_t answers = 0;
  for (size_t i = 0; i < GetParam().chunks.size(); ++i) {
    const std::string &c = GetParam().chunks[i];
    deliver(Bytes(c.begin(), c.end()));
    answers += sent().size();
    EXPECT_EQ(waiting() == 0, GetParam().boundaryAfter[i]) << "after chunk " << i;
  }
  EXPECT_EQ(answers, GetParam().packets);
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineStream, ::testing::ValuesIn(obexStreamCases()),
                         [](const ::testing::TestParamInfo<ObexStreamCase> &i) {
                           return obexStreamCaseName(i.param);
                         });

TEST_F(Engine, NothingIsHandledAfterDisconnect) {
  deliver(kConnect12);
  deliver(kDisconnect);
  sent();
  feed(kConnect12);
  tncObexAdapterEventHandler(1, 0);
  EXPECT_TRUE(sent().empty());
}

TEST_F(Engine, AGetReplyOfUnknownTotalThatFitsOnePacketIsContinue) {
  deliver(kConnect12);
  g_services.getReply = [](TncDataBuffer *body, TncDataBuffer *) {
    tncBufferAppendString(body, "page one");
    return 0xFFFFFFFFu;  // one page of several
  };
  deliver(PacketBuilder(kGetFinal).text(kType, "m-obex/x", true).build());
  std::vector<Bytes> out = sent();
  ASSERT_EQ(out.size(), 2u);
  Response r = parseResponse(out[1]);
  ASSERT_TRUE(r.valid);
  EXPECT_EQ(r.code, kContinue);
  ASSERT_NE(r.find(kLength), nullptr);
  EXPECT_EQ(r.find(kLength)->number, 8u);  // the page's own length
  EXPECT_EQ(r.body(), Bytes({'p', 'a', 'g', 'e', ' ', 'o', 'n', 'e'}));
}

TEST_F(Engine, PagesLargerThanAPacketEndAtTheirLastPacket) {
  deliver(kConnect12);  // packets of 0x2000 bytes
  // A page with more to come, then a last page without a Length; both take
  // two packets.
  static uint32_t calls;
  calls = 0;
  g_services.getReply = [](TncDataBuffer *body, TncDataBuffer *) {
    std::string page(9000, calls == 0 ? 'a' : 'b');
    tncBufferAppendString(body, page.c_str());
    return calls++ == 0 ? 0xFFFFFFFFu : 0u;
  };
  std::vector<uint8_t> codes;
  Bytes got;
  deliver(PacketBuilder(kGetFinal).text(kType, "m-obex/x", true).build());
  for (int round = 0; round < 8; ++round) {
    std::vector<Bytes> out = sent();
    ASSERT_FALSE(out.empty());
    Response r = parseResponse(out.back());
    codes.push_back(r.code);
    Bytes b = r.body();
    got.insert(got.end(), b.begin(), b.end());
    if (r.code != kContinue) break;
    deliver(PacketBuilder(kGetFinal).build());
  }
  EXPECT_EQ(codes, (std::vector<uint8_t>{kContinue, kContinue, kContinue, kSuccess}));
  EXPECT_EQ(got.size(), 18000u);
  EXPECT_EQ(calls, 2u);
}

TEST_F(Engine, AGetReplyGivenAfterAPutWaitsForTheGet) {
  deliver(kConnect12);
  deliver(PacketBuilder(kPutFinal).text(kType, "m-obex/x", true).bytes(kEndOfBody, {1}).build());
  sent();
  TncDataBuffer *reply = nullptr;
  tncBufferCreate(&reply, 16);
  tncBufferAppendString(reply, "later");
  ASSERT_TRUE(tncObexEngineResponseGet(1, reply, nullptr, 5));
  tncBufferDelete(reply);
  EXPECT_TRUE(sent().empty());
  deliver(PacketBuilder(kGetFinal).build());
  std::vector<Bytes> out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(parseResponse(out[0]).body(), Bytes({'l', 'a', 't', 'e', 'r'}));
  EXPECT_EQ(g_services.count("get"), 0u);  // the pending reply was served, no new request
}

TEST_F(Engine, ParserStopsAtHeadersThatRunPastThePacket) {
  Bytes packet = {0x82, 0x00, 0x0C, 0x42, 0x00, 0x04, 'x', 0x48, 0x00, 0x40, 'y', 'z'};
  TncObexRequest *r = tncObexEngineParsePacket(packet.data(), 12, 3);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(tncListGetCount(r->headers), 1);  // the Body claims 64 bytes
  tncObexEngineFreeRequest(r);
  // The declared length bounds the walk even when more bytes are held.
  Bytes two = {0x82, 0x00, 0x05, 0xC3, 0x00, 0x00, 0x00, 0x01};
  r = tncObexEngineParsePacket(two.data(), static_cast<uint32_t>(two.size()), 3);
  EXPECT_EQ(tncListGetCount(r->headers), 0);
  tncObexEngineFreeRequest(r);
}

}  // namespace
