#include "mobex_system.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "fake_agent.h"

namespace e2e_mobex {

namespace {
bool waitUntil(int timeoutMs, const std::function<bool()> &done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
size_t occurrences(const std::string &all, const std::string &text) {
  size_t n = 0;
  for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
  return n;
}
}  // namespace

MobexSystem::MobexSystem(int timeoutMs) : timeoutMs_(timeoutMs) {
  root_.set_composition("689e");
  root_.set_gadget("USB_STATE_CONFIGURED");
  usb_ = pcsuite::UsbLink::create(root_.path("/dev/ttyGS0"));
  if (usb_) {
    link_ = std::make_unique<pcsuite::UsbObexLink>(*usb_, timeoutMs_);
    session_ = std::make_unique<obex_client::Session>(*link_);
    mobex_ = std::make_unique<pcsuite::MobexClient>(*session_);
  }
}

MobexSystem::~MobexSystem() {
  router_.reset();
  agent_.reset();
}

void MobexSystem::killAgent() {
  if (!agent_) return;
  pid_t pid = agent_->pid();
  agent_->kill();
  agent_.reset();
  std::filesystem::remove_all(root_.path("/proc/" + std::to_string(pid)));
}

bool MobexSystem::startAgent() {
  size_t started = occurrences(agentLog(), "task Start");
  std::string uid = std::to_string(getuid());
  agent_ = std::make_unique<handset_test::ChildProcess>(
      KVDMOBEX_PATH, std::vector<std::string>{},
      std::map<std::string, std::string>{{"HANDSET_LOG", root_.path("/agent.log")},
                                         {"HANDSET_SYNC_ROUTER_USER", uid},
                                         {"HANDSET_PORT_1108", std::to_string(provider_.port())}});
  if (!agent_->started()) return false;
  // The router finds the agent by its process entry under the root.
  if (!fakeagent::write_proc_entry(root_.path("/proc"), agent_->pid(), "kvdmobex", getuid()))
    return false;
  return waitAgentLog("task Start", started + 1);
}

bool MobexSystem::start() {
  if (!usb_ || !startAgent()) return false;
  // Both run as the test's user: the router keeps it.
  router_ = std::make_unique<handset_test::ChildProcess>(
      QUERNLINK_PATH, std::vector<std::string>{},
      std::map<std::string, std::string>{{"HANDSET_QL_PRIVDROP", "0"}});
  if (!router_->started()) return false;
  return usb_->wait_port_open(timeoutMs_) && usb_->wait_raw(timeoutMs_) &&
         waitUntil(timeoutMs_,
                   [&] { return std::filesystem::exists(root_.path("/data/.pcsync_stream")); });
}

bool MobexSystem::openSession() {
  if (!usb_->send("AT+SYNCML=MOBEXSTART\r")) return false;
  if (usb_->read_exact(6, timeoutMs_) != "\r\nOK\r\n") return false;
  return session_->connect(0x2000).code == obex_client::kSuccess;
}

bool MobexSystem::closeSession() {
  size_t ends = occurrences(agentLog(), "SIGUSR2");
  if (session_->disconnect().code != obex_client::kSuccess) return false;
  return waitAgentLog("SIGUSR2", ends + 1);
}

std::string MobexSystem::agentLog() const {
  return root_.read("/agent.log");
}

bool MobexSystem::waitAgentLog(const std::string &text, size_t times) const {
  return waitUntil(timeoutMs_, [&] { return occurrences(agentLog(), text) >= times; });
}

std::string MobexSystem::logs() const {
  std::string all = "--- agent\n" + agentLog() + "--- router\n";
  if (router_)
    for (const std::string &line : router_->err().lines()) all += line + "\n";
  return all;
}

}  // namespace e2e_mobex
