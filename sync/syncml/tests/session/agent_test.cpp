// The agent's session flow on the task loop's messages, with the server's
// messages from committed fixtures (made with xml2wbxml) and an HTTP-kind
// transport that does no network input or output: what the phone sends, the
// session's end code and what the profile keeps.
#include "decode_trace.h"
#include "session_fixture.h"
#include "smlds_agent.h"
#include "smlds_agent_notify.h"
#include "smlds_file.h"
#include "task_pump.h"
#include "tnc_byteorder.h"
#include "tnc_message.h"
#include "tnc_timer.h"
#include "tnc_transport.h"

namespace {

// Stands in for the timer's thread starter and starts nothing, so no time passes until a test
// calls tncTimerTick itself.
int manualTicks(pthread_t *) {
  return 0;
}

// The helpers put an event in the queue and pump it dry. What the phone sent stays in last_ and
// the code of each session end in endCodes_, so a test can read both afterwards.
class Agent : public SessionTest {
 protected:
  Agent() {
    tncMessageQueueInit();
    tncTimerMutexInit();
    tncTimerSetThreadStarter(manualTicks);
  }
  ~Agent() override {
    // Closing can leave messages and timers behind, so both are drained while the queue and the
    // timer mutex still exist. The count check covers a test that leaves no transport open.
    if (tncTransportCount()) tncTransportNetworkClose(1);
    pump();
    while (tncTimerTick()) {
    }
    tncMessageQueueDestroy();
    tncTimerSetThreadStarter(nullptr);
    tncTimerMutexDestroy();
  }
  static Bytes fixture(const std::string &name) {
    return readFixture("session/" + name + ".wbxml");
  }
  static SmldsSyncInfo profile5() {
    SmldsSyncInfo info;
    // Reads a fresh copy on each call, so a copy taken earlier stays a snapshot that a test can
    // compare with the profile as it stands later.
    smldsFileRead(7, -1, sizeof info, &info);
    return info;
  }
  // The zero packet, then the session up to the first message.
  void start(const std::string &zero) {
    TncDataBuffer *b = buffer(fixture(zero));
    ASSERT_EQ(smldsAgentHandleZeroPacket(b, 5), 0);
    tncBufferDelete(b);
    // The profile is read back after the zero packet and written with just the transport changed,
    // so the databases the packet enabled stay as stored. This has to happen before the start
    // request is pumped, because the session then opens its transport.
    SmldsSyncInfo info = profile5();
    info.transport = 3;  // HTTP without network: the test is the wire
    smldsFileWrite(7, -1, sizeof info, &info);
    smldsAgentPostStartSync(3, 2, 5);
    pump();
    ASSERT_NE(tncTransportGetTransportInfo(1), nullptr);
    tncMessageSend(TNC_MSG_TRANSPORT_EVENT, 1, TNC_TRANSPORT_EVENT_CONNECTED);
    pump();
  }
  static TncDataBuffer *buffer(const Bytes &bytes) {
    TncDataBuffer *b = nullptr;
    // The caller owns the returned buffer and releases it with tncBufferDelete.
    tncBufferCreate(&b, 64);
    tncBufferAppend(b, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return b;
  }
  // The server's message arrives; returns the phone's answer (empty: none).
  std::vector<std::string> answer(const std::string &name) {
    TncTransportInfo *info = tncTransportGetTransportInfo(1);
    EXPECT_NE(info, nullptr);
    if (!info) return {};
    // Emptied first, so that bytes found after the pump belong to the answer. The received bytes
    // must also be in their buffer before the event is handled, since the event itself carries no
    // data.
    tncBufferReset(info->sendBuffer);
    Bytes bytes = fixture(name);
    tncBufferAppend(info->receiveBuffer, bytes.data(), static_cast<uint32_t>(bytes.size()));
    tncMessageSend(TNC_MSG_TRANSPORT_EVENT, 1, TNC_TRANSPORT_EVENT_RECEIVED);
    return pump();
  }
  // Runs the task loop's messages until none is left; the trace of the
  // phone's last message sent meanwhile.
  std::vector<std::string> pump() {
    std::vector<std::string> sent;
    runTaskMessages([&](const TncMessage &c) {
      if (c.id == SMLDS_MSG_AGENT_EVENT && c.hParam == SMLDS_AGENT_EVENT_END)
        endCodes_.push_back(c.lParam);
      // Handling a message can close the transport, so it is looked up again for every message.
      // The return below leaves just this callback, and the loop goes on with the next message.
      TncTransportInfo *info = tncTransportCount() ? tncTransportGetTransportInfo(1) : nullptr;
      if (!info || !tncBufferGetLength(info->sendBuffer)) return;
      const uint8_t *p = tncBufferGetData(info->sendBuffer, 0);
      DecodeTrace trace;
      decodeBytes(Bytes(p, p + tncBufferGetLength(info->sendBuffer)), 3, &trace);
      sent = trace.calls;
      // Kept beside the return value because start() drops what pump() returns. A pump during
      // which nothing is sent returns an empty list but leaves last_ as it was.
      last_ = sent;
      // Without this reset the same bytes would be decoded again at the next message and counted
      // as a new answer.
      tncBufferReset(info->sendBuffer);
    });
    return sent;
  }
  static std::string find(const std::vector<std::string> &calls, const std::string &prefix) {
    for (const std::string &c : calls)
      if (c.rfind(prefix, 0) == 0) return c;
    return "";
  }
  static size_t count(const std::vector<std::string> &calls, const std::string &prefix) {
    size_t n = 0;
    for (const std::string &c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
  static std::string between(const std::string &text, const std::string &a, const std::string &b) {
    size_t i = text.find(a);
    if (i == std::string::npos) return "";
    i += a.size();
    // If b is missing, the text up to the end is returned. With "Next=20240101T000000}" and the
    // marks "Next=" and "}", the result is the 15 characters 20240101T000000.
    return text.substr(i, text.find(b, i) - i);
  }
  std::vector<uint32_t> endCodes_;
  std::vector<std::string> last_;
};

TEST_F(Agent, SlowSyncOfThreeContactsIntoAnEmptyPhone) {
  start("zero_contacts_slow");
  SmldsSyncInfo zero = profile5();
  EXPECT_EQ(tncGetLe32(zero.db[0].enabled), 1u);
  EXPECT_EQ(tncGetLe32(zero.db[1].enabled), 0u);
  std::vector<std::string> first = last_;
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first[0].find("MsgID=1 "), std::string::npos);
  EXPECT_NE(find(first, "Put{").find("./devinf12"), std::string::npos);
  std::string alert = find(first, "Alert");
  EXPECT_NE(alert.find("Data=201"), std::string::npos) << alert;
  EXPECT_NE(alert.find("Last=00000000T000000Z"), std::string::npos);
  // Remembered from the first Alert, because the profile must hold exactly this value as its
  // anchor once the session has ended well.
  std::string next = between(alert, "Next=", "}");
  EXPECT_EQ(next.size(), 15u);
  EXPECT_EQ(first.back(), "EndSyncml Final");

  std::vector<std::string> second = answer("s1_accept");
  EXPECT_NE(second[0].find("MsgID=2 "), std::string::npos);
  EXPECT_EQ(count(second, "Status"), 2u);
  EXPECT_NE(find(second, "StartSync{").find("NumberOfChanges=0"), std::string::npos);
  EXPECT_EQ(second.back(), "EndSyncml Final");

  std::vector<std::string> third = answer("s2_three_adds");
  EXPECT_EQ(count(third, "Status"), 5u);  // SyncHdr, Sync, three Adds
  size_t created = 0;
  for (const std::string &c : third) created += c.find("Cmd=Add Data=201") != std::string::npos;
  EXPECT_EQ(created, 3u);
  std::string map = find(third, "Map{");
  // Counting inside this one string proves that find() found a Map at all; an empty result would
  // count 0.
  EXPECT_EQ(count({map}, "Map{"), 1u);
  EXPECT_NE(map.find("Target{LocURI=1003}"), std::string::npos) << map;
  EXPECT_EQ(provider.snapshot().contacts.items.size(), 3u);

  // A final message with only its header: nothing more is sent, code 13.
  std::vector<std::string> none = answer("s3_header_only");
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(endCodes_, std::vector<uint32_t>{13});
  EXPECT_EQ(g_ptsmldsGlobalWorkSpace, nullptr);
  EXPECT_EQ(smldsGlobalGetSyncMode(), 0);
  SmldsSyncInfo stored = profile5();
  EXPECT_EQ(std::string(stored.db[0].anchor), next);
  EXPECT_EQ(stored.db[0].syncType, 2);
  EXPECT_EQ(stored.db[0].lastResult, 2);
  EXPECT_EQ(tncGetLe32(stored.db[0].addedCount), 3u);
  int mapped = 0;
  for (int32_t i = 0; i < 10; ++i) mapped += entry(1, i).localLuid != 0;
  EXPECT_EQ(mapped, 3);
}

TEST_F(Agent, ChallengeRepeatsTheFirstMessageOnceThenRefusal) {
  start("zero_contacts_slow");
  SmldsSyncInfo before = profile5();
  // The repeat has a new MsgID but the content of a first message: Put and one Alert, with no
  // Status for the challenge. It now carries md5 credentials, and a second challenge ends the
  // session with code 6.
  std::vector<std::string> retry = answer("s1_md5_challenge");
  ASSERT_FALSE(retry.empty());
  EXPECT_NE(retry[0].find("MsgID=2 "), std::string::npos);
  EXPECT_NE(retry[0].find("Meta{Type=syncml:auth-md5 Format=b64}"), std::string::npos) << retry[0];
  EXPECT_NE(find(retry, "Put{"), "");
  EXPECT_EQ(count(retry, "Alert"), 1u);
  EXPECT_EQ(count(retry, "Status"), 0u);
  answer("s2_md5_challenge");
  EXPECT_EQ(endCodes_, std::vector<uint32_t>{6});
  SmldsSyncInfo after = profile5();
  EXPECT_EQ(std::string(after.db[0].anchor), std::string(before.db[0].anchor));
  EXPECT_EQ(after.authType, 1);
  EXPECT_EQ(after.nonceLength, 6);
  // The nonce is raw bytes with its own length field, so the length is passed and no terminator is
  // relied on.
  EXPECT_EQ(std::string(reinterpret_cast<char *>(after.nonce), 6), "nonce1");
}

TEST_F(Agent, ZeroPacketNamingNoDatabase) {
  start("zero_unknown");
  SmldsSyncInfo zero = profile5();
  for (const SmldsSyncDbBlock &b : zero.db) EXPECT_EQ(tncGetLe32(b.enabled), 0u);
  EXPECT_EQ(count(last_, "Alert"), 0u);
  answer("s1_accept");
  EXPECT_EQ(endCodes_, std::vector<uint32_t>{5});
}

TEST_F(Agent, DisconnectAfterTheFirstAnswerResetsTheAnchors) {
  start("zero_contacts_slow");
  answer("s1_accept");
  tncMessageSend(TNC_MSG_TRANSPORT_EVENT, 1, TNC_TRANSPORT_EVENT_DISCONNECT);
  pump();
  EXPECT_EQ(endCodes_, std::vector<uint32_t>{2});
  SmldsSyncInfo stored = profile5();
  // A broken session leaves the zero anchor and sync type 3, whereas the successful one above
  // stores the new anchor and type 2.
  EXPECT_STREQ(stored.db[0].anchor, "00000000T000000Z");
  EXPECT_EQ(stored.db[0].syncType, 3);
  EXPECT_EQ(stored.db[0].lastResult, 1);
}

TEST_F(Agent, TimeOutWaitingForTheServer) {
  start("zero_contacts_slow");
  answer("s1_accept");
  TncTransportInfo *info = tncTransportGetTransportInfo(1);
  ASSERT_NE(info, nullptr);
  // The answer went out with its time-out; it expires.
  tncMessageSend(TNC_MSG_TRANSPORT_EVENT, 1, TNC_TRANSPORT_EVENT_SENDED);
  pump();
  ASSERT_NE(info->timerId, 0u);
  // The ticks run the timer down by hand. The end code is collected in pump(), so the messages
  // must be pumped once more before it can be checked.
  for (uint32_t i = 0; i < info->timeoutTicks; ++i) tncTimerTick();
  pump();
  EXPECT_EQ(endCodes_, std::vector<uint32_t>{19});
  EXPECT_STREQ(profile5().db[0].anchor, "00000000T000000Z");
}

TEST_F(Agent, ZeroPacketWhileASessionRunsIsRefused) {
  start("zero_contacts_slow");
  SmldsGlobalWorkSpace *ws = g_ptsmldsGlobalWorkSpace;
  TncDataBuffer *b = buffer(fixture("zero_unknown"));
  EXPECT_EQ(smldsAgentHandleZeroPacket(b, 5), 0x2001);
  tncBufferDelete(b);
  EXPECT_EQ(g_ptsmldsGlobalWorkSpace, ws);
  // The zero_unknown packet disables every database when it is accepted, so a value still at 1
  // shows that the refusal came before the profile was touched.
  EXPECT_EQ(tncGetLe32(profile5().db[0].enabled), 1u);
  // A start request while running is ignored.
  smldsAgentPostStartSync(3, 2, 4);
  pump();
  EXPECT_EQ(smldsAgentRunParameters()->profileIndex, 5);
}

TEST_F(Agent, ChunkedItemAcrossThreeMessages) {
  start("zero_contacts_slow");
  answer("s1_accept");
  // Each of the first two chunks is answered with status 213 and an Alert 222 asking for the next
  // message. Status 201 appears with the last chunk, when the 9000 bytes are stored as one
  // contact.
  for (const char *chunk : {"s2_chunk1", "s3_chunk2"}) {
    std::vector<std::string> a = answer(chunk);
    size_t chunks = 0;
    for (const std::string &c : a) chunks += c.find("Cmd=Add Data=213") != std::string::npos;
    EXPECT_EQ(chunks, 1u) << chunk;
    EXPECT_NE(find(a, "Alert").find("Data=222"), std::string::npos);
  }
  std::vector<std::string> last = answer("s4_chunk3");
  size_t created = 0;
  for (const std::string &c : last) created += c.find("Cmd=Add Data=201") != std::string::npos;
  EXPECT_EQ(created, 1u);
  phonedata::Phone p = provider.snapshot();
  ASSERT_EQ(p.contacts.items.size(), 1u);
  EXPECT_EQ(p.contacts.items.begin()->second.size(), 9000u);
}

}  // namespace
