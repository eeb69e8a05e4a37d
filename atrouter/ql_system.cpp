// The router's calls that change the whole system: its users and the reboots.
#include "ql_system.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/reboot.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

#include "handset/settings.h"

namespace {

// Appends one line to the record file; false when not recording.
bool record(const std::string &line) {
  const char *file = handset_setting("QL_SYSTEM_RECORD", "");
  if (!*file) return false;
  // Text and newline go out in one appending write, so lines from different threads do not mix.
  int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd >= 0) {
    std::string l = line + "\n";
    ssize_t w = write(fd, l.data(), l.size());
    (void)w;
    close(fd);
  }
  // True even when the file could not be opened: once a record file is named, the real call is not
  // made.
  return true;
}

}  // namespace

uid_t ql_router_uid() {
  return static_cast<uid_t>(handset_setting_long("QL_UID", 1000));
}

uid_t ql_agent_uid() {
  return static_cast<uid_t>(handset_setting_long("QL_AGENT_UID", ql_router_uid()));
}

bool ql_system_reboot(const char *arg) {
  std::string line = std::string("reboot ") + arg;
  if (record(line)) return true;
#ifdef HANDSET_PHONE_BUILD
  // The reboot system call does not flush the file systems itself. It comes back only on failure,
  // hence the false below.
  sync();
  syscall(SYS_reboot, LINUX_REBOOT_MAGIC1, LINUX_REBOOT_MAGIC2, LINUX_REBOOT_CMD_RESTART2, arg);
  return false;
#else
  printf("%s\n", line.c_str());
  fflush(stdout);
  return true;
#endif
}

void ql_download_reboot() {
  ql_system_write_file("/sys/power/state", "on");
  for (;;) {
    // The pause comes before each try, the first included; ql_fota_reboot tries at once and pauses
    // only after a failure.
    handset_sleep_ms(2000);
    if (ql_system_reboot("download")) return;
  }
}

void ql_fota_reboot() {
  for (;;) {
    if (ql_system_reboot("arm11_fota")) return;
    handset_sleep_ms(1000);
  }
}

void ql_system_privilege_drop(uid_t uid, uint32_t caps) {
  if (strcmp(handset_setting("QL_PRIVDROP", "1"), "0") == 0) return;
  char line[64];
  snprintf(line, sizeof line, "privilege_drop %u 0x%x", static_cast<unsigned>(uid),
           static_cast<unsigned>(caps));
  if (record(line)) return;
  // Without this, setuid() from root to another user would clear the permitted set and leave
  // capset nothing to keep. The effective set is cleared all the same, so capset has to raise it
  // again.
  prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0);
  if (setuid(uid) != 0) return;
  struct __user_cap_header_struct hdr;
  hdr.version = _LINUX_CAPABILITY_VERSION_1;
  // 0 means the calling thread. ql_init drops privileges before it starts its threads, so they
  // inherit the reduced set.
  hdr.pid = 0;
  struct __user_cap_data_struct data;
  data.effective = caps;
  data.permitted = caps;
  data.inheritable = 0;
  syscall(SYS_capset, &hdr, &data);
}

int ql_system_write_file(const char *path, const char *text) {
  if (record(std::string("write ") + path + " " + text)) return 0;
  // Without O_CREAT a missing settings file is an error and is not created.
  int fd = open(handset::path(path).c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  size_t n = strlen(text);
  ssize_t w = write(fd, text, n);
  close(fd);
  return w == static_cast<ssize_t>(n) ? 0 : -1;
}
