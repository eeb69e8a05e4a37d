// Finding the sync agent by process name and owner under /proc.
#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "handset/settings.h"
#include "ql_pcsync.h"
#include "ql_system.h"

namespace {

// The kernel keeps at most 15 characters of a process name; buffers add one byte for the ending
// zero.
constexpr size_t kNameMax = 15;

std::string proc_file(pid_t pid, const char *leaf) {
  char rel[64];
  snprintf(rel, sizeof rel, "/proc/%d/%s", static_cast<int>(pid), leaf);
  return handset::path(rel);
}

// The real user of the process, from the "Uid:" line of its status file.
bool read_proc_uid(pid_t pid, uid_t *uid) {
  FILE *f = fopen(proc_file(pid, "status").c_str(), "re");
  if (!f) return false;
  char line[256];
  bool found = false;
  while (fgets(line, sizeof line, f)) {
    if (strncmp(line, "Uid:", 4) != 0) continue;
    char *end = nullptr;
    // strtoul skips the blank after the colon and stops behind the first id of the line. When
    // `end` has not moved there was no number, and `*uid` stays untouched.
    unsigned long v = strtoul(line + 4, &end, 10);
    found = end != line + 4;
    if (found) *uid = static_cast<uid_t>(v);
    break;
  }
  fclose(f);
  return found;
}

bool all_digits(const char *s) {
  if (!*s) return false;
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

}  // namespace

// The stat file begins like "812 (kvdmobex) S", so the name is what stands between the
// parentheses. Characters past the 15th are read but dropped.
bool ql_read_proc_name(pid_t pid, char *out) {
  out[0] = '\0';
  FILE *f = fopen(proc_file(pid, "stat").c_str(), "re");
  if (!f) return false;
  int c;
  while ((c = fgetc(f)) != EOF && c != '(') {
  }
  size_t n = 0;
  while ((c = fgetc(f)) != EOF && c != ')') {
    if (n < kNameMax) out[n++] = static_cast<char>(c);
  }
  out[n] = '\0';
  fclose(f);
  return true;
}

pid_t ql_find_pid_by_name(const char *name, uid_t owner) {
  DIR *d = opendir(handset::path("/proc").c_str());
  if (!d) return -1;
  pid_t found = -1;
  while (struct dirent *e = readdir(d)) {
    if (!all_digits(e->d_name)) continue;
    long v = strtol(e->d_name, nullptr, 10);
    // Keeps the cast to pid_t exact and leaves out 0, with which kill() would signal the router's
    // own process group.
    if (v <= 0 || v > 0x7fffffffL) continue;
    pid_t pid = static_cast<pid_t>(v);
    char pname[kNameMax + 1];
    if (!ql_read_proc_name(pid, pname) || strcmp(pname, name) != 0) continue;
    uid_t uid = 0;
    // A process that vanished since its name was read ends up here too. The search goes on, so a
    // foreign process with the same name cannot hide the agent behind it.
    if (!read_proc_uid(pid, &uid) || uid != owner) {
      fprintf(stderr, "pcsync: %s (pid %d) is not the agent's user, not signalled\n", name,
              static_cast<int>(pid));
      continue;
    }
    found = pid;
    break;
  }
  closedir(d);
  return found;
}

int ql_signal_pcsync_start() {
  pid_t pid = ql_find_pid_by_name("kvdmobex", ql_agent_uid());
  if (pid < 0) return -1;
  return kill(pid, SIGUSR1);
}

void ql_signal_pcsync_stop() {
  pid_t pid = ql_find_pid_by_name("kvdmobex", ql_agent_uid());
  // The check matters: kill() with -1 would signal every process the router may reach.
  if (pid >= 0) kill(pid, SIGUSR2);
}
