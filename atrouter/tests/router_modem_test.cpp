// The real Quernlink with the stand-in modem and radio on its modem ports
// and radio socket: AT and dial-up traffic between the PC and the modem,
// the radio's events and the router's broadcasts.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>

#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "modem_peer.h"
#include "router_process.h"

namespace {

using namespace std::string_literals;
using pcsuite::printable;

constexpr char kRadioSocket[] = "/dev/socket/rild-oem";
constexpr int kBulkWait = 120000;

class RouterModem : public RouterProcess {
 protected:
  void SetUp() override {
    RouterProcess::SetUp();
    std::filesystem::create_directories(root.path("/dev/socket"));
    root.env().set("HANDSET_RIL_SOCKET", kRadioSocket);
    modempeer::Options o;
    o.root = root.path("");
    o.radio_socket = kRadioSocket;
    o.guard_ms = 100;
    modem = modempeer::Modem::create(o);
    ASSERT_TRUE(modem);
  }

  // Starts the router and waits for its modem and radio.
  void start_with_modem() {
    start();
    ASSERT_TRUE(modem->wait_data_port_opens(1, kWait));
    ASSERT_TRUE(modem->wait_radio_client(kWait));
    // The router takes the client once it is connected.
    ASSERT_TRUE(wait_for([&] { return log().find("ril: connected") != std::string::npos; }));
  }

  // The texts of the OEM records the radio got, each checked by an
  // independent reader of its layout.
  std::vector<std::string> broadcast_texts(size_t n) {
    EXPECT_TRUE(modem->wait_oem_records(n, kWait));
    std::vector<std::string> recs = modem->oem_records();
    std::string file = root.path("/oem.bin");
    {
      std::ofstream f(file, std::ios::binary);
      for (const std::string &r : recs) f << r;
    }
    const std::string script =
        "import struct,sys\n"
        "d=open(sys.argv[1],'rb').read()\n"
        "while d:\n"
        "  k,z,n=struct.unpack('>BBH',d[:4])\n"
        "  assert k==0x16 and z==0 and n>=5 and d[n-1]==0, d[:n]\n"
        "  print(d[4:n-1].decode())\n"
        "  d=d[n:]\n";
    std::string out;
    FILE *p = popen(("python3 -c \"" + script + "\" " + file + " 2>&1").c_str(), "r");
    char buf[512];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, got);
    EXPECT_EQ(pclose(p), 0) << out;
    std::vector<std::string> texts;
    size_t at = 0, nl;
    while ((nl = out.find('\n', at)) != std::string::npos) {
      texts.push_back(out.substr(at, nl - at));
      at = nl + 1;
    }
    // A missing record reads as an empty text.
    if (texts.size() < n) texts.resize(n);
    return texts;
  }

  // A dial answered by the modem; the call is up once the router has
  // announced it.
  void dial() {
    size_t before = modem->oem_records().size();
    std::string seen;
    ASSERT_TRUE(pc->dial("ATD*99#", kWait, &seen)) << printable(seen);
    EXPECT_EQ(printable(seen), printable("ATD*99#\r\r\nCONNECT 115200\r\n"));
    ASSERT_TRUE(modem->wait_data_mode(true, kWait));
    ASSERT_EQ(broadcast_texts(before + 1).back(), "broadcast -a android.net.action.DUN_CONNECTED");
  }

  // The escape and the hang-up; the line is back in command mode once the
  // router has announced the end.
  void hang_up() {
    ASSERT_TRUE(modem->wait_quiet(kWait));  // the guard time before the escape
    ASSERT_TRUE(pc->send("+++"));
    EXPECT_EQ(printable(pc->read_exact(6, kWait)), printable("\r\nOK\r\n"));
    size_t before = modem->oem_records().size();
    EXPECT_EQ(printable(pc->at("ATH", kWait)), printable("ATH\r\r\nOK\r\n"));
    EXPECT_EQ(broadcast_texts(before + 1).back(),
              "broadcast -a android.net.action.DUN_DISCONNECTED");
  }

  std::unique_ptr<modempeer::Modem> modem;
};

