// Tests of the link to the sync agent: start, relay, end and the agent's answers.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "ql_modem.h"
#include "ql_pcsync.h"
#include "ql_usb_reader.h"
#include "ril_client.h"
#include "router_fixture.h"

namespace {

using namespace std::string_literals;

void wait_until(const std::function<bool()> &f) {
  for (int i = 0; i < 5000 && !f(); ++i) usleep(1000);
}

std::string oem_requests() {
  std::string all;
  char rec[256];
  for (size_t i = 0; i < ril_standin_oem_count(); ++i) {
    size_t n = ril_standin_oem_request(i, rec, sizeof rec);
    all.append(rec, n);
  }
  return all;
}

class AgentLink : public RouterRecord {
 protected:
  void SetUp() override {
    RouterRecord::SetUp();
    ril = OpenClient_RILD();
    Connect_RILD(ril);
    ril_standin_reset();
    ql_info.rilClient = ril;
  }
  void TearDown() override {
    ql_info.rilClient = nullptr;
    CloseClient_RILD(ril);
    RouterRecord::TearDown();
  }
  HRilClient ril = nullptr;
};

TEST_F(AgentLink, RelaysEveryReceiveAndEndsOnlyWhenTheAgentCloses) {
  register_agent_process();
  int stops = signals.stops();
  ql_info.state = QL_STATE_PCSYNC;
  int fd = dup(agent.near);
  std::thread serving(ql_pcsync_serve, fd);
  wait_until([] { return ql_info.pcsyncSock >= 0; });

  const std::string ok = "\r\nOK\r\n";
  ASSERT_EQ(write(agent.far, ok.data(), ok.size()), 6);
  wait_until([&] { return usb.drain() == ok; });
  // The success response to a PUT of a SyncML session: not an end.
  const std::string success = "\xA0\x00\x03"s;
  ASSERT_EQ(write(agent.far, success.data(), 3), 3);
  std::string got;
  wait_until([&] { return (got += usb.drain()) == success; });
  EXPECT_EQ(got, success);
  EXPECT_EQ(ql_info.state, QL_STATE_PCSYNC);
  EXPECT_GE(ql_info.pcsyncSock, 0);
  EXPECT_EQ(signals.stops(), stops);

  // The agent goes away: the link ends, SIGUSR2, the STOP broadcasts.
  shutdown(agent.far, SHUT_WR);
  serving.join();
  EXPECT_EQ(ql_info.state, QL_STATE_COMMAND);
  EXPECT_EQ(ql_info.pcsyncSock, -1);
  wait_until([&] { return signals.stops() == stops + 1; });
  EXPECT_EQ(signals.stops(), stops + 1);
  EXPECT_EQ(oem_requests(),
            "\x16\x00\x00\x37"s + "broadcast -a com.intent.action.PELL_TNSERVICE_STOP" + '\0' +
                "\x16\x00\x00\x31"s + "broadcast -a com.intent.action.PELL_APP_STOP" + '\0');
}

TEST_F(AgentLink, AbortSendsDisconnectOnceAndEndsTheLink) {
  connect_agent();
  ql_info.state = QL_STATE_PCSYNC;
  EXPECT_EQ(ql_pcsync_abort(QL_STATE_PCSYNC), QL_STATE_DISCONNECT_SENT);
  EXPECT_EQ(ql_info.state, QL_STATE_DISCONNECT_SENT);
  EXPECT_EQ(ql_pcsync_abort(QL_STATE_DISCONNECT_SENT), QL_STATE_DISCONNECT_SENT);
  EXPECT_EQ(agent.drain(), "\x81\x00\x03"s);
  EXPECT_TRUE(agent.ended());
  EXPECT_EQ(ql_info.pcsyncSock, -1);
}

TEST_F(AgentLink, AbortOutsideASessionDoesNothing) {
  connect_agent();
  EXPECT_EQ(ql_pcsync_abort(QL_STATE_COMMAND), QL_STATE_COMMAND);
  EXPECT_EQ(agent.drain(), "");
  EXPECT_FALSE(agent.ended());
}

TEST_F(AgentLink, PcServiceBroadcastRecords) {
  ql_broadcast_pc_service(true);
  EXPECT_EQ(oem_requests(),
            "\x16\x00\x00\x38"s + "broadcast -a com.intent.action.PELL_TNSERVICE_START" + '\0' +
                "\x16\x00\x00\x32"s + "broadcast -a com.intent.action.PELL_APP_START" + '\0');
  ql_info.rilClient = nullptr;  // without a radio client nothing goes out
  ril_standin_reset();
  ql_broadcast_pc_service(true);
  EXPECT_EQ(ril_standin_oem_count(), 0u);
}

// The agent's end of a served link, for the tests that run the serving
// thread: what it reads from the router, and its answers.
class ServedLink : public AgentLink {
 protected:
  void SetUp() override {
    AgentLink::SetUp();
    register_agent_process();
    ql_info.state = QL_STATE_PCSYNC;
    serving = std::thread(ql_pcsync_serve, dup(agent.near));
    wait_until([] { return ql_info.pcsyncSock >= 0; });
    agent_says("\r\nOK\r\n");
    ASSERT_EQ(usb_reads(6), "\r\nOK\r\n");
  }
  void TearDown() override {
    if (serving.joinable()) {
      shutdown(agent.far, SHUT_WR);
      serving.join();
    }
    AgentLink::TearDown();
  }
  void pc_sends(const std::string &bytes) {
    ASSERT_EQ(ql_send_to_pcsync(reinterpret_cast<const uint8_t *>(bytes.data()),
                                static_cast<int>(bytes.size())),
              1);
  }
  void agent_says(const std::string &bytes) {
    ASSERT_EQ(write(agent.far, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string agent_reads(size_t n) {
    std::string got;
    wait_until([&] { return (got += agent.drain()).size() >= n; });
    return got;
  }
  std::string usb_reads(size_t n) {
    std::string got;
    wait_until([&] { return (got += usb.drain()).size() >= n; });
    return got;
  }
  std::thread serving;
};

TEST_F(ServedLink, DisconnectAnswerEndsTheLinkBeforeTheAgentCloses) {
  int stops = signals.stops();
  // A PUT and its success response: no end.
  pc_sends("\x82\x00\x03"s);
  ASSERT_EQ(agent_reads(3), "\x82\x00\x03"s);
  agent_says("\xA0\x00\x03"s);
  ASSERT_EQ(usb_reads(3), "\xA0\x00\x03"s);
  EXPECT_EQ(ql_info.state, QL_STATE_PCSYNC);
  // DISCONNECT; its answer comes in two receives and ends the link, though
  // the agent keeps its end open.
  pc_sends("\x81\x00\x03"s);
  ASSERT_EQ(agent_reads(3), "\x81\x00\x03"s);
  agent_says("\xA0"s);
  // The router has taken the head once it has passed it on: the link is
  // still up.
  std::string answer = usb_reads(1);
  EXPECT_EQ(ql_info.state, QL_STATE_PCSYNC);
  agent_says("\x00\x03"s);
  serving.join();
  EXPECT_EQ(answer + usb.drain(), "\xA0\x00\x03"s);
  EXPECT_EQ(ql_info.state, QL_STATE_COMMAND);
  EXPECT_EQ(ql_info.pcsyncSock, -1);
  wait_until([&] { return signals.stops() == stops + 1; });
  EXPECT_EQ(signals.stops(), stops + 1);
  // What the PC sends next is line traffic: a start wakes the agent again.
  signals.wait_start(0);
  const std::string start = "AT+SYNCML=MOBEXSTART\r";
  ql_handle_chunk(reinterpret_cast<const uint8_t *>(start.data()), start.size());
  EXPECT_TRUE(signals.wait_start(5000));
  EXPECT_EQ(ql_info.state, QL_STATE_PCSYNC);
  EXPECT_EQ(agent.drain(), "");
}

TEST_F(ServedLink, StartBehindADisconnectInOneChunkIsANewSession) {
  const std::string burst = "\x81\x00\x03"s + "AT+SYNCML=MOBEXSTART\r";
  signals.wait_start(0);
  std::thread answer([&] {
    // The old agent gets the DISCONNECT and nothing of the start.
    EXPECT_EQ(agent_reads(3), "\x81\x00\x03"s);
    agent_says("\xA0\x00\x03"s);
  });
  ql_handle_chunk(reinterpret_cast<const uint8_t *>(burst.data()), burst.size());
  answer.join();
  serving.join();
  EXPECT_EQ(usb.drain(), "\xA0\x00\x03"s);
  EXPECT_EQ(agent.drain(), "");
  EXPECT_TRUE(signals.wait_start(5000));
  EXPECT_EQ(ql_info.state, QL_STATE_PCSYNC);
}

TEST_F(ServedLink, AtTextGetsTheAgentsAnswerBeforeTheLinkEnds) {
  const std::string start = "AT+SYNCML=MOBEXSTART\r";
  std::thread answer([&] {
    std::string got = agent_reads(start.size());
    EXPECT_EQ(got, start);
    agent_says("\xA0\x00\x03"s);
  });
  // The sender returns once the answer is on the line.
  pc_sends(start);
  EXPECT_EQ(usb.drain(), "\xA0\x00\x03"s);
  answer.join();
  serving.join();
  EXPECT_EQ(ql_info.state, QL_STATE_COMMAND);
  EXPECT_EQ(ql_info.pcsyncSock, -1);
}

TEST_F(ServedLink, AtTextWithoutAnAnswerEndsTheLinkAfterTheWait) {
  pc_sends("AT+SYNCML=MOBEXSTOP\r");
  serving.join();
  EXPECT_EQ(agent.drain(), "AT+SYNCML=MOBEXSTOP\r");
  EXPECT_EQ(usb.drain(), "");
  EXPECT_EQ(ql_info.state, QL_STATE_COMMAND);
  EXPECT_TRUE(agent.ended());
}

TEST_F(ServedLink, ResponsesBeforeTheDisconnectAreNotItsAnswer) {
  // A GET answered in two packets, the second still arriving when the PC's
  // DISCONNECT is sent: the link ends after the answer that follows them.
  pc_sends("\x83\x00\x03"s);
  agent_says("\x90\x00\x06\x48\x00\x03"s);
  agent_says("\xA0\x00\x06\x49"s);
  usb_reads(10);
  pc_sends("\x81\x00\x03"s);
  agent_says("\x00\x03"s);
  usb_reads(2);  // as above: taken once passed on
  EXPECT_EQ(ql_info.state, QL_STATE_PCSYNC);
  agent_says("\xA0\x00\x03"s);
  serving.join();
  EXPECT_EQ(ql_info.state, QL_STATE_COMMAND);
}

TEST_F(AgentLink, TextInsideAPacketBodyIsNotAnEnd) {
  connect_agent();
  ql_info.state = QL_STATE_PCSYNC;
  // A PUT of 16 bytes cut by the USB reads so that a chunk starts with 'A'.
  const std::string head = "\x02\x00\x10\x48\x00\x0D"s;
  const std::string tail = "ABCDEFGHIJ"s;
  ASSERT_EQ(ql_send_to_pcsync(reinterpret_cast<const uint8_t *>(head.data()), 6), 1);
  ASSERT_EQ(ql_send_to_pcsync(reinterpret_cast<const uint8_t *>(tail.data()), 10), 1);
  EXPECT_EQ(agent.drain(), head + tail);
  EXPECT_EQ(ql_info.state, QL_STATE_PCSYNC);
  EXPECT_FALSE(agent.ended());
  // At a packet boundary the same byte starts AT text.
  const std::string stop = "AT+SYNCML=MOBEXSTOP\r";
  ASSERT_EQ(ql_send_to_pcsync(reinterpret_cast<const uint8_t *>(stop.data()), 20), 1);
  EXPECT_EQ(agent.drain(), stop);
  EXPECT_TRUE(agent.ended());
  EXPECT_EQ(ql_info.state, QL_STATE_COMMAND);
}

void interrupted(int) {}

TEST_F(AgentLink, SendsEveryByteThroughInterruptedPartialSends) {
  // Small buffers and a signal storm make send() return short counts.
  int small = 4096;
  setsockopt(agent.near, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  struct sigaction sa {};
  sa.sa_handler = interrupted;  // no SA_RESTART: sends are cut short
  sigaction(SIGALRM, &sa, nullptr);
  connect_agent();
  ql_info.state = QL_STATE_PCSYNC;

  std::string data(1 << 20, '\0');
  // One OBEX packet header, then a counting body.
  data[0] = '\x02';
  data[1] = '\xFF';
  data[2] = '\xFF';
  for (size_t i = 3; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  std::atomic<bool> done{false};
  int result = 0;
  pthread_t sender_id;
  std::atomic<bool> started{false};
  std::thread sender([&] {
    sender_id = pthread_self();
    started = true;
    result = ql_send_to_pcsync(reinterpret_cast<const uint8_t *>(data.data()),
                               static_cast<int>(data.size()));
    done = true;
  });
  while (!started) usleep(100);
  std::string got;
  while (got.size() < data.size()) {
    if (!done) pthread_kill(sender_id, SIGALRM);
    std::string part = agent.drain();
    got += part;
    if (part.empty()) usleep(50);
  }
  sender.join();
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(got == data);
}

}  // namespace
