/*
 * Runs an agent program and the router as child processes and gives the test the PC's end of the
 * USB port, both as raw text and as whole OBEX packets. start() launches the agent first and waits
 * until it is ready, then makes it visible under the root's /proc and launches the router. Session
 * starts go out as AT commands on the same line that later carries the packets. The ends of
 * sessions, sanitizer reports and logs are all taken from the error output captured from the two
 * processes.
 */
#include "pclink_system.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>

namespace pclink {

namespace {

// Under ThreadSanitizer the router takes its suppressions (the agent needs none).
std::map<std::string, std::string> withTsanSuppressions(std::map<std::string, std::string> env,
                                                        const char *file) {
  // Options already in the environment are kept and the suppressions are added behind them;
  // without any, the value is just the suppressions.
  const char *tsan = getenv("TSAN_OPTIONS");
  env["TSAN_OPTIONS"] = std::string(tsan ? tsan : "") + " suppressions=" + file;
  return env;
}

bool waitUntil(int timeoutMs, bool (*done)(const std::string &), const std::string &arg) {
  for (int i = 0; i < timeoutMs; ++i) {
    if (done(arg)) return true;
    usleep(1000);
  }
  // One last look after the final sleep, so a condition met during it isn't reported as a timeout.
  return done(arg);
}

bool exists(const std::string &path) {
  return std::filesystem::exists(path);
}

}  // namespace

void UsbObexLink::send(const Bytes &packet) {
  usb_.send(std::string_view(reinterpret_cast<const char *>(packet.data()), packet.size()));
}

Bytes UsbObexLink::receive() {
  // A read from the pty takes whatever has come, often more than one packet.
  auto fill = [&](size_t n) {
    // Tops pending_ up to n bytes, with a fresh timeout for each read. A read that brings nothing
    // ends the attempt, and what had already come stays in pending_.
    while (pending_.size() < n) {
      std::string got = usb_.read_exact(n - pending_.size(), timeoutMs_);
      if (got.empty()) return false;
      pending_ += got;
    }
    return true;
  };
  if (!fill(3)) return {};
  // Bytes 1 and 2 hold the packet's length, high byte first, with the three header bytes included:
  // A0 00 1A is a packet of 26 bytes.
  size_t length = static_cast<size_t>(static_cast<uint8_t>(pending_[1])) << 8 |
                  static_cast<uint8_t>(pending_[2]);
  // A length below 3 can't cover its own header, so it is answered with an empty packet, as a
  // timeout is.
  if (length < 3 || !fill(length)) return {};
  Bytes packet(pending_.begin(), pending_.begin() + static_cast<long>(length));
  // Bytes behind this packet stay for the next call, which may then need no read at all.
  pending_.erase(0, length);
  return packet;
}

PcLinkSystem::PcLinkSystem(const std::string &agentProgram, int timeoutMs, int timeScale)
    : agentProgram_(agentProgram), timeoutMs_(timeoutMs) {
  root_.env().set("HANDSET_TIME_SCALE", std::to_string(timeScale));
  root_.set_composition("689e");
  root_.set_gadget("USB_STATE_CONFIGURED");
  usb_ = pcsuite::UsbLink::create(root_.path("/dev/ttyGS0"));
  if (usb_) obex_ = std::make_unique<UsbObexLink>(*usb_, timeoutMs_);
}

PcLinkSystem::~PcLinkSystem() {
  stop();
}

bool PcLinkSystem::start() {
  if (!usb_) return false;
  const std::string user = std::to_string(getuid());
  // The router finds the agent by the name of its process: run it under the
  // name it has on the phone.
  const std::string program = root_.path("/kvdmobex");
  // The link's target is made absolute because a relative one would be looked up from the root's
  // folder. An existing link makes this throw, so start() is meant to be called once for each
  // object.
  std::filesystem::create_symlink(std::filesystem::absolute(agentProgram_), program);
  agent_ = std::make_unique<handset_test::ChildProcess>(
      program, std::vector<std::string>{},
      std::map<std::string, std::string>{{"HANDSET_SYNC_ROUTER_USER", user}});
  // waitFor() gives the position of the matching line, or a negative number if none came. Going on
  // without the agent's start line would let the router run before there is an agent to wake.
  if (!agent_->started() || agent_->err().waitFor([](const std::string &l) {
        return l.find("task Start") != l.npos;
      }) < 0)
    return false;
  // The router reads the agent's name and owner under /proc: the kernel's own
  // entry for it, the only process there.
  std::filesystem::create_directory_symlink("/proc/" + std::to_string(agent_->pid()),
                                            root_.path("/proc/" + std::to_string(agent_->pid())));
  router_ = std::make_unique<handset_test::ChildProcess>(
      QUERNLINK_PATH, std::vector<std::string>{},
      withTsanSuppressions(
          {{"HANDSET_QL_PRIVDROP", "0"}, {"HANDSET_QL_UID", user}, {"HANDSET_QL_AGENT_UID", user}},
          ROUTER_TSAN_SUPPRESSIONS));
  return router_->started() && usb_->wait_port_open(timeoutMs_) && usb_->wait_raw(timeoutMs_) &&
         waitUntil(timeoutMs_, exists, root_.path("/data/.pcsync_stream"));
}

std::string PcLinkSystem::mobexStart(const std::string &command) {
  if (!usb_->send(command)) return {};
  // Six bytes are the whole of "\r\nOK\r\n"; reading no more leaves any packets that follow to
  // receive().
  return usb_->read_exact(6, timeoutMs_);
}

// Counts from the beginning of the agent's output, so `count` is the total since start(): a test
// passes 2 for its second session.
bool PcLinkSystem::waitSessionEnds(size_t count) {
  auto stop = [](const std::string &l) { return l.find("ok......SIGUSR2") != l.npos; };
  long from = 0;
  for (size_t i = 0; i < count; ++i) {
    from = agent_->err().waitFor(stop, static_cast<size_t>(from),
                                 std::chrono::milliseconds(timeoutMs_));
    if (from < 0) return false;
    ++from;
  }
  return true;
}

std::string PcLinkSystem::at(const std::string &command) {
  return usb_->at(command, timeoutMs_);
}

// The router is asked to end and its exit status is the result, or -1 if it wasn't started. The
// agent is killed afterwards without its status being reported.
int PcLinkSystem::stop() {
  int status = -1;
  if (router_ && router_->started()) {
    kill(router_->pid(), SIGTERM);
    status = router_->wait(std::chrono::milliseconds(timeoutMs_));
  }
  if (agent_) agent_->kill();
  return status;
}

// Picks out the lines that name a sanitizer, whichever it is. Called after stop(), it also sees
// what the router printed while exiting.
std::string PcLinkSystem::sanitizerReports() {
  std::string found;
  for (auto *p : {agent_.get(), router_.get()}) {
    if (!p) continue;
    for (const std::string &l : p->err().lines())
      if (l.find("Sanitizer") != l.npos) found += l + "\n";
  }
  return found;
}

std::string PcLinkSystem::logs() {
  std::string all;
  for (const auto &[name, p] :
       {std::pair{"kvdmobex", agent_.get()}, {"Quernlink", router_.get()}}) {
    // A process that wasn't created is skipped, so the logs can be printed after start() failed
    // halfway.
    if (!p) continue;
    all += std::string("--- ") + name + "\n";
    for (const std::string &l : p->err().lines()) all += l + "\n";
  }
  return all;
}

}  // namespace pclink
