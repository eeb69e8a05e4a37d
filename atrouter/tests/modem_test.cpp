// Tests of the modem ports, the dial-up lines and the radio requests.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/ioctl.h>

#include <string>
#include <thread>
#include <vector>

#include "handset/portops_script.h"
#include "modem_peer.h"
#include "ql_info.h"
#include "ql_modem.h"
#include "ril_client.h"
#include "router_fixture.h"
#include "usb_link.h"

namespace {

using namespace std::string_literals;

constexpr unsigned long kDunSetLine = 0x40045301UL;
constexpr char kGovernor[] = "/sys/devices/system/cpu/cpu0/cpufreq/scaling_governor";

// Packs each value as four bytes, lowest first, so ints({4, 0}) is 04 00 00 00 00 00 00 00. The
// cast to unsigned keeps the shifts well defined for negative values.
std::string ints(std::initializer_list<int32_t> values) {
  std::string p;
  for (int32_t v : values)
    for (int i = 0; i < 4; ++i)
      p.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
  return p;
}

// The count includes "." and ".." and the descriptor opendir itself holds, so it has meaning only
// when compared with another call's result.
size_t open_descriptors() {
  size_t n = 0;
  DIR *d = opendir("/proc/self/fd");
  while (readdir(d)) ++n;
  closedir(d);
  return n;
}

// The record with a connected in-process radio client and "/dev/dun".
class Radio : public RouterRecord {
 protected:
  void SetUp() override {
    RouterRecord::SetUp();
    ril = OpenClient_RILD();
    ASSERT_EQ(RegisterUnsolicitedHandler(ril, QL_RIL_DUN_STATE, ql_ril_dun_state_hdlr), 0);
    ASSERT_EQ(RegisterUnsolicitedHandler(ril, QL_RIL_LINE_STATE, ql_ril_line_state_hdlr), 0);
    ASSERT_EQ(RegisterUnsolicitedHandler(ril, QL_RIL_PS_STATUS, ql_ril_ps_status_hdlr), 0);
    ASSERT_EQ(Connect_RILD(ril), 0);
    ril_standin_reset();
    // Has to follow the base SetUp, which sets the client to null.
    ql_info.rilClient = ril;
    root.write("/dev/dun", "");
    dsr_on = 1;
  }
  void TearDown() override {
    // Cleared before the close so that the record does not keep a pointer to a closed client.
    ql_info.rilClient = nullptr;
    CloseClient_RILD(ril);
    RouterRecord::TearDown();
  }
  void fire(uint32_t id, const std::string &payload) {
    ril_standin_fire(ril, id, payload.data(), payload.size());
  }
  // The texts of the OEM broadcast records since the last call.
  std::vector<std::string> broadcasts() {
    std::vector<std::string> r;
    for (size_t i = 0; i < ril_standin_oem_count(); ++i) {
      char rec[256];
      size_t n = ril_standin_oem_request(i, rec, sizeof rec);
      // A record is a 4-byte header, the text and a closing zero byte, so it must hold at least 5
      // bytes. The 45 characters of kConnected make a record of 50.
      r.emplace_back(rec + 4, n - 5);
    }
    ril_standin_reset();
    return r;
  }
  // The values set on "/dev/dun" since the last call.
  std::vector<long> dun_values() {
    std::vector<long> v;
    auto calls = lines.calls();
    for (size_t i = seen; i < calls.size(); ++i)
      if (calls[i].request == kDunSetLine) v.push_back(calls[i].value);
    // Moves past calls with other requests too, so a later call of this helper starts at the first
    // port call not yet looked at.
    seen = calls.size();
    return v;
  }

