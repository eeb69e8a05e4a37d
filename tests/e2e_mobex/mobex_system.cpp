/*
 * Launches the agent and the router as child processes and ties the PC's OBEX client to them
 * through a pseudo-terminal. The constructor builds the PC side as a chain in which the link uses
 * the USB port, the session uses the link and the m-obex client uses the session. start() must
 * succeed before openSession(), which in turn comes before requests. Progress of the agent is read
 * from its log: a method counts a line before it acts and then waits for one more, so lines of
 * earlier sessions or agents don't satisfy the wait.
 */
#include "mobex_system.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "fake_agent.h"
#include "file_watch.h"

extern char **environ;

namespace e2e_mobex {

namespace {
// The condition is tested before the clock, so one that already holds succeeds even with a timeout
// of zero.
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
  // Without a USB port the link, session and client stay null and start() returns false, so
  // mobex() and obex() must not be used then.
  if (usb_) {
    link_ = std::make_unique<pcsuite::UsbObexLink>(*usb_, timeoutMs_);
    session_ = std::make_unique<obex_client::Session>(*link_);
    mobex_ = std::make_unique<pcsuite::MobexClient>(*session_);
  }
}

// The router is released first, then the agent, both ahead of the port, provider and root that
// they work with.
MobexSystem::~MobexSystem() {
  router_.reset();
  agent_.reset();
}

void MobexSystem::killAgent() {
  if (!agent_) return;
  // The pid is kept because agent_ is gone by the time its process entry is removed. A leftover
  // entry would still offer the dead agent to the router.
  pid_t pid = agent_->pid();
  agent_->kill();
  agent_.reset();
  std::filesystem::remove_all(root_.path("/proc/" + std::to_string(pid)));
}

pid_t MobexSystem::agentPid() const {
  return agent_ ? agent_->pid() : -1;
}

bool MobexSystem::startAgent() {
  // The log outlives a killed agent: with one "task Start" from the first agent, the wait below
  // asks for two.
  size_t started = occurrences(agentLog(), "task Start");
  std::string uid = std::to_string(getuid());
  // The agent is pointed at the port of the provider in this process, so its requests can be seen
  // and answered by the test.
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
  // Each wait has the full timeout to itself, so with the default of 10000 ms these three can take
  // up to 30 seconds together.
  return usb_->wait_port_open(timeoutMs_) && usb_->wait_raw(timeoutMs_) &&
         waitUntil(timeoutMs_,
                   [&] { return std::filesystem::exists(root_.path("/data/.pcsync_stream")); });
}

bool MobexSystem::openSession(uint16_t maxPacket) {
  if (!usb_->send("AT+SYNCML=MOBEXSTART\r")) return false;
  // The answer is exactly six bytes long; reading just those leaves the line clear for the OBEX
  // packets that connect() exchanges next.
  if (usb_->read_exact(6, timeoutMs_) != "\r\nOK\r\n") return false;
  return session_->connect(maxPacket).code == obex_client::kSuccess;
}

bool MobexSystem::closeSession() {
  // Counted before the DISCONNECT, since the agent may log the signal before the wait begins.
  size_t ends = occurrences(agentLog(), "SIGUSR2");
  if (session_->disconnect().code != obex_client::kSuccess) return false;
  return waitAgentLog("SIGUSR2", ends + 1);
}

MobexSystem::ClientRun MobexSystem::runClient(const std::string &program,
                                              const std::vector<std::string> &commands) {
  ClientRun r;
  std::string out = root_.path("/client.out");
  std::vector<std::string> args = {program, "--fd", "3"};
  args.insert(args.end(), commands.begin(), commands.end());
  std::vector<char *> argv;
  // argv points into the strings of args, so args must stay unchanged until the spawn is done.
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, usb_->fd(), 3);
  // Standard output goes to a file that each run empties first; standard error stays that of the
  // test.
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  size_t ends = occurrences(agentLog(), "SIGUSR2");
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // A client that couldn't be spawned leaves the status at -1.
  if (spawned != 0) return r;
  int st = 0;
  // A signal to the test can interrupt waitpid, which is then simply called again.
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  // A client killed by signal 9 gives 137.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  std::ifstream in(out, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  r.out = ss.str();
  // Exit statuses 0 and 1 are taken as a session that was ended. The result of the wait is
  // dropped, so a timeout here doesn't change the status or output returned.
  if (r.status == 0 || r.status == 1) waitAgentLog("SIGUSR2", ends + 1);
  return r;
}

std::string MobexSystem::agentLog() const {
  return root_.read("/agent.log");
}

// Reads the log once and then only what the agent appends to it, woken by
// the writes into the root (the log may not exist yet); a match may span
// two reads.
bool MobexSystem::waitAgentLog(const std::string &text, size_t times) const {
  if (times == 0) return true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
  // The watch is set up before the first read, so that a write falling between a read and the wait
  // still wakes it.
  handset_test::FileWatch watch(root_.path(""));
  std::string log = root_.path("/agent.log");
  std::string carry;
  off_t at = 0;
  size_t found = 0;
  for (;;) {
    // The log is opened anew each round because it may not exist yet; the offset `at` carries the
    // position over.
    int fd = open(log.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      char chunk[65536];
      ssize_t n;
      while ((n = pread(fd, chunk, sizeof chunk, at)) > 0) {
        at += n;
        carry.append(chunk, static_cast<size_t>(n));
        found += occurrences(carry, text);
        // One character less than the text is kept. For "task Start" that is 9 of 10: enough to
        // complete a match cut by the read, too little to count a whole match twice.
        size_t keep = text.size() > 1 ? text.size() - 1 : 0;
        if (carry.size() > keep) carry.erase(0, carry.size() - keep);
      }
      close(fd);
    }
    // Checked before the deadline, so a match found in the last read still counts.
    if (found >= times) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !watch.wait(static_cast<int>(left.count()))) return false;
  }
}

std::string MobexSystem::logs() const {
  std::string all = "--- agent\n" + agentLog() + "--- router\n";
  if (router_)
    for (const std::string &line : router_->err().lines()) all += line + "\n";
  return all;
}

}  // namespace e2e_mobex
