// The router's record wired to in-process ends: the USB port, the modem
// data port and the agent's socket are socket pairs the test reads.
#pragma once

#include <gtest/gtest.h>

#include "fake_agent.h"
#include "ql_info.h"
#include "ql_pcsync.h"
#include "router_env.h"

class RouterRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    ql_info_reset();
    ql_info.usbFd = usb.near;
    ql_info.usbOpen = QL_USB_OPEN;
    ql_info.pcsyncSock = -1;
    ql_info.rilClient = nullptr;
  }
  void TearDown() override {
    // The pairs close their own descriptors.
    ql_info.usbFd = -1;
    ql_info.usbOpen = 0;
    ql_info.modemFd = -1;
    ql_info.pcsyncSock = -1;
    ql_info.state = QL_STATE_COMMAND;
  }
  void connect_agent() { ql_pcsync_attach(agent.near); }
  void attach_modem() { ql_info.modemFd = modem.near; }
  // The agent stand-in under /proc: this test process, so its signals count.
  void register_agent_process() {
    ASSERT_TRUE(fakeagent::write_proc_entry(root.path("/proc"), getpid(), "kvdmobex", getuid()));
  }

  TestRoot root;
  fakeagent::FakeAgent signals;
  Pair usb, modem, agent;
};
