/*
 * Runs the agent as a child process in a fresh temporary directory that holds its data and log.
 * The constructor passes the location on through HANDSET_ variables. The log methods reread the
 * file on each call, so they see what the child has written so far. The destructor kills and reaps
 * the child before it deletes the directory.
 */
#include "agent_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "spawn_tied.h"

AgentProcess::AgentProcess(const char *program,
                           std::vector<std::pair<std::string, std::string>> env) {
  char pattern[] = "/tmp/obex_session_XXXXXX";
  root_ = mkdtemp(pattern);
  std::filesystem::create_directories(root_ + "/data");
  env.emplace_back("ROOT", root_);
  env.emplace_back("LOG", root_ + "/log");
  std::map<std::string, std::string> vars;
  // Later entries replace earlier ones, so the ROOT and LOG added above win over a caller's.
  for (auto &[name, value] : env) vars["HANDSET_" + name] = value;
  const handset_test::Environment envp(vars);
  char name[] = "kvdmobex";
  char *argv[] = {name, nullptr};
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_ = handset_test::spawn_tied(program, argv, envp.envp(), null, -1);
  if (null >= 0) close(null);
}

AgentProcess::~AgentProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::filesystem::remove_all(root_);
}

std::string AgentProcess::log() const {
  std::ifstream in(root_ + "/log");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t AgentProcess::count(const std::string &text) const {
  std::string all = log();
  size_t n = 0;
  for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
  return n;
}

bool AgentProcess::waitFor(const std::string &text, size_t times) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (count(text) >= times) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

bool AgentProcess::running() const {
  // With WNOHANG, waitpid returns 0 only while the child has not yet exited.
  return waitpid(pid_, nullptr, WNOHANG) == 0;
}
