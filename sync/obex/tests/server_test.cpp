// The server's requests and responses byte for byte.
#include "obex_fixture.h"
#include "smlds_obex_services.h"
#include "tnc_message.h"

using namespace obex_client;

namespace {

class Server : public ObexTest {
 protected:
  void SetUp() override {
    ObexTest::SetUp();
    connectService();
  }
  Response connectWith(uint16_t max, const Bytes &target = {}) {
    deliver(connectRequest(max, target));
    std::vector<Bytes> out = sent();
    EXPECT_EQ(out.size(), 1u);
    // With no answer the EXPECT above has already failed the test; the default Response keeps
    // out[0] from being read in an empty vector.
    return out.empty() ? Response() : parseResponse(out[0], true);
  }
  // A reply of `n` pattern bytes for the next GET.
  void replyWith(size_t n, TncDataBuffer *params = nullptr) {
    g_services.getReply = [n, params](TncDataBuffer *body, TncDataBuffer *replyParams) {
      Bytes b = pattern(n);
      tncBufferAppend(body, b.data(), static_cast<uint32_t>(b.size()));
      if (params)
        tncBufferAppend(replyParams, tncBufferGetData(params, 0), tncBufferGetLength(params));
      // The return value is the total that the Length header announces. It equals the body here,
      // but a handler may announce more than it has put in the buffer so far.
      return static_cast<uint32_t>(n);
    };
  }
  // GETs until the reply ends; every response packet.
  std::vector<Bytes> getAll(const Bytes &first) {
    std::vector<Bytes> all;
    Bytes request = first;
    // The cap ends the loop if the server answers Continue forever. It also limits the replies a
    // test can fetch: one that needs more than 100 GETs would come back cut short.
    for (int round = 0; round < 100; ++round) {
      deliver(request);
      std::vector<Bytes> out = sent();
      if (out.empty()) break;
      all.insert(all.end(), out.begin(), out.end());
      if (out.back()[0] != kContinue) break;
      request = PacketBuilder(kGetFinal).build();
    }
    return all;
  }
  // A bare refusal: code 0xC6 and the packet length 3, with no headers.
  const Bytes kRefused = {0xC6, 0x00, 0x03};
};

TEST_F(Server, ConnectAnswersWithTheExactResponse) {
  std::string target = "SYNCML-SYNC";  // 11 bytes
  deliver(connectRequest(0x2000, Bytes(target.begin(), target.end())));
  // The length 0x1A is 26: 7 bytes of code, length, version, flags and maximum packet, 5 of
  // connection id, and 14 of Who (3 of header plus the 11 target bytes).
  Bytes expected = {0xA0, 0x00, 0x1A, 0x10, 0x00, 0x20, 0x00, 0xCB,
                    0x00, 0x00, 0x00, 0x01, 0x4A, 0x00, 0x0E};
  expected.insert(expected.end(), target.begin(), target.end());
  EXPECT_EQ(sent(), std::vector<Bytes>{expected});
  EXPECT_EQ(ws()->connection->state, 1u);
  pump();
  EXPECT_EQ(posted(TNC_MSG_OBEX_ADAPTER_EVENT, 3, 0), 1u);
}

TEST_F(Server, ConnectMaximumPacketTable) {
  struct Case {
    uint16_t pc;
    uint16_t answered;
  } cases[] = {{0x2000, 0x2000}, {0xFFFF, 10240}, {10240, 10240}, {255, 255}, {100, 255}, {0, 255}};
  // The answer is the PC's size held between 255 and 10240: 0xFFFF comes down to 10240, 100 and 0
  // go up to 255, and 0x2000 passes unchanged.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pc);
    // CONNECT writes the agreed size back here, so without the reset a row would start from the
    // size of the row before it.
    ws()->target->maxPacket = 10240;  // as a new workspace has it
    Response r = connectWith(c.pc);
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.maxPacket, c.answered);
    EXPECT_EQ(ws()->target->maxPacket, c.answered);
  }
}

TEST_F(Server, WhoEchoesTheTargetUpToItsFirstZero) {
  Response r = connectWith(0x2000);
  // Without a target the Who header is still sent, only empty.
  ASSERT_NE(r.find(kWho), nullptr);
  EXPECT_TRUE(r.find(kWho)->value.empty());
  r = connectWith(0x2000, {'a', 'b', 0, 'c'});
  ASSERT_NE(r.find(kWho), nullptr);
  EXPECT_EQ(r.find(kWho)->value, Bytes({'a', 'b'}));
}

