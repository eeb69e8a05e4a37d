// The transport's records and state machine: (state, event) to (state,
// callback, code) for every kind, the step time-out posted by the timer and
// dropped once stale, the HTTP retries and the reconnect URL split.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "env_guard.h"
#include "tnc_log.h"
#include "tnc_message.h"
#include "tnc_timer.h"
#include "tnc_transport.h"

namespace {

// Drives transport records through their state machine by handing events straight to
// tncTransportEventHandler, then checks the state, error code, timer and callbacks that result.
// Records are made by make(), which registers them through fill, and their callbacks land in
// g_calls by way of recordCall. This starter reports success but starts no thread, so time passes
// only when a test calls tncTimerTick. An expired step timer just posts a message; a test fetches
// it with drain() and gives it to the handler itself, which lets other events come in between.
int manualTicks(pthread_t *) {
  return 0;
}

struct Call {
  uint8_t appType;
  uint32_t event;
};
// Callbacks in the order they came. Shared by all tests, so SetUp empties it, and a test clears it
// again before a step whose callbacks it counts.
std::vector<Call> g_calls;
void recordCall(TncTransportInfo *info, uint32_t event) {
  g_calls.push_back({info->appType, event});
}

// The create function takes a fill function with no argument for the caller's data, so the
// application and kind of the next record travel in these globals.
uint8_t g_nextApp = 1;
uint8_t g_nextKind = TNC_TRANSPORT_KIND_HTTP_NO_RETRY;
TncErrorCode fill(TncTransportInfo *info) {
  info->appType = g_nextApp;
  info->kind = g_nextKind;
  // A step runs out after three ticks, and with one retry allowed a second failure is final. The
  // tick loops and retry tests count on both numbers.
  info->timeoutTicks = 3;
  info->retryCount = 0;
  info->maxRetries = 1;
  info->networkCallback = recordCall;
  tncBufferCreate(&info->sendBuffer, 64);
  tncBufferCreate(&info->receiveBuffer, 64);
  return TNC_SUCCESS;
}

class Transport : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sync_transport_XXXXXX";
    root_ = mkdtemp(pattern);
    env_.set("HANDSET_ROOT", root_);
    env_.set("HANDSET_LOG", root_ + "/log");
    tncLogSetConsole(-1);
    tncMessageQueueInit();
    tncTimerMutexInit();
    // Has to come before a test starts a timer, or a real thread could tick along with the test.
    tncTimerSetThreadStarter(manualTicks);
    g_calls.clear();
  }
  void TearDown() override {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int app = 0; app < 256; ++app)
      if (tncTransportFindQuiet(static_cast<uint8_t>(app)))
        tncTransportNetworkClose(static_cast<uint8_t>(app));
    EXPECT_EQ(tncTransportCount(), 0);
    drain();
    // Runs the remaining timers down. The message queue must still exist here, since an expiring
    // timer posts to it.
    while (tncTimerTick()) {
    }
    tncMessageQueueDestroy();
    tncTimerSetThreadStarter(nullptr);
    tncTimerMutexDestroy();
    std::filesystem::remove_all(root_);
  }
  static TncTransportInfo *tncTransportFindQuiet(uint8_t app) {
    // Closing the last record destroys the list, so the lookup is made only while the count is not
    // zero.
    return tncTransportCount() ? tncTransportGetTransportInfo(app) : nullptr;
  }
  TncTransportInfo *make(uint8_t app, uint8_t kind) {
    g_nextApp = app;
    g_nextKind = kind;
    // EXPECT rather than ASSERT, as gtest's ASSERT macros return without a value and so cannot be
    // used in a function that returns one.
    EXPECT_EQ(tncTransportStructCreate(fill), 0);
    return tncTransportGetTransportInfo(app);
  }
  // Every message posted so far.
  std::vector<TncMessage> drain() {
    std::vector<TncMessage> out;
    // A marker message posted last: the loop ends on reaching it and so need not wait on an empty
    // queue. Tests must not post the id 0x7FFF themselves.
    tncMessageSend(0x7FFF, 0, 0);
    for (;;) {
      TncMessage *m = tncMessageGet();
      if (!m) continue;
      // Copied first, because the message is gone after the free.
      TncMessage copy = *m;
      tncMessageFree(m);
      if (copy.id == 0x7FFF) break;
      out.push_back(copy);
    }
    return out;
  }
  std::string log() const {
    std::ifstream in(root_ + "/log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  EnvGuard env_;
  std::string root_;
};

// One step of the state machine: kind to skipSend set up the record, event is handed in, and the
// rest is what must follow. A code of 0 means no error, and timerRunning stands for a timerId
// other than 0.
struct Row {
  const char *what;
  uint8_t kind;
  uint32_t state;
  uint32_t retryCount;
  uint32_t skipSend;
  uint32_t event;
  uint32_t newState;
  bool callback;
  TncErrorCode code;
  bool timerRunning;
};

// A time-out (event 2) ends in state 2 and a failure (event 1) in state 1. The code tells the step
// that was under way, so state 5 gives 0x101B for both. Kind 2 differs while it has retries left:
// it stays in its state and makes no callback. Its connect and DNS retries start the timer again,
// its send retry does not.
const Row kRows[] = {
    {"time-out while sending", 3, 9, 0, 0, 2, 2, true, 0x101D, false},
    {"time-out while initialising", 3, 3, 0, 0, 2, 2, true, 0x101A, false},
    {"time-out in DNS", 3, 5, 0, 0, 2, 2, true, 0x101B, false},
    {"time-out while connecting", 3, 7, 0, 0, 2, 2, true, 0x101C, false},
    {"time-out while receiving", 3, 11, 0, 0, 2, 2, true, 0x101E, false},
    {"time-out waiting for the answer", 1, 10, 0, 0, 2, 2, true, 0x1021, false},
    {"failure without retries (kind 3)", 3, 5, 0, 0, 1, 1, true, 0x101B, false},
    {"failure of OBEX never retried", 1, 9, 0, 0, 1, 1, true, 0x101D, false},
    {"kind 2 retries the connect", 2, 7, 0, 0, 1, 7, false, 0, true},
    {"kind 2 retries the DNS query", 2, 5, 0, 0, 1, 5, false, 0, true},
    {"kind 2 retries the send", 2, 9, 0, 0, 1, 9, false, 0, false},
    {"kind 2 retries used up", 2, 7, 1, 0, 1, 1, true, 0x101C, false},
    {"kind 2 has no retry while receiving", 2, 11, 0, 0, 1, 1, true, 0x101E, false},
    {"DNS requested (kind 3)", 3, 3, 0, 0, 3, 4, true, 0, false},
    {"DNS requested (kind 2)", 2, 3, 0, 0, 3, 5, true, 0, true},
    {"connect requested (kind 3)", 3, 4, 0, 0, 4, 6, true, 0, false},
    {"connect requested (kind 2)", 2, 4, 0, 0, 4, 7, true, 0, true},
    {"connected (OBEX)", 1, 3, 0, 0, 5, 8, true, 0, false},
    {"connected (kind 3)", 3, 7, 0, 0, 5, 8, true, 0, false},
    {"connected (kind 2, first send skipped)", 2, 7, 0, 1, 5, 8, true, 0, false},
    {"connected (kind 2, send goes)", 2, 7, 0, 0, 5, 8, false, 0, false},
    {"reply queued", 1, 9, 0, 0, 6, 10, true, 0, true},
    {"received (kind 3)", 3, 10, 0, 0, 7, 10, true, 0, false},
    {"closed by the peer (OBEX)", 1, 10, 0, 0, 8, 14, true, 0, false},
    {"closed by the peer (kind 3)", 3, 10, 0, 0, 8, 10, true, 0, false},
    {"abort", 1, 10, 0, 0, 9, 10, true, 0, false},
    {"disconnect", 1, 10, 0, 0, 10, 15, true, 0, false},
    {"event 11", 1, 10, 0, 0, 11, 10, false, 0, false},
    {"unknown event", 3, 8, 0, 0, 12, 8, false, 0, false},
};

TEST_F(Transport, StateEventTable) {
  for (const Row &r : kRows) {
    SCOPED_TRACE(r.what);
    g_calls.clear();
    TncTransportInfo *info = make(7, r.kind);
    ASSERT_NE(info, nullptr);
    info->state = r.state;
    info->retryCount = r.retryCount;
    info->skipSend = r.skipSend;
    // Set beforehand so that events 8 and 10 can be seen to clear it.
    info->connected = 1;
    tncTransportEventHandler(7, r.event);
    EXPECT_EQ(info->state, r.newState);
    EXPECT_EQ(info->lastEvent, r.event);
    EXPECT_EQ(info->errorCode, r.code);
    EXPECT_EQ(info->timerId != 0, r.timerRunning);
    // ASSERT, because the next lines read g_calls[0].
    ASSERT_EQ(g_calls.size(), r.callback ? 1u : 0u);
    if (r.callback) {
      EXPECT_EQ(g_calls[0].event, r.event);
    }
    if (r.event == 5 || r.event == 8 || r.event == 10) {
      EXPECT_EQ(info->connected, r.event == 5 ? 1 : 0);
    }
    if (r.event == 5 && r.kind == 2) {
      // The skip is good for one connection only: the event uses it up, and the next connect
      // sends.
      EXPECT_EQ(info->skipSend, 0u);
    }
    // Application 7 is used again by the next row, and a second record for it would be refused.
    EXPECT_EQ(tncTransportNetworkClose(7), 0);
    drain();
  }
}

TEST_F(Transport, RegistrationRefusesDuplicatesAndASecondObexRecord) {
  TncTransportInfo *first = make(1, 1);
  g_nextApp = 2;
  g_nextKind = 1;
  // Only one record of kind 1 may exist, even under another application (0x1019). A second record
  // for the same application is refused whatever its kind (0x1018).
  EXPECT_EQ(tncTransportStructCreate(fill), 0x1019);
  EXPECT_NE(log().find("tncTransportStructCreate : OBEX tncTransportCheckAppType error"),
            std::string::npos);
  g_nextApp = 1;
  g_nextKind = 3;
  EXPECT_EQ(tncTransportStructCreate(fill), 0x1018);
  EXPECT_EQ(tncTransportCount(), 1);
  EXPECT_EQ(tncTransportGetTransportInfo(1), first);
  EXPECT_EQ(tncTransportGetTransportInfo(2), nullptr);
  EXPECT_NE(log().find("ERROR : TransportInfo is NULL"), std::string::npos);
  // An application without a record gets 0x1017 from init, send and close alike.
  EXPECT_EQ(tncTransportInit(2), 0x1017);
  EXPECT_EQ(tncTransportSend(2, first->sendBuffer), 0x1017);

  // Closing the last record destroys the list; the next create makes one.
  make(3, 3);
  EXPECT_EQ(tncTransportNetworkClose(1), 0);
  EXPECT_EQ(tncTransportCount(), 1);
  EXPECT_EQ(tncTransportNetworkClose(3), 0);
  EXPECT_EQ(tncTransportCount(), 0);
  EXPECT_EQ(tncTransportNetworkClose(3), 0x1017);
  // This pair, application 2 with kind 1, was refused above; it is accepted now that the first
  // OBEX record is closed.
  make(2, 1);
  EXPECT_EQ(tncTransportCount(), 1);
}

TEST_F(Transport, EventsForAnUnknownApplicationAreDropped) {
  make(1, 3);
  tncTransportEventHandler(5, 10);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_NE(log().find("WARNING : not found Transport info nAppType=5 ,nEvent=10"),
            std::string::npos);
}

TEST_F(Transport, RepeatedReplyQueuedKeepsTheRunningTimeOut) {
  TncTransportInfo *info = make(1, 1);
  info->state = 9;
  tncTransportEventHandler(1, 6);
  uint32_t timer = info->timerId;
  ASSERT_NE(timer, 0u);
  tncTransportEventHandler(1, 6);
  // Event 6 in state 10 is only logged. Starting the timer again would put off the time-out with
  // each repeat, and a second callback would report the same reply twice.
  EXPECT_EQ(info->timerId, timer);
  EXPECT_EQ(info->state, 10u);
  EXPECT_EQ(g_calls.size(), 1u);
  EXPECT_NE(log().find("TNC_TRANSPORT_STATE_SENDED Two Call "), std::string::npos);
}

TEST_F(Transport, StepTimeOutIsPostedByTheTimerAndHandledOnTheTaskThread) {
  TncTransportInfo *info = make(1, 3);
  EXPECT_EQ(tncTransportInit(1), 0);
  EXPECT_EQ(info->state, 3u);
  uint32_t timer = info->timerId;
  ASSERT_NE(timer, 0u);
  for (int i = 0; i < 3; ++i) tncTimerTick();
  std::vector<TncMessage> m = drain();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].id, TNC_MSG_TRANSPORT_EVENT);
  // The upper half holds the timer's id and the lower the application: timer 5 for application 1
  // gives 0x50001. The handler takes the value as it is and uses the id to tell whether the
  // time-out is still current.
  EXPECT_EQ(m[0].hParam, (timer << 16) | 1u);
  EXPECT_EQ(m[0].lParam, 2u);
  EXPECT_EQ(info->state, 3u);  // nothing changed on the timer thread
  tncTransportEventHandler(m[0].hParam, m[0].lParam);
  EXPECT_EQ(info->state, 2u);
  EXPECT_EQ(info->errorCode, 0x101A);
  EXPECT_EQ(info->timerId, 0u);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].event, 2u);
}