TEST_F(RouterModem, AtTrafficPassesUnchanged) {
  start_with_modem();
  struct Exchange {
    const char *sent, *seen;
  };
  const Exchange exchanges[] = {
      {"AT\r", "AT\r\r\nOK\r\n"},
      {"ATI\r", "ATI\r\r\nStand-in modem 1.0\r\n\r\nOK\r\n"},
      {"AT+CGDCONT=1,\"IP\",\"internet\"\r", "AT+CGDCONT=1,\"IP\",\"internet\"\r\r\nOK\r\n"},
      {"AT+CSQ\r", "AT+CSQ\r\r\nERROR\r\n"},
      {"ATE0\r", "ATE0\r\r\nOK\r\n"},
      {"AT\r", "\r\nOK\r\n"},
      {"ATE1\r", "\r\nOK\r\n"},
      {"at\r", "at\r\r\nOK\r\n"},
  };
  for (const Exchange &e : exchanges) {
    ASSERT_TRUE(pc->send(e.sent));
    EXPECT_EQ(printable(pc->read_exact(strlen(e.seen), kWait)), printable(e.seen));
  }
  // Unsolicited lines, also during a sync session.
  ASSERT_TRUE(modem->send_unsolicited("+CREG: 1"));
  EXPECT_EQ(printable(pc->read_exact(12, kWait)), printable("\r\n+CREG: 1\r\n"));
  start_session();
  ASSERT_TRUE(modem->send_unsolicited("RING"));
  EXPECT_EQ(printable(pc->read_exact(8, kWait)), printable("\r\nRING\r\n"));
  // The router's own commands stay its own.
  ASSERT_TRUE(pc->send("AT+SYNCML=MOBEXSTOP\r"));
  EXPECT_TRUE(agent.wait_closed(kWait));
  expect_command_mode();
  EXPECT_EQ(modem->commands(),
            (std::vector<std::string>{"AT", "ATI", "AT+CGDCONT=1,\"IP\",\"internet\"", "AT+CSQ",
                                      "ATE0", "AT", "ATE1", "at"}));
}

TEST_F(RouterModem, ReopensWhenTheModemComesBack) {
  start_with_modem();
  size_t before = 0;
  for (int i = 1; i <= 20; ++i) {
    modem->go_away();
    ASSERT_TRUE(modem->come_back());
    ASSERT_TRUE(modem->wait_data_port_opens(i + 1, kWait)) << i;
    if (i == 1) before = router_descriptors();
  }
  EXPECT_EQ(router_descriptors(), before);
  // Between the open and the router taking the port, modem lines still get
  // the unknown-command answer.
  std::string answer;
  for (int i = 0; i < 100 && answer != "AT\r\r\nOK\r\n"; ++i) answer = pc->at("AT", kWait);
  EXPECT_EQ(printable(answer), printable("AT\r\r\nOK\r\n"));
}

// Random bytes holding every value, HDLC flags and escapes, and texts the
// classifier would take for its own outside a call.
std::string call_data(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string d;
  d.reserve(n);
  for (int b = 0; b < 256; ++b) d.push_back(static_cast<char>(b));
  while (d.size() < n) {
    switch (rng() % 8) {
      case 0:
        d += "\x7E\xFF\x7D\x23\x7D\x5E\x7E"s;
        break;
      case 1:
        d += "AT+SYNCML=MOBEXSTART\r";
        break;
      case 2:
        d += "ATZ\r";
        break;
      default:
        for (int i = 0; i < 64; ++i) d.push_back(static_cast<char>(rng() & 0xFF));
    }
  }
  d.resize(n);
  return d;
}

TEST_F(RouterModem, CallRelaysBothWaysUnchangedThenTheLineIsFree) {
  start_with_modem();
  dial();

  // PC to modem: single bytes, then 64 KiB chunks.
  const std::string bytes = call_data(4096, 1);
  for (char c : bytes) ASSERT_TRUE(pc->send(std::string_view(&c, 1)));
  ASSERT_TRUE(modem->wait_data_size(bytes.size(), kBulkWait));
  EXPECT_TRUE(modem->take_data() == bytes);
  const std::string up = call_data(4 << 20, 2);
  std::thread sender([&] {
    for (size_t at = 0; at < up.size(); at += 65536)
      pc->send(std::string_view(up).substr(at, 65536));
  });
  EXPECT_TRUE(modem->wait_data_size(up.size(), kBulkWait));
  sender.join();
  std::string got = modem->take_data();
  EXPECT_EQ(got.size(), up.size());
  EXPECT_TRUE(got == up);

  // Modem to PC.
  const std::string down = call_data(4 << 20, 3);
  std::thread modem_sender([&] { modem->send_data(down); });
  got = pc->read_exact(down.size(), kBulkWait);
  modem_sender.join();
  EXPECT_EQ(got.size(), down.size());
  EXPECT_TRUE(got == down);

  hang_up();
  start_session();
}

