// The real Quernlink as a process, with the PC suite and the agent as test peers.
#include "router_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "local_cmd_table.h"
#include "obex_responses.h"

namespace {

using namespace std::string_literals;
using pcsuite::printable;

// Drives the router process from both sides: the test plays the PC suite on the USB port and the
// agent on the socket, and checks what comes out at the other end. start() must come first, since
// it spawns the router and waits for its port; start_session() then takes the line from command
// mode to relaying. Several tests end that session in different ways and look at the last bytes
// the agent got, the stop count and whether AT commands are answered again. Environment settings
// go in before start().
const std::string kConnect = "\x80\x00\x07\x10\x00\x20\x00"s;
const std::string kConnectOk = "\xA0\x00\x07\x10\x00\x20\x00"s;
// A final PUT of 0x000A = 10 bytes: 3 of packet header, then an end-of-body header of 7, which is
// 3 plus the 4 bytes of text. The literal is split because \x07 would otherwise take the d and a
// as more hex digits, and the s suffix keeps the zero bytes.
const std::string kPut =
    "\x82\x00\x0A\x49\x00\x07"
    "data"s;
const std::string kSuccess = "\xA0\x00\x03"s;
const std::string kDisconnect = "\x81\x00\x03"s;

class Session : public RouterProcess, public ::testing::WithParamInterface<const char *> {};

TEST_P(Session, RelaysUnchangedAndEndsWhenTheAgentCloses) {
  start();
  start_session(GetParam());

  // The start command itself never reaches the agent.
  ASSERT_TRUE(pc->send(kConnect));
  EXPECT_EQ(printable(agent.recv_exact(kConnect.size(), kWait)), printable(kConnect));
  ASSERT_TRUE(agent.send(kConnectOk));
  EXPECT_EQ(printable(pc->read_exact(kConnectOk.size(), kWait)), printable(kConnectOk));

  // A PUT answered by the bare success response: the session goes on.
  ASSERT_TRUE(pc->send(kPut));
  EXPECT_EQ(printable(agent.recv_exact(kPut.size(), kWait)), printable(kPut));
  ASSERT_TRUE(agent.send(kSuccess));
  EXPECT_EQ(printable(pc->read_exact(3, kWait)), printable(kSuccess));
  // The success bytes are the same ones that answer the DISCONNECT further down, so a second PUT
  // getting through shows that this reply alone does not end a session.
  ASSERT_TRUE(pc->send(kPut));
  EXPECT_EQ(printable(agent.recv_exact(kPut.size(), kWait)), printable(kPut));

  // A GET whose response spans many receives.
  const std::string get = "\x83\x00\x03"s;
  ASSERT_TRUE(pc->send(get));
  EXPECT_EQ(agent.recv_exact(3, kWait), get);
  std::string body = fakeagent::get_responses(40000, 8000);
  ASSERT_TRUE(agent.send(body));
  EXPECT_TRUE(pc->read_exact(body.size(), kWait) == body);

  int stops = agent.stops();
  ASSERT_TRUE(pc->send(kDisconnect));
  EXPECT_EQ(printable(agent.recv_exact(3, kWait)), printable(kDisconnect));
  ASSERT_TRUE(agent.send(kSuccess));
  // The agent closes right behind its last response; the three bytes must still reach the PC.
  agent.close();
  EXPECT_EQ(printable(pc->read_exact(3, kWait)), printable(kSuccess));
  EXPECT_TRUE(wait_stops(stops + 1));
  expect_command_mode();
}

INSTANTIATE_TEST_SUITE_P(LetterCases, Session,
                         ::testing::Values("AT+SYNCML=MOBEXSTART\r", "at+syncml=mobexstart\r",
                                           "At+SyncMl=MobexStart\r\n"));

TEST_F(RouterProcess, PcAtTextEndsTheSession) {
  start();
  start_session();
  const std::string stop = "AT+SYNCML=MOBEXSTOP\r";
  ASSERT_TRUE(pc->send(stop));
  std::string rest;
  EXPECT_TRUE(agent.wait_closed(kWait, &rest));
  // Unlike the start command, the stop text is passed on to the agent. The exact match also rules
  // out a DISCONNECT added by the router.
  EXPECT_EQ(rest, stop);
  expect_command_mode();
}

TEST_F(RouterProcess, AgentConnectingOutsideASessionIsTurnedAway) {
  start();
  ASSERT_TRUE(agent.connect());
  EXPECT_TRUE(agent.wait_closed(kWait));
  // The listener still serves the next real session.
  start_session();
}

TEST_F(RouterProcess, ProcessOfAnotherUserIsRefused) {
  // The test process is the agent here, so an expected uid one above its own makes it a stranger.
  // This must be set before start(), as the router gets its environment when it is spawned.
  root.env().set("HANDSET_QL_AGENT_UID", std::to_string(getuid() + 1));
  int starts = agent.starts();
  start();
  ASSERT_TRUE(pc->send("AT+SYNCML=MOBEXSTART\r"));
  // This process is not the agent's user: it gets no start signal ...
  EXPECT_TRUE(wait_for([&] { return log().find("not signalled") != std::string::npos; }));
  // ... and its connection is closed unanswered.
  ASSERT_TRUE(agent.connect());
  std::string rest;
  EXPECT_TRUE(agent.wait_closed(kWait, &rest));
  EXPECT_EQ(rest, "");
  EXPECT_NE(log().find("refused peer"), std::string::npos);
  EXPECT_EQ(agent.starts(), starts);
}

TEST_F(RouterProcess, UnplugDuringSessionSendsDisconnectOnce) {
  start();
  start_session();
  int stops = agent.stops();
  pc->close();
  std::string rest;
  EXPECT_TRUE(agent.wait_closed(kWait, &rest));
  // Comparing everything received up to the close catches a second DISCONNECT as well as a missing
  // one.
  EXPECT_EQ(printable(rest), printable(kDisconnect));
  EXPECT_TRUE(wait_stops(stops + 1));
}

TEST_F(RouterProcess, CompositionChangeClosesAndReopensThePort) {
  start();
  start_session();
  root.set_composition("681d");
  std::string rest;
  EXPECT_TRUE(agent.wait_closed(kWait, &rest));
  EXPECT_EQ(printable(rest), printable(kDisconnect));
  EXPECT_TRUE(pc->wait_port_closed(kWait));

  root.set_composition("689e");
  ASSERT_TRUE(pc->wait_port_open(kWait));
  // The first chunk after the made-up DISCONNECT is dropped.
  ASSERT_TRUE(pc->send("AT\r"));
  EXPECT_EQ(pc->read_for(200), "");
  expect_command_mode();
}

TEST_F(RouterProcess, UnreadableCompositionClosesThePort) {
  start();
  std::filesystem::remove(root.path("/sys/devices/platform/android_usb/composition"));
  EXPECT_TRUE(pc->wait_port_closed(kWait));
  root.set_composition("689e");
  EXPECT_TRUE(pc->wait_port_open(kWait));
  expect_command_mode();
}

TEST_F(RouterProcess, GadgetLeavingConfiguredStateEndsTheSession) {
  start();
  start_session();
  int stops = agent.stops();
  root.set_gadget("USB_STATE_DISCONNECTED");
  std::string rest;
  EXPECT_TRUE(agent.wait_closed(kWait, &rest));
  EXPECT_EQ(printable(rest), printable(kDisconnect));
  EXPECT_TRUE(wait_stops(stops + 1));
  // The gadget still reads as disconnected here, yet commands are answered: this change ends the
  // session but leaves the port in use.
  expect_command_mode();
}

TEST_F(RouterProcess, StartsWithDroppedPrivilegesAndIgnoresItsUserSignals) {
  start();
  EXPECT_EQ(root.read("/system.record"),
            "privilege_drop " + std::to_string(getuid()) + " 0x603002\n");
  kill(pid, SIGUSR1);
  kill(pid, SIGUSR2);
  // Left at their default action, both signals would kill the process, so a working session shows
  // that it survived them.
  start_session();
}

TEST_F(RouterProcess, LocalCommandsByteForByte) {
  local_cmd_root(root);
  start();
  auto expect = [&](const std::string &sent, const Writes &writes) {
    std::string want;
    for (const std::string &w : writes) want += w;
    ASSERT_TRUE(pc->send(sent));
    if (want.empty())
      EXPECT_EQ(printable(pc->read_for(100)), "") << printable(sent);
    else
      EXPECT_EQ(printable(pc->read_exact(want.size(), kWait)), printable(want)) << printable(sent);
  };
  for (const Row &r : kRows) expect(r.sent, r.writes);

  const std::string doc = device_document(), c = "AT+PROF=CONTINUE\r", ok = "\r\nOK\r\n";
  expect("AT+PROF=\"Device\"\r", {"AT+PROF=\"Device\"\r+PROF:3GNORMAL,300,#OK#\r\n", ok});
  // The 300 bytes of the document come in pieces of 128, 128 and 300 - 256 = 44; the next CONTINUE
  // finds nothing left and gets +PROF:OK.
  expect(c, {c + "+PROF:128," + doc.substr(0, 128) + "#OK#\r\n", ok});
  expect(c, {c + "+PROF:128," + doc.substr(128, 128) + "#OK#\r\n", ok});
  expect(c, {c + "+PROF:44," + doc.substr(256) + "#OK#\r\n", ok});
  expect(c, {c + "+PROF:OK\r\n", ok});
  expect("AT+PROF=\"..\"\r", {"AT+PROF=\"..\"\r+CME ERROR:2000\r\n", ok});
  // No descriptor outlives a command.
  expect("AT+PROF=\"Device\"\r", {"AT+PROF=\"Device\"\r+PROF:3GNORMAL,300,#OK#\r\n", ok});
  // The baseline is taken with the document already requested, so a descriptor leaked by each
  // CONTINUE would show as thousands more after the loop.
  size_t before = router_descriptors();
  for (int i = 0; i < 10000; ++i) {
    ASSERT_TRUE(pc->send(c));
    ASSERT_FALSE(pc->read_until("\r\nOK\r\n", kWait).empty());
  }
  EXPECT_EQ(router_descriptors(), before);
  expect("AT+DEVCONINFO" + std::string(107, 'x'), {});

  expect("AT+RVU?\r", {});
  expect("AT+FOTASTART\r", {});
  // The commands just sent give the PC no answer to wait for, so the record itself has to tell
  // when the last one is done.
  wait_for([&] { return root.read("/system.record").find("arm11") != std::string::npos; });
  EXPECT_EQ(root.read("/system.record"),
            "privilege_drop " + std::to_string(getuid()) +
                " 0x603002\nwrite /sys/power/state on\nreboot download\nreboot arm11_fota\n");
  expect("AT+GMM\r", {"AT+GMM\rKM-T100", ok});
}

TEST_F(RouterProcess, TermClosesThePortAndExitsWithZero) {
  start();
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The child is already reaped, so TearDown must not signal or wait for that pid again.
  pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(pc->wait_port_closed(kWait));
}

}  // namespace
