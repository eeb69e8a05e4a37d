// The phone as the PC suite meets it over m-obex: the real Quernlink and
// the real kvdmobex as processes under one temporary root, the stand-in
// phone-data provider in this process, the PC on the USB port's
// pseudo-terminal. Both daemons run as the test's user.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>

#include "child_process.h"
#include "mobex_client.h"
#include "phonedata/provider.h"
#include "router_env.h"
#include "usb_link.h"
#include "usb_obex_link.h"

namespace e2e_mobex {

class MobexSystem {
 public:
  explicit MobexSystem(int timeoutMs = 10000);
  ~MobexSystem();
  MobexSystem(const MobexSystem &) = delete;
  MobexSystem &operator=(const MobexSystem &) = delete;

  // Starts the agent and then the router; true once the router has the USB
  // port open in raw mode and listens for the agent.
  bool start();
  // "AT+SYNCML=MOBEXSTART" from the PC and the agent's "\r\nOK\r\n" back,
  // then OBEX CONNECT with the PC's largest packet; true when both succeeded.
  bool openSession(uint16_t maxPacket = 0x2000);
  // OBEX DISCONNECT; true when the agent has ended the session (the router
  // took its end packet and signalled it).
  bool closeSession();

  // The phone is read and changed through provider().withPhone().
  phonedata::Provider &provider() { return provider_; }
  pcsuite::MobexClient &mobex() { return *mobex_; }
  obex_client::Session &obex() { return *session_; }
  // A PC client program of its own on the PC's end of the pty (inherited as
  // descriptor 3, "--fd 3" before `commands`), run until it exits: its exit
  // status (128 + signal) and standard output. A client that ended its
  // session returns once the agent has been told.
  struct ClientRun {
    int status = -1;
    std::string out;
  };
  ClientRun runClient(const std::string &program, const std::vector<std::string> &commands);

  // A path of the phone under the test's root.
  std::string path(const std::string &fixed) const { return root_.path(fixed); }
  pcsuite::UsbLink &usb() { return *usb_; }
  // The agent killed at once (SIGKILL), and a new one started in its place.
  void killAgent();
  bool startAgent();
  // The agent's and the router's process ids (-1 when not running).
  pid_t agentPid() const;
  pid_t routerPid() const;
  std::string agentLog() const;
  // Waits until `text` stands in the agent's log `times` times.
  bool waitAgentLog(const std::string &text, size_t times = 1) const;
  std::string logs() const;

 private:
  int timeoutMs_;
  TestRoot root_;
  phonedata::Provider provider_;
  std::unique_ptr<pcsuite::UsbLink> usb_;
  std::unique_ptr<pcsuite::UsbObexLink> link_;
  std::unique_ptr<obex_client::Session> session_;
  std::unique_ptr<pcsuite::MobexClient> mobex_;
  std::unique_ptr<handset_test::ChildProcess> agent_;
  std::unique_ptr<handset_test::ChildProcess> router_;
};

}  // namespace e2e_mobex