  HRilClient ril = nullptr;
  handset::PortOpsScript lines;
  size_t seen = 0;
};

const std::string kConnected = "broadcast -a android.net.action.DUN_CONNECTED";
const std::string kDisconnected = "broadcast -a android.net.action.DUN_DISCONNECTED";

TEST_F(Radio, CallUpAndDownMoveTheLineAndTheGovernor) {
  fire(QL_RIL_DUN_STATE, ints({1}));
  EXPECT_EQ(ql_info.state, QL_STATE_MODEM);
  EXPECT_EQ(ql_info.dunFlag, 1);
  EXPECT_EQ(ql_info.dunCallState, QL_DUN_CALL_UP);
  EXPECT_EQ(broadcasts(), std::vector<std::string>{kConnected});
  EXPECT_EQ(root.read("/system.record"), "write "s + kGovernor + " performance\n");

  // Set by hand so that the zero expected below shows the down event clearing it.
  ql_info.psSuspended = 1;
  fire(QL_RIL_DUN_STATE, ints({0}));
  EXPECT_EQ(ql_info.state, QL_STATE_COMMAND);
  EXPECT_EQ(ql_info.dunFlag, 0);
  EXPECT_EQ(ql_info.dunCallState, 0);
  EXPECT_EQ(ql_info.psSuspended, 0);
  EXPECT_EQ(broadcasts(), std::vector<std::string>{kDisconnected});
  EXPECT_EQ(root.read("/system.record"),
            "write "s + kGovernor + " performance\nwrite " + kGovernor + " conservative\n");

  // A second down event: nothing to announce.
  fire(QL_RIL_DUN_STATE, ints({2}));
  EXPECT_EQ(broadcasts(), std::vector<std::string>{});
}

// The line state and the call state are kept apart: a call-up during a sync session is noted in
// dunFlag and dunCallState, but state and the agent's socket stay as they were.
TEST_F(Radio, CallUpLeavesASyncSessionWhole) {
  connect_agent();
  ql_info.state = QL_STATE_PCSYNC;
  fire(QL_RIL_DUN_STATE, ints({1}));
  EXPECT_EQ(ql_info.state, QL_STATE_PCSYNC);
  EXPECT_EQ(ql_info.dunFlag, 1);
  EXPECT_EQ(ql_info.dunCallState, QL_DUN_CALL_UP);
  EXPECT_FALSE(agent.ended());
  EXPECT_EQ(ql_info.pcsyncSock, agent.near);
  // The call ending elsewhere frees the modem side only.
  fire(QL_RIL_DUN_STATE, ints({0}));
  EXPECT_EQ(ql_info.state, QL_STATE_PCSYNC);
  EXPECT_EQ(ql_info.dunCallState, 0);
  EXPECT_FALSE(agent.ended());
}

TEST_F(Radio, CallDownInAnotherStateStillFreesTheCall) {
  fire(QL_RIL_DUN_STATE, ints({1}));
  // With the line no longer in QL_STATE_MODEM, the down event must leave state alone and still
  // clear the call and the suspension.
  ql_info.state = QL_STATE_DISCONNECT_SENT;
  ql_info.psSuspended = 1;
  fire(QL_RIL_DUN_STATE, ints({0}));
  EXPECT_EQ(ql_info.state, QL_STATE_DISCONNECT_SENT);
  EXPECT_EQ(ql_info.dunCallState, 0);
  EXPECT_EQ(ql_info.psSuspended, 0);
}

TEST_F(Radio, LineSignalsReachTheDialUpDevice) {
  struct Case {
    int kind, value;
    std::vector<long> dun;
    int dsr;
  };
  // The rows run in order and dsr_on carries over. The third row raises it again so that {3, 0}
  // and {6, 0} can show that these kinds leave it alone. Kind 5 sets nothing on the device, and
  // {4, 7} acts like {4, 0}: just the value 1 counts as on.
  const Case cases[] = {
      {4, 1, {2}, 1}, {4, 0, {0}, 0}, {4, 1, {2}, 1}, {3, 1, {1}, 1}, {3, 0, {0}, 1},
      {6, 1, {8}, 1}, {6, 0, {0}, 1}, {5, 1, {}, 1},  {4, 7, {0}, 0},
  };
  for (const Case &c : cases) {
    fire(QL_RIL_LINE_STATE, ints({c.kind, c.value}));
    EXPECT_EQ(dun_values(), c.dun) << c.kind << " " << c.value;
    EXPECT_EQ(dsr_on, c.dsr) << c.kind << " " << c.value;
  }
  // Each change opens the device and closes it again.
  std::filesystem::remove(root.path("/dev/dun"));
  // The result is -5 both for a missing device and for a refused ioctl, so callers cannot tell the
  // two apart by it.
  EXPECT_EQ(ql_set_dun_line(1), -5);
  root.write("/dev/dun", "");
  lines.fail(kDunSetLine, EIO);
  EXPECT_EQ(ql_set_dun_line(1), -5);
}

TEST_F(Radio, PacketServiceActsOnlyDuringDialUp) {
  fire(QL_RIL_PS_STATUS, ints({0}));
  EXPECT_EQ(ql_info.psSuspended, 0);
  int v = 0;
  // The return value tells whether the event was acted on: false here while dunFlag is 0, true
  // below once it is 2.
  EXPECT_FALSE(ql_smd_ps_status_event_hdlr(11012, &v));
  ql_info.dunFlag = 2;
  fire(QL_RIL_PS_STATUS, ints({0}));
  EXPECT_EQ(ql_info.psSuspended, 1);
  // Zero suspends, and a value other than 1, here 5, also resumes.
  fire(QL_RIL_PS_STATUS, ints({5}));
  EXPECT_EQ(ql_info.psSuspended, 0);
  EXPECT_TRUE(ql_smd_ps_status_event_hdlr(11012, &v));
  EXPECT_EQ(ql_info.psSuspended, 1);
}

TEST_F(Radio, ShortPayloadsAreIgnored) {
  // The s suffix keeps the zero bytes: as a plain literal this would become a one-byte string. The
  // call state needs four bytes and gets three, then none.
  fire(QL_RIL_DUN_STATE, "\x01\x00\x00"s);
  fire(QL_RIL_DUN_STATE, "");
  EXPECT_EQ(ql_info.state, QL_STATE_COMMAND);
  EXPECT_EQ(ql_info.dunFlag, 0);
  fire(QL_RIL_LINE_STATE, ints({4}));
  // Seven of the eight bytes needed. Had the event been taken as {4, 0}, dsr_on would have dropped
  // to 0.
  fire(QL_RIL_LINE_STATE, ints({4, 0}).substr(0, 7));
  EXPECT_EQ(dun_values(), std::vector<long>{});
  EXPECT_EQ(dsr_on, 1);
  // Without a dial-up flag the packet service event would be ignored anyway, and the short payload
  // would prove nothing.
  ql_info.dunFlag = 1;
  fire(QL_RIL_PS_STATUS, "\x00\x00"s);
  EXPECT_EQ(ql_info.psSuspended, 0);
  EXPECT_EQ(broadcasts(), std::vector<std::string>{});
}

TEST_F(Radio, GovernorFailureGoesToTheAndroidLog) {
  // With the record file unset, the governor is written to its path under the test root. That
  // directory does not exist yet, so both writes fail and are logged.
  root.env().unset("HANDSET_QL_SYSTEM_RECORD");
  root.env().set("HANDSET_LOG", root.path("/android.log"));
  fire(QL_RIL_DUN_STATE, ints({1}));
  fire(QL_RIL_DUN_STATE, ints({0}));
  EXPECT_EQ(root.read("/android.log"),
            "E/Quernlink: -----> Cpufreq MAX Setting Failed...!!!\n"
            "E/Quernlink: -----> Cpufreq conservative Setting Failed...!!!\n");
  // With the governor there the text is written under the root.
  std::filesystem::create_directories(root.path("/sys/devices/system/cpu/cpu0/cpufreq"));
  root.write(kGovernor, "ondemand");
  fire(QL_RIL_DUN_STATE, ints({1}));
  EXPECT_EQ(root.read(kGovernor), "performance");
  // Without a radio no broadcast goes out, and the governor stays.
  ql_info.rilClient = nullptr;
  fire(QL_RIL_DUN_STATE, ints({0}));
  EXPECT_EQ(root.read(kGovernor), "performance");
}

// One pass of the line poll, by what it does to the lines and the dial-up
// state.
TEST_F(Radio, LinePoll) {
  attach_modem();
  root.write("/props", "gsm.defaultpdpcontext.active=false\n");
  // Unlike dun_values(), this returns the whole history for the modem's descriptor, so want grows
  // from pass to pass. The filter is needed because calls on "/dev/dun" land in the same log.
  auto modem_calls = [&] {
    std::vector<handset::PortCall> r;
    for (const handset::PortCall &c : lines.calls())
      if (c.fd == modem.near) r.push_back(c);
    return r;
  };

  lines.set_lines(TIOCM_CD);
  root.set_gadget("USB_STATE_CONFIGURED");
  ql_poll_line_state();
  EXPECT_EQ(dun_values(), std::vector<long>{1});
  // One pass reads the modem's lines, passes carrier on to the dial-up device as 1, and raises DTR
  // because the gadget is configured. The next pass has neither and does the reverse.
  std::vector<handset::PortCall> want = {{modem.near, TIOCMGET, TIOCM_CD},
                                         {modem.near, TIOCMBIS, TIOCM_DTR}};
  EXPECT_EQ(modem_calls(), want);

  lines.set_lines(0);
  root.set_gadget("USB_STATE_SUSPENDED\n");
  ql_info.dunFlag = 2;
  ql_poll_line_state();
  EXPECT_EQ(dun_values(), std::vector<long>{0});
  want.push_back({modem.near, TIOCMGET, 0});
  want.push_back({modem.near, TIOCMBIC, TIOCM_DTR});
  EXPECT_EQ(modem_calls(), want);
  EXPECT_EQ(ql_info.dunFlag, 0);
  EXPECT_EQ(broadcasts(), std::vector<std::string>{kDisconnected});

  // The phone's data connection still up, or a call up: the flag stays.
  root.write("/props", "gsm.defaultpdpcontext.active=true\n");
  // The pass above cleared the flag with dunFlag 2, the gadget suspended and the data connection
  // down. Each of the three cases from here changes one of these: the connection is up, the flag
  // is 1, or the gadget is configured.
  ql_info.dunFlag = 2;
  ql_poll_line_state();
  EXPECT_EQ(ql_info.dunFlag, 2);
  root.write("/props", "gsm.defaultpdpcontext.active=false\n");
  ql_info.dunFlag = 1;
  ql_poll_line_state();
  EXPECT_EQ(ql_info.dunFlag, 1);
  root.set_gadget("USB_STATE_CONFIGURED");
  ql_info.dunFlag = 2;
  ql_poll_line_state();
  EXPECT_EQ(ql_info.dunFlag, 2);
  EXPECT_EQ(broadcasts(), std::vector<std::string>{});
}

TEST_F(Radio, LinePollWithUnreadableLinesStillEndsASession) {
  attach_modem();
  // A failed read of the lines must skip just the copy to the dial-up device; the gadget check
  // after it still has to run.
  lines.fail(TIOCMGET, ENOTTY);
  connect_agent();
  ql_info.state = QL_STATE_PCSYNC;
  root.set_gadget("USB_STATE_DISCONNECTED");
  ql_poll_line_state();
  EXPECT_EQ(dun_values(), std::vector<long>{});
  EXPECT_EQ(ql_info.state, QL_STATE_COMMAND);
  // An OBEX disconnect request: opcode 0x81, then the packet length 3 in two bytes, high byte
  // first.
  EXPECT_EQ(agent.drain(), "\x81\x00\x03"s);
  EXPECT_EQ(lines.calls().back(), (handset::PortCall{modem.near, TIOCMBIC, TIOCM_DTR}));
}

// The modem's ports through the stand-in modem.
class ModemPorts : public RouterRecord {
 protected:
  void SetUp() override {
    RouterRecord::SetUp();
    modempeer::Options o;
    o.root = root.path("");
    peer = modempeer::Modem::create(o);
    ASSERT_TRUE(peer);
  }
  void TearDown() override {
    std::lock_guard<std::mutex> l(ql_info.modemLock);
    // The exchange takes the descriptor out of the record in one step. The socket pair's end is
    // left alone because Pair closes it, and a second close could hit a reused number. The lock is
    // held to the end, so the base TearDown must not take it.
    int fd = ql_info.modemFd.exchange(-1);
    if (fd >= 0 && fd != modem.near) close(fd);
    RouterRecord::TearDown();
  }
  void open_modem() {
    ql_info.modemFd = ql_open_modem();
    ASSERT_GE(ql_info.modemFd, 0);
  }
  std::unique_ptr<modempeer::Modem> peer;
};

// Line ends become spaces and the text is padded, so a search for " clocal " matches a whole word
// and not "-clocal". Error output is merged in to show up in a failed expectation.
std::string stty(const std::string &device) {
  std::string out;
  FILE *p = popen(("stty -a -F " + device + " 2>&1").c_str(), "r");
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  for (char &c : out)
    if (c == '\n') c = ' ';
  return " " + out + " ";
}

TEST_F(ModemPorts, ControlPortSettings) {
  open_modem();
  std::string s = stty(peer->control_device());
  for (const char *want :
       {"speed 115200 baud", " cs8 ", " -parenb ", " -cstopb ", " clocal ", " -crtscts ", " cread ",
        " ignbrk ", " -brkint ", " -icrnl ", " -ixon ", " -opost ", " -isig ", " -icanon ",
        " -echo ", " -iexten ", "min = 1;", "time = 1;"})
    EXPECT_NE(s.find(want), std::string::npos) << want << " in" << s;
}

TEST_F(ModemPorts, OutputReachesThePcAndWritesReachTheModem) {
  open_modem();
  ASSERT_TRUE(ql_write_modem(reinterpret_cast<const uint8_t *>("ATI\r"), 4));
  EXPECT_FALSE(ql_write_modem(nullptr, 4));
  EXPECT_FALSE(ql_write_modem(reinterpret_cast<const uint8_t *>("x"), 0));
  EXPECT_TRUE(peer->wait_command("ATI", 5000));
  std::string want = "ATI\r\r\nStand-in modem 1.0\r\n\r\nOK\r\n";
  std::string got;
  // A pass may bring just part of the 32 bytes wanted, so passes are repeated, at most 20 times.
  for (int i = 0; i < 20 && got.size() < want.size(); ++i) {
    ql_modem_reader_pass(&ql_info.modemFd);
    got += usb.drain();
  }
  EXPECT_EQ(pcsuite::printable(got), pcsuite::printable(want));
  // Whatever the line state.
  ql_info.state = QL_STATE_PCSYNC;
  ASSERT_TRUE(peer->send_unsolicited("RING"));
  ql_modem_reader_pass(&ql_info.modemFd);
  EXPECT_EQ(usb.drain(), "\r\nRING\r\n");
}

TEST_F(ModemPorts, ReopenedWhenTheModemComesBack) {
  open_modem();
  ASSERT_TRUE(peer->wait_data_port_opens(1, 5000));
  size_t before = 0;
  for (int i = 1; i <= 20; ++i) {
    peer->go_away();
    // Runs beside come_back(), so the pass can meet the lost port while the modem is still away
    // and has to wait for its return.
    std::thread pass([] { ql_modem_reader_pass(&ql_info.modemFd); });
    ASSERT_TRUE(peer->come_back());
    pass.join();
    ASSERT_TRUE(peer->wait_data_port_opens(i + 1, 5000));
    // The baseline is taken after the first reopen, so the other 19 rounds must add no descriptor.
    // The open in open_modem() counts as well, hence i + 1 above.
    if (i == 1) before = open_descriptors();
    // The new control port is configured too.
    if (i == 20) {
      EXPECT_NE(stty(peer->control_device()).find(" clocal "), std::string::npos);
    }
  }
  EXPECT_EQ(open_descriptors(), before);
  ASSERT_TRUE(peer->send_unsolicited("+CREG: 1"));
  ql_modem_reader_pass(&ql_info.modemFd);
  EXPECT_EQ(usb.drain(), "\r\n+CREG: 1\r\n");
}

TEST_F(ModemPorts, FailingReadsCloseAndReopenThePort) {
  // A directory: poll reports it readable, read refuses it.
  int dir = open(root.path("/data").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  ql_info.modemFd = dir;
  ql_modem_reader_pass(&ql_info.modemFd);
  EXPECT_NE(ql_info.modemFd, -1);
  EXPECT_TRUE(isatty(ql_info.modemFd));
  // The directory is closed (its number may be reused by the ports).
  char target[512] = {0};
  // The number being open proves nothing, since a new port may have taken it, so the link's target
  // is compared. readlink adds no end mark; the zeroed buffer and the spare byte provide it.
  ssize_t n = readlink(("/proc/self/fd/" + std::to_string(dir)).c_str(), target, sizeof target - 1);
  EXPECT_TRUE(n < 0 || std::string(target) != root.path("/data")) << target;
  EXPECT_TRUE(peer->wait_data_port_opens(1, 5000));
}

}  // namespace