TEST_F(Transport, StaleTimeOutIsDropped) {
  TncTransportInfo *info = make(1, 3);
  EXPECT_EQ(tncTransportInit(1), 0);
  for (int i = 0; i < 3; ++i) tncTimerTick();
  std::vector<TncMessage> m = drain();
  ASSERT_EQ(m.size(), 1u);
  // The connection came first; the posted time-out is of a stopped timer.
  tncTransportEventHandler(1, 5);
  EXPECT_EQ(info->state, 8u);
  // Set by hand in place of a real send, so that event 6 starts a new step.
  info->state = 9;
  tncTransportEventHandler(1, 6);  // a new step, a new timer
  ASSERT_NE(info->timerId, 0u);
  g_calls.clear();
  // A timer is running again, but under another id than the one in the message. A check only for a
  // running timer would let the old time-out end the new step.
  tncTransportEventHandler(m[0].hParam, m[0].lParam);
  EXPECT_EQ(info->state, 10u);
  EXPECT_EQ(info->errorCode, 0u);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_NE(info->timerId, 0u);
}

TEST_F(Transport, ClosingARecordStopsItsTimeOut) {
  make(1, 3);
  EXPECT_EQ(tncTransportInit(1), 0);
  EXPECT_EQ(tncTransportNetworkClose(1), 0);
  // Five ticks are more than the three of the time-out, so a timer still running would have posted
  // by now.
  for (int i = 0; i < 5; ++i) tncTimerTick();
  EXPECT_TRUE(drain().empty());
}