TEST_F(Server, ATargetThatCannotFitTheResponseIsRefusedNotWrapped) {
  // The echoed target alone would make a header of 403 bytes, over the agreed 300, so the CONNECT
  // fails and the state stays 0.
  deliver(connectRequest(300, Bytes(400, 'T')));
  EXPECT_EQ(sent(), std::vector<Bytes>{kRefused});
  EXPECT_EQ(ws()->connection->state, 0u);
}

TEST_F(Server, RequestsBeforeConnectAreRefused) {
  for (const Bytes &request : {PacketBuilder(kGetFinal).build(), PacketBuilder(kPutFinal).build(),
                               disconnectRequest(), abortRequest()}) {
    SCOPED_TRACE(request[0]);
    deliver(request);
    EXPECT_EQ(sent(), std::vector<Bytes>{kRefused});
  }
  deliver({0x84, 0x00, 0x03});  // SETPATH is not served even when connected
  EXPECT_EQ(sent(), std::vector<Bytes>{kRefused});
}

TEST_F(Server, GetReplyOf25000BytesGoesOutInThreeChunks) {
  connectWith(0xFFFF);
  replyWith(25000);
  std::vector<Bytes> out = getAll(PacketBuilder(kGetFinal).text(kType, "m-obex/x", true).build());
  // The offer of 0xFFFF was answered with 10240. Two such packets hold at most 20480 bytes, so
  // 25000 need a third.
  ASSERT_EQ(out.size(), 3u);
  Bytes body;
  for (size_t i = 0; i < out.size(); ++i) {
    SCOPED_TRACE(i);
    Response r = parseResponse(out[i]);
    ASSERT_TRUE(r.valid);
    EXPECT_LE(out[i].size(), 10240u);
    EXPECT_EQ(r.code, i < 2 ? kContinue : kSuccess);
    // Length and Type describe the whole reply, so they go out once, in the first packet; the
    // later ones have room for more body.
    EXPECT_EQ(r.find(kLength) != nullptr, i == 0);
    EXPECT_EQ(r.find(kType) != nullptr, i == 0);
    Bytes b = r.body();
    body.insert(body.end(), b.begin(), b.end());
  }
  EXPECT_EQ(parseResponse(out[0]).find(kLength)->number, 25000u);
  // In a GET reply the Type value keeps its terminating zero, 9 bytes for 8 characters.
  EXPECT_EQ(parseResponse(out[0]).find(kType)->value,
            Bytes({'m', '-', 'o', 'b', 'e', 'x', '/', 'x', 0}));
  EXPECT_EQ(body, pattern(25000));
}

TEST_F(Server, GetChunksNeverExceedTheNegotiatedSize) {
  for (uint16_t max : {0x2000, 255, 256, 1000}) {
    SCOPED_TRACE(max);
    ws()->target->maxPacket = 10240;
    connectWith(max);
    // At 255 bytes a packet holds at most 249 of body after 3 bytes of packet header and 3 of body
    // header, so 20000 bytes take at least 81 packets. A larger reply could run into the 100
    // rounds of getAll.
    replyWith(20000);
    std::vector<Bytes> out = getAll(PacketBuilder(kGetFinal).text(kType, "m-obex/x", true).build());
    Bytes body;
    for (const Bytes &p : out) {
      EXPECT_LE(p.size(), max);
      Bytes b = parseResponse(p).body();
      body.insert(body.end(), b.begin(), b.end());
    }
    EXPECT_EQ(body, pattern(20000));
    EXPECT_EQ(out.back()[0], kSuccess);
  }
}

TEST_F(Server, GetHeadersThatCannotFitAreRefusedNotWrapped) {
  connectWith(255);
  TncDataBuffer *params = nullptr;
  tncBufferCreate(&params, 400);
  // 300 bytes make a header of 303, more than the 255 agreed, and a header cannot be split over
  // packets.
  Bytes big(300, 'p');
  tncBufferAppend(params, big.data(), 300);
  replyWith(10, params);
  deliver(PacketBuilder(kGetFinal).text(kType, "m-obex/x", true).build());
  // The reply handler holds this pointer, so the buffer may go only after deliver() has run the
  // handler.
  tncBufferDelete(params);
  EXPECT_EQ(sent(), std::vector<Bytes>{kRefused});
  // The refused reply leaves no total behind, so a later GET does not find a reply half sent.
  EXPECT_EQ(ws()->target->totalLength, 0u);
}

