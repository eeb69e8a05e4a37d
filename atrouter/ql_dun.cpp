// Dial-up line state: the PDP-context reads and the DUN connect and disconnect.
#include <fcntl.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "android/log.h"
#include "cutils/properties.h"
#include "handset/portops.h"
#include "handset/settings.h"
#include "ql_info.h"
#include "ql_modem.h"
#include "ql_system.h"
#include "ql_usb_port.h"

namespace {

constexpr unsigned long kDunSetLine = 0x40045301UL;
constexpr char kGovernor[] = "/sys/devices/system/cpu/cpu0/cpufreq/scaling_governor";

bool pdp_context_false() {
  char value[PROP_VALUE_MAX];
  property_get("gsm.defaultpdpcontext.active", value, "");
  return strcmp(value, "false") == 0;
}

int line_bits(int fd, unsigned long request, int bits) {
  return handset_port_ioctl(fd, request, reinterpret_cast<uintptr_t>(&bits));
}

}  // namespace

int ql_set_dun_line(int value) {
  int fd = open(handset::path("/dev/dun").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -5;
  // The line value itself is the argument, not a pointer to it.
  int r = handset_port_ioctl(fd, kDunSetLine, static_cast<uintptr_t>(static_cast<unsigned>(value)));
  close(fd);
  return r < 0 ? -5 : 0;
}

void ql_dun_connected() {
  if (!ql_send_broadcast("broadcast -a android.net.action.DUN_CONNECTED")) return;
  if (ql_system_write_file(kGovernor, "performance") != 0)
    __android_log_print(ANDROID_LOG_ERROR, "Quernlink", "-----> Cpufreq MAX Setting Failed...!!!");
}

void ql_dun_disconnected() {
  if (!ql_send_broadcast("broadcast -a android.net.action.DUN_DISCONNECTED")) return;
  if (ql_system_write_file(kGovernor, "conservative") != 0)
    __android_log_print(ANDROID_LOG_ERROR, "Quernlink",
                        "-----> Cpufreq conservative Setting Failed...!!!");
}

void ql_poll_line_state() {
  int fd = ql_info.modemFd;
  int lines = 0;
  // Lines that cannot be read skip only the carrier's mirror: the gadget
  // check below still ends a session whose USB connection is gone.
  if (fd >= 0 && handset_port_ioctl(fd, TIOCMGET, reinterpret_cast<uintptr_t>(&lines)) == 0)
    ql_set_dun_line((lines & TIOCM_CD) ? 1 : 0);
  handset_sleep_ms(3000);
  bool configured = ql_usb_is_configured();
  fd = ql_info.modemFd;
  if (configured) {
    if (fd >= 0) line_bits(fd, TIOCMBIS, TIOCM_DTR);
    return;
  }
  if (fd >= 0) line_bits(fd, TIOCMBIC, TIOCM_DTR);
  if (ql_info.dunFlag == 2 && pdp_context_false()) {
    ql_dun_disconnected();
    ql_info.dunFlag = 0;
  }
}