TEST_F(Transport, KindTwoRetriesTheInitOnce) {
  TncTransportInfo *info = make(1, 2);
  EXPECT_EQ(tncTransportInit(1), 0);
  tncTransportEventHandler(1, 1);
  // The first failure uses the one retry: init starts over in state 3 with a timer and the
  // application hears nothing. The second goes to state 1 with one callback.
  EXPECT_EQ(info->retryCount, 1u);
  EXPECT_EQ(info->state, 3u);
  EXPECT_NE(info->timerId, 0u);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_NE(log().find("WARNING: retry network. retry count=1"), std::string::npos);
  tncTransportEventHandler(1, 1);
  EXPECT_EQ(info->state, 1u);
  EXPECT_EQ(info->errorCode, 0x101A);
  EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(Transport, ObexInitWithoutTheServiceFailsAndAFailedReceiveRaisesOneEvent) {
  TncTransportInfo *info = make(1, 1);
  EXPECT_EQ(tncTransportInit(1), 0x101A);  // the OBEX service is not running
  EXPECT_EQ(info->timerId, 0u);
  info->state = 10;
  tncTransportEventHandler(1, 7);
  // For OBEX, event 7 starts the receive and moves to state 11. The failure comes back as a posted
  // event 1 instead of a direct callback, so the application is told once, when that message is
  // handled.
  EXPECT_EQ(info->state, 11u);
  EXPECT_TRUE(g_calls.empty());
  std::vector<TncMessage> m = drain();
  ASSERT_EQ(m.size(), 1u);
  // No timer id in the upper half, just the application: this event does not come from a timer.
  EXPECT_EQ(m[0].hParam, 1u);
  EXPECT_EQ(m[0].lParam, 1u);
  tncTransportEventHandler(m[0].hParam, m[0].lParam);
  EXPECT_EQ(info->state, 1u);
  EXPECT_EQ(info->errorCode, 0x101E);
  EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(Transport, SendAndReceiveMoveTheBuffers) {
  TncTransportInfo *info = make(1, 3);
  TncDataBuffer *message = nullptr;
  tncBufferCreate(&message, 16);
  tncBufferAppendString(info->sendBuffer, "old");
  tncBufferAppendString(message, "message");
  EXPECT_EQ(tncTransportSend(1, message), 0);
  // The old content of the send buffer is replaced, not added to.
  EXPECT_EQ(info->state, 9u);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(tncBufferGetData(info->sendBuffer, 0)),
                        tncBufferGetLength(info->sendBuffer)),
            "message");
  tncBufferAppendString(info->receiveBuffer, "answer");
  EXPECT_EQ(tncTransportReceive(1, message), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(tncBufferGetData(message, 0)),
                        tncBufferGetLength(message)),
            "answer");
  // Receive empties the record's buffer, so the same answer is not handed over twice. The message
  // buffer stays the test's own and is deleted below.
  EXPECT_EQ(tncBufferGetLength(info->receiveBuffer), 0u);
  EXPECT_NE(log().find("tncTransportReceive : Receive Total Data Size = 6"), std::string::npos);
  tncBufferDelete(message);
}