TEST_F(Server, PutWithoutLengthContinuesUntilTheFinalPacket) {
  connectWith(0x2000);
  deliver(PacketBuilder(kPut).text(kType, "m-obex/x", true).bytes(kBody, {1, 2}).build());
  deliver(PacketBuilder(kPut).bytes(kBody, {3}).build());
  EXPECT_EQ(sent(), (std::vector<Bytes>{{0x90, 0x00, 0x03}, {0x90, 0x00, 0x03}}));
  // The packets without the final bit are only collected. The handler runs at the final one, with
  // state 3, the joined body and the type from the first packet.
  EXPECT_EQ(g_services.count("put"), 0u);
  deliver(PacketBuilder(kPutFinal).bytes(kEndOfBody, {4}).build());
  ASSERT_EQ(g_services.count("put"), 1u);
  EXPECT_EQ(g_services.calls.back().state, 3u);
  EXPECT_EQ(g_services.calls.back().body, Bytes({1, 2, 3, 4}));
  EXPECT_EQ(g_services.calls.back().type, "m-obex/x");
}

TEST_F(Server, PutResponseCarriesTypeParametersLengthAndBody) {
  connectWith(0x2000);
  g_services.putReply = [](TncDataBuffer *body, TncDataBuffer *params) {
    tncBufferAppendString(body, "OK");
    // The length is given because the value is two zero bytes, which a string append would take as
    // empty.
    tncBufferAppend(params, "\x00\x00", 2);
  };
  deliver(PacketBuilder(kPutFinal).text(kType, "m-obex/x", true).bytes(kEndOfBody, {1}).build());
  Bytes expected = {0xA0, 0x00, 0x1A, 0x42, 0x00, 0x0B, 'm',  '-',  'o',  'b',
                    'e',  'x',  '/',  'x',  0x4C, 0x00, 0x05, 0x00, 0x00, 0xC3,
                    0x00, 0x00, 0x00, 0x02, 0x49, 0x00, 0x05, 'O',  'K'};
  // The sum is 3 + 11 + 5 + 5 + 5 = 29, or 0x1D. Unlike in a GET reply, the Type value here has no
  // terminating zero, hence its header length of 0x0B.
  expected[2] = static_cast<uint8_t>(expected.size());
  EXPECT_EQ(sent(), std::vector<Bytes>{expected});
}

TEST_F(Server, APutResponseThatDoesNotFitOnePacketIsRefused) {
  connectWith(255);
  g_services.putReply = [](TncDataBuffer *body, TncDataBuffer *) {
    Bytes b = pattern(400);
    tncBufferAppend(body, b.data(), 400);
  };
  deliver(PacketBuilder(kPutFinal).text(kType, "m-obex/x", true).bytes(kEndOfBody, {1}).build());
  // A PUT response is not spread over several packets as a GET reply is, so 400 bytes of body at a
  // size of 255 are refused and logged.
  EXPECT_EQ(sent(), std::vector<Bytes>{kRefused});
  EXPECT_NE(log().find("PUT response does not fit 255 bytes"), std::string::npos);
}

TEST_F(Server, FileWriteRaisesPartialDeliveriesOnceTenKilobytesAreBuffered) {
  connectWith(0x2000);
  Bytes chunk = pattern(4000);
  std::vector<uint32_t> partialAt;
  deliver(PacketBuilder(kPut)
              .text(kType, "M-OBEX/FS/FILE_WRITE", true)
              .u32(kLength, 50000)
              .bytes(kBody, chunk)
              .build());
  for (int i = 0; i < 5; ++i) {
    size_t before = g_services.calls.size();
    deliver(PacketBuilder(kPut).bytes(kBody, chunk).build());
    if (g_services.calls.size() > before) partialAt.push_back(g_services.calls.back().state);
  }
  // 8000 bytes after the second packet, 12000 after the third, and the
  // stand-in handler takes nothing, so each later packet delivers again.
  EXPECT_EQ(partialAt, (std::vector<uint32_t>{2, 2, 2, 2}));
  for (const Bytes &r : sent()) EXPECT_EQ(r, Bytes({0x90, 0x00, 0x03}));
}

TEST_F(Server, PutBodiesPastTheCapAreDroppedAndReported) {
  env_.set("HANDSET_SYNC_PUT_BODY_MAX", "5000");
  connectWith(0x2000);
  Bytes chunk = pattern(4000);
  struct Row {
    const char *type;
    int32_t cut;
    size_t body;  // bytes handed over at the final packet
  } rows[] = {{"m-obex/fs/file_copy", 1, 0},
              {"m-obex/x", 0, 4000},  // the next PUT starts whole again
              {"m-obex/fs/file_write", 0, 12000}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.type);
    g_services.reset();
    bool big = r.body != 4000;
    deliver(PacketBuilder(kPut).text(kType, r.type, true).bytes(kBody, chunk).build());
    if (big) deliver(PacketBuilder(kPut).bytes(kBody, chunk).build());
    deliver(PacketBuilder(kPutFinal).bytes(kEndOfBody, big ? chunk : Bytes()).build());
    ASSERT_FALSE(g_services.calls.empty());
    const ServiceCall &last = g_services.calls.back();
    EXPECT_EQ(last.state, 3u);
    EXPECT_EQ(last.bodyCut, r.cut);
    EXPECT_EQ(last.body.size(), r.body);
    std::vector<Bytes> out = sent();
    ASSERT_FALSE(out.empty());
    for (size_t i = 0; i + 1 < out.size(); ++i) EXPECT_EQ(out[i], Bytes({0x90, 0x00, 0x03}));
    // The PC sees success even when the body was dropped; only the handler learns of the cut,
    // through bodyCut.
    EXPECT_EQ(out.back()[0], 0xA0);
  }
}

