// Tests of the USB serial port and the gadget states of the composition monitor.
#include <gtest/gtest.h>

#include <string>

#include "ql_usb_port.h"
#include "router_fixture.h"
#include "usb_link.h"

namespace {

using namespace std::string_literals;

// Checks how the gadget state text decides the fate of a session, and that the USB port passes
// bytes through untouched. The state tests put the router's global record into a session by hand,
// call ql_usb_is_configured() and look at both its result and its side effect on the session.
struct GadgetCase {
  const char *text;
  bool configured;
};

class GadgetState : public RouterRecord, public ::testing::WithParamInterface<GadgetCase> {};

TEST_P(GadgetState, EndsASessionOnlyWhenNotConfigured) {
  root.set_gadget(GetParam().text);
  connect_agent();
  ql_info.state = QL_STATE_PCSYNC;
  EXPECT_EQ(ql_usb_is_configured(), GetParam().configured);
  if (GetParam().configured) {
    EXPECT_EQ(ql_info.state, QL_STATE_PCSYNC);
    EXPECT_EQ(agent.drain(), "");
  } else {
    EXPECT_EQ(ql_info.state, QL_STATE_COMMAND);
    EXPECT_EQ(agent.drain(), "\x81\x00\x03"s);
    EXPECT_TRUE(agent.ended());
  }
}

// A trailing newline is accepted, but a text one letter short is not, so a matching prefix is not
// enough.
INSTANTIATE_TEST_SUITE_P(Texts, GadgetState,
                         ::testing::Values(GadgetCase{"USB_STATE_CONFIGURED", true},
                                           GadgetCase{"USB_STATE_CONFIGURED\n", true},
                                           GadgetCase{"USB_STATE_CONFIGURE", false},
                                           GadgetCase{"USB_STATE_DISCONNECTED", false},
                                           GadgetCase{"", false}));

TEST_F(RouterRecord, MissingGadgetStateFileLeavesTheSession) {
  connect_agent();
  ql_info.state = QL_STATE_PCSYNC;
  // A file that cannot be opened also gives false, but here the session must survive; false alone
  // does not mean that a session was ended.
  EXPECT_FALSE(ql_usb_is_configured());
  EXPECT_EQ(ql_info.state, QL_STATE_PCSYNC);
  EXPECT_EQ(agent.drain(), "");
}

TEST_F(RouterRecord, PortOpensInRawMode) {
  auto pc = pcsuite::UsbLink::create(root.path("/dev/ttyGS0"));
  ASSERT_TRUE(pc);
  int fd = ql_open_usb_tty();
  ASSERT_GE(fd, 0);
  // Raw mode must already be in force when the open returns, hence no waiting time.
  EXPECT_TRUE(pc->wait_raw(0));
  // Bytes cross unchanged both ways: no CR/LF mapping, no echo.
  ASSERT_TRUE(pc->send("AT\r\x03\x11\n"s));
  char buf[16];
  ssize_t n = read(fd, buf, sizeof buf);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "AT\r\x03\x11\n"s);
  ASSERT_EQ(write(fd, "\n\r\xFF", 3), 3);
  EXPECT_EQ(pc->read_exact(3, 2000), "\n\r\xFF"s);
  EXPECT_TRUE(ql_close_usb_tty(fd));
  EXPECT_TRUE(pc->wait_port_closed(2000));
}

}  // namespace
