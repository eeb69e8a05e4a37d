// Starting a program of the system from a test so that it dies with the
// test process: a test ended by a sanitizer or a crash must not leave
// daemons behind that hold ports and folders the next tests need.
#pragma once

#include <sys/types.h>

namespace handset_test {

// Starts `path` with `argv` and `envp` (null-terminated), its standard output
// and error on `out` and `err` (-1 keeps the test's). Between fork and exec
// the child makes only calls that are safe in a threaded parent's child.
// The child's pid, or -1 when fork failed; a program that cannot be run
// ends with status 127.
pid_t spawn_tied(const char *path, char *const argv[], char *const envp[], int out, int err);

}  // namespace handset_test