TEST_F(Transport, ReconnectCheckSplitsTheUrl) {
  make(1, 1);
  // An OBEX record has no server to reconnect to, so the URL is turned down with 0x1021.
  EXPECT_EQ(tncTransportReConnectCheck(1, "http://pc/sync"), 0x1021);
  EXPECT_NE(log().find("WARNING : This Transport is OBEX mode"), std::string::npos);

  TncTransportInfo *info = make(2, 2);
  // The rows build on each other: logged is true when the host or port differs from the row
  // before. The second changes only the path and logs nothing. Without a port the scheme decides,
  // 80 or 443, and a missing path becomes "/".
  struct {
    const char *url;
    const char *host;
    uint16_t port;
    const char *path;
    bool logged;
  } cases[] = {
      {"http://sync.example:8080/a/b?x=1", "sync.example", 8080, "/a/b?x=1", true},
      {"http://sync.example:8080/c", "sync.example", 8080, "/c", false},
      {"http://other.example/c", "other.example", 80, "/c", true},
      {"https://other.example", "other.example", 443, "/", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.url);
    std::string before = log();
    EXPECT_EQ(tncTransportReConnectCheck(2, c.url), 0);
    ASSERT_NE(info->server, nullptr);
    EXPECT_STREQ(info->server->url, c.url);
    EXPECT_STREQ(info->server->host, c.host);
    EXPECT_STREQ(info->server->path, c.path);
    EXPECT_EQ(info->server->port, c.port);
    // The log keeps growing, so only the part written since this row began is searched; otherwise
    // the first row's line would count for the second.
    bool logged = log().size() > before.size() &&
                  log().find("bServerPortChange", before.size()) != std::string::npos;
    EXPECT_EQ(logged, c.logged);
  }
  // A URL that does not split keeps the host and port.
  EXPECT_EQ(tncTransportReConnectCheck(2, "http://:99/x"), 0);
  EXPECT_STREQ(info->server->host, "other.example");

  // Connected with the send going: the current host and port are the stored.
  info->state = 7;
  tncTransportEventHandler(2, 5);
  EXPECT_STREQ(info->server->currentHost, "other.example");
  // 443 is from the last URL that split, so the 99 of the bad one was not stored.
  EXPECT_EQ(info->server->currentPort, 443);
}

}  // namespace
