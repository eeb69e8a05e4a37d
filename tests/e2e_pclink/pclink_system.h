// The PC link as it runs on the phone: the real Quernlink and the real
// kvdmobex as separate processes under one temporary system root, the PC
// suite on the USB port's pseudo-terminal. Both daemons run as the test's
// user: the router skips its privilege drop, and each side accepts the
// other's user as its peer.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "child_process.h"
#include "obex_session.h"
#include "router_env.h"
#include "usb_link.h"

namespace pclink {

using obex_client::Bytes;

// OBEX packets over the PC's end of the USB link: whole packets by their
// length field, as the PC suite reads them.
class UsbObexLink : public obex_client::Link {
 public:
  UsbObexLink(pcsuite::UsbLink &usb, int timeoutMs) : usb_(usb), timeoutMs_(timeoutMs) {}
  void send(const Bytes &packet) override;
  Bytes receive() override;

 private:
  pcsuite::UsbLink &usb_;
  int timeoutMs_;
  std::string pending_;  // read from the pty, not yet handed out
};

class PcLinkSystem {
 public:
  // `agentProgram`: the shipping kvdmobex or a build of it with test
  // services; it runs under the name "kvdmobex" either way. `timeScale`:
  // HANDSET_TIME_SCALE of both daemons.
  explicit PcLinkSystem(const std::string &agentProgram, int timeoutMs = 10000,
                        int timeScale = 100);
  ~PcLinkSystem();
  PcLinkSystem(const PcLinkSystem &) = delete;
  PcLinkSystem &operator=(const PcLinkSystem &) = delete;

  // Starts the agent, then the router, and waits until the router has the
  // USB port open in raw mode and listens for the agent.
  bool start();
  // "AT+SYNCML=MOBEXSTART" from the PC: the first six bytes the PC reads
  // back ("\r\nOK\r\n", the agent's start result, when the session is up).
  std::string mobexStart(const std::string &command = "AT+SYNCML=MOBEXSTART\r");
  // The agent has taken the router's end-of-session signal `count` times.
  bool waitSessionEnds(size_t count);
  // The router is in command mode: an AT command gets its own answer.
  std::string at(const std::string &command);

  TestRoot &root() { return root_; }
  pcsuite::UsbLink &usb() { return *usb_; }
  obex_client::Link &obex() { return *obex_; }
  handset_test::ChildProcess &agent() { return *agent_; }
  handset_test::ChildProcess &router() { return *router_; }
  // Stops the router (SIGTERM) and the agent; the router's exit status.
  int stop();
  // Every line a sanitizer wrote in either process.
  std::string sanitizerReports();
  std::string logs();

 private:
  std::string agentProgram_;
  int timeoutMs_;
  TestRoot root_;
  std::unique_ptr<pcsuite::UsbLink> usb_;
  std::unique_ptr<UsbObexLink> obex_;
  std::unique_ptr<handset_test::ChildProcess> agent_;
  std::unique_ptr<handset_test::ChildProcess> router_;
};

}  // namespace pclink