TEST_F(RouterModem, SuspendedPacketServiceHoldsThePcBack) {
  start_with_modem();
  dial();
  // The radio's events come in order: once the second call-up is announced
  // the suspension is in force.
  ASSERT_TRUE(modem->send_event_ints(modempeer::kPsStatus, {0}));
  ASSERT_TRUE(modem->send_event_ints(modempeer::kDunState, {1}));
  ASSERT_EQ(broadcast_texts(2).back(), "broadcast -a android.net.action.DUN_CONNECTED");
  const std::string held = call_data(100000, 4);
  // More than the port buffers: the PC blocks until the hold ends.
  std::thread sender([&] { pc->send(held); });
  EXPECT_FALSE(modem->wait_data_size(1, 300));
  ASSERT_TRUE(modem->send_event_ints(modempeer::kPsStatus, {1}));
  EXPECT_TRUE(modem->wait_data_size(held.size(), kBulkWait));
  sender.join();
  EXPECT_TRUE(modem->take_data() == held);

  // A composition change during a suspension still closes the port.
  ASSERT_TRUE(modem->send_event_ints(modempeer::kPsStatus, {0}));
  ASSERT_TRUE(modem->send_event_ints(modempeer::kDunState, {1}));
  ASSERT_EQ(broadcast_texts(3).back(), "broadcast -a android.net.action.DUN_CONNECTED");
  ASSERT_TRUE(pc->send("held back"));
  root.set_composition("681d");
  EXPECT_TRUE(pc->wait_port_closed(kWait));
}

TEST_F(RouterModem, ChatDialsThroughThePort) {
  start_with_modem();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pc->master(), 0);
  posix_spawn_file_actions_adddup2(&fa, pc->master(), 1);
  // chat's own time-out per answer is the test's backstop: long enough for a
  // sanitizer build on a loaded machine, which took 51 s for both answers.
  char *argv[] = {
      const_cast<char *>("chat"),    const_cast<char *>("-t"),      const_cast<char *>("120"),
      const_cast<char *>(""),        const_cast<char *>("ATZ"),     const_cast<char *>("OK"),
      const_cast<char *>("ATD*99#"), const_cast<char *>("CONNECT"), nullptr};
  pid_t chat = -1;
  ASSERT_EQ(posix_spawnp(&chat, "chat", &fa, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  int status = -1;
  ASSERT_EQ(waitpid(chat, &status, 0), chat);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // chat stops reading at "CONNECT".
  EXPECT_EQ(printable(pc->read_until(" 115200\r\n", kWait)), printable(" 115200\r\n"));
  // chat writes a byte at a time: each is a short line for the modem.
  EXPECT_TRUE(modem->wait_command("ATD*99#", kWait));
  ASSERT_TRUE(modem->wait_data_mode(true, kWait));
  ASSERT_EQ(broadcast_texts(1).back(), "broadcast -a android.net.action.DUN_CONNECTED");
  modem->take_data();
  ASSERT_TRUE(pc->send("\x7E\xFF\x03\xC0\x21\x7E"s));
  ASSERT_TRUE(modem->wait_data_size(6, kWait));
  EXPECT_EQ(modem->take_data(), "\x7E\xFF\x03\xC0\x21\x7E"s);
  hang_up();
}

TEST_F(RouterModem, RadioRefusingThreeConnectsIsConnectedAtTheFourth) {
  modem->refuse_connects(3);
  start_with_modem();
  EXPECT_EQ(modem->connects_seen(), 4);
  // The ATZ of a whole line is the router's own.
  EXPECT_EQ(printable(pc->at("ATZ", kWait)), printable("\r\nOK\r\n"));
  EXPECT_EQ(modem->commands(), std::vector<std::string>{});
}

TEST_F(RouterModem, DialWaitsForThePhonesDataConnection) {
  // 50 polls of a tenth of a second: time to turn the property.
  root.env().set("HANDSET_TIME_SCALE", "10");
  root.write("/props", "gsm.defaultpdpcontext.active=true\n");
  start_with_modem();
  ASSERT_TRUE(pc->send("ATDT*99#\r"));
  ASSERT_EQ(broadcast_texts(1).back(), "broadcast -a android.net.action.DUN_ATTEMPTED");
  EXPECT_FALSE(modem->wait_command("ATDT*99#", 20));
  root.write("/props", "gsm.defaultpdpcontext.active=false\n");
  EXPECT_TRUE(modem->wait_command("ATDT*99#", kWait));
  const std::string seen = "ATDT*99#\r\r\nCONNECT 115200\r\n";
  EXPECT_EQ(printable(pc->read_exact(seen.size(), kWait)), printable(seen));
}

TEST_F(RouterModem, GadgetLossEndsASessionThoughTheLinesCannotBeRead) {
  start_with_modem();
  start_session();
  root.set_gadget("USB_STATE_DISCONNECTED");
  std::string rest;
  EXPECT_TRUE(agent.wait_closed(kWait, &rest));
  EXPECT_EQ(printable(rest), printable("\x81\x00\x03"s));
}

TEST_F(RouterProcess, WithoutARadioAtAndSyncStillWork) {
  // A radio socket nobody listens on: the 50 connects fail.
  root.env().set("HANDSET_RIL_SOCKET", "/dev/socket/none");
  start();
  expect_command_mode();
  start_session();
  EXPECT_TRUE(
      wait_for([&] { return log().find("no radio after 50 connects") != std::string::npos; }));
}

}  // namespace