TEST_F(Server, DispatchersLearnTheGetKindAndTheNameLength) {
  connectWith(0x2000);
  g_services.getReply = [](TncDataBuffer *body, TncDataBuffer *) {
    Bytes b = pattern(8500);  // more than one packet, less than announced
    tncBufferAppend(body, b.data(), static_cast<uint32_t>(b.size()));
    return 9000u;
  };
  Bytes utf16 = {0x00, 'a', 0x00, '/', 0x00, 'b', 0x00, 0x00};
  deliver(PacketBuilder(kGetFinal)
              .text(kType, "m-obex/fs/file_read", true)
              .bytes(kName, utf16)
              .build());
  sent();
  deliver(PacketBuilder(kGetFinal).build());
  std::vector<ServiceCall> gets;
  for (const ServiceCall &c : g_services.calls)
    if (c.what == "get") gets.push_back(c);
  ASSERT_EQ(gets.size(), 2u);
  // Kind 1 is the first GET of a reply and kind 2 a follow-up for the rest.
  EXPECT_EQ(gets[0].getKind, 1u);
  EXPECT_EQ(gets[1].getKind, 2u);
  // The length counts bytes, not characters, and includes the two-byte terminator: 8 for "a/b".
  EXPECT_EQ(gets[0].nameLength, utf16.size());
  EXPECT_EQ(g_tMObexRequestInfo.getKind, 0u);  // cleared after the call
}

TEST_F(Server, TypeComparisonsStayInsideTheValue) {
  connectWith(0x2000);
  // No terminator in the value, and a longer name that only begins alike.
  Bytes type = {'m', '-', 'o', 'b', 'e', 'x', '/', 'f', 's', '/', 'f',
                'i', 'l', 'e', '_', 'w', 'r', 'i', 't', 'e', 'X'};
  deliver(PacketBuilder(kPut)
              .bytes(kType, type)
              .u32(kLength, 50000)
              .bytes(kBody, pattern(6000))
              .build());
  deliver(PacketBuilder(kPut).bytes(kBody, pattern(6000)).build());
  // 12000 bytes are buffered by now, so a comparison of only the first 20 characters would have
  // taken this for file_write and raised a partial delivery.
  EXPECT_EQ(g_services.count("put"), 0u);
  EXPECT_STREQ(ws()->target->type, "m-obex/fs/file_writeX");
}

TEST_F(Server, UserHeaderSetsTheSessionModeAndAnOversizeOneRefusesThePut) {
  connectWith(0x2000);
  struct Case {
    std::string value;
    int32_t mode;
  } cases[] = {{"SYNCML-DS", 1}, {"KESTRA-LOG", 2}, {"syncml-ds", 0}, {"SYNCML-D", 0}};
  // The mode is set only when the whole value matches, case included, so "SYNCML-D" and
  // "syncml-ds" leave it at 0. The reset in the loop keeps a row from passing on the mode of the
  // last.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    ws()->mode = 0;
    deliver(PacketBuilder(kPut).text(kUserMode, c.value, false).build());
    EXPECT_EQ(ws()->mode, c.mode);
  }
  // Discards the answers to the four PUTs above, so that the next check sees only the refusal.
  sent();
  ws()->mode = 0;
  deliver(PacketBuilder(kPut).bytes(kUserMode, Bytes(297, 'S')).build());  // 300-byte header
  EXPECT_EQ(sent(), std::vector<Bytes>{kRefused});
}

TEST_F(Server, AbortStoresItsHeadersAndAnswersSuccess) {
  connectWith(0x2000);
  deliver(abortRequest("m-obex/sms/load"));
  EXPECT_EQ(sent(), std::vector<Bytes>{Bytes({0xA0, 0x00, 0x03})});
  // The type of the abort is stored in the workspace like that of a GET or PUT, which tells the
  // abort handler what is being given up.
  EXPECT_STREQ(ws()->target->type, "m-obex/sms/load");
  EXPECT_EQ(g_services.count("abort"), 1u);
}

}  // namespace
