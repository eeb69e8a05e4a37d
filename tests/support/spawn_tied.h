// Starting a program of the system from a test so that it dies with the
// test process: a test ended by a sanitizer or a crash must not leave
// daemons behind that hold ports and folders the next tests need.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace handset_test {

// The test's environment with `vars` (name to value) set over it, in the
// form a spawn takes.
class Environment {
 public:
  explicit Environment(const std::map<std::string, std::string> &vars);
  Environment(const Environment &) = delete;
  Environment &operator=(const Environment &) = delete;
  char *const *envp() const { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char *> pointers_;
};

// Starts `path` with `argv` and `envp` (null-terminated), its standard output
// and error on `out` and `err` (-1 keeps the test's). Between fork and exec
// the child makes only calls that are safe in a threaded parent's child.
// The child's pid, or -1 when fork failed; a program that cannot be run
// ends with status 127.
pid_t spawn_tied(const char *path, char *const argv[], char *const envp[], int out, int err);

}  // namespace handset_test
