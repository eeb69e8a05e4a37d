/*
 * Builds a merged environment and starts a program with fork and exec, arming a kill signal that
 * fires when its parent ends.
 */
#include "spawn_tied.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

extern char **environ;

namespace handset_test {

Environment::Environment(const std::map<std::string, std::string> &vars) {
  for (char **e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (!vars.count(entry.substr(0, entry.find('=')))) entries_.push_back(entry);
  }
  for (const auto &[name, value] : vars) entries_.push_back(name + "=" + value);
  // Taken only once entries_ is complete, since growing the vector could move the strings.
  for (std::string &entry : entries_) pointers_.push_back(entry.data());
  pointers_.push_back(nullptr);
}

pid_t spawn_tied(const char *path, char *const argv[], char *const envp[], int out, int err) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The parent may have ended before the death signal was armed.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
  // dup2 clears close-on-exec on the copy, so the caller's descriptors may carry that flag.
  if ((out >= 0 && dup2(out, STDOUT_FILENO) < 0) || (err >= 0 && dup2(err, STDERR_FILENO) < 0))
    _exit(127);
  execve(path, argv, envp);
  _exit(127);
}

}  // namespace handset_test
