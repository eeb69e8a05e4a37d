#include "ql_modem.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "handset/portops.h"
#include "handset/settings.h"
#include "ql_info.h"
#include "ql_usb_port.h"
#include "ril_client.h"

int ql_write_all(int fd, const uint8_t *data, int n) {
  int done = 0;
  while (done < n) {
    ssize_t w = write(fd, data + done, static_cast<size_t>(n - done));
    if (w > 0) {
      done += static_cast<int>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) {
      struct pollfd p {
        fd, POLLOUT, 0
      };
      poll(&p, 1, -1);
      continue;
    }
    if (w == 0) return done;
    perror("write() failed ");
    return -1;
  }
  return done;
}

int ql_write_usb(const uint8_t *data, size_t n) {
  std::lock_guard<std::mutex> lock(ql_info.usbLock);
  int fd = ql_info.usbFd;
  if (ql_info.usbOpen != QL_USB_OPEN || fd < 0) return -1;
  return ql_write_all(fd, data, static_cast<int>(n));
}

bool ql_modem_present() {
  return ql_info.modemFd >= 0;
}

bool ql_write_modem(const uint8_t *data, int n) {
  int fd = ql_info.modemFd;
  if (!data || n <= 0 || fd < 0) return false;
  return ql_write_all(fd, data, n) == n;
}

std::string ql_oem_broadcast_record(const char *text) {
  size_t n = strlen(text);
  uint16_t total = static_cast<uint16_t>(n + 5);
  std::string r;
  r.push_back('\x16');
  r.push_back('\x00');
  r.push_back(static_cast<char>(total >> 8));
  r.push_back(static_cast<char>(total & 0xFF));
  r.append(text, n);
  r.push_back('\x00');
  return r;
}

bool ql_send_broadcast(const char *text) {
  std::string rec = ql_oem_broadcast_record(text);
  return InvokeOemRequestHookRaw(ql_info.rilClient.load(), rec.data(), rec.size()) ==
         RIL_CLIENT_ERR_SUCCESS;
}

void ql_broadcast_pc_service(bool start) {
  if (start) {
    ql_send_broadcast("broadcast -a com.intent.action.PELL_TNSERVICE_START");
    ql_send_broadcast("broadcast -a com.intent.action.PELL_APP_START");
  } else {
    ql_send_broadcast("broadcast -a com.intent.action.PELL_TNSERVICE_STOP");
    ql_send_broadcast("broadcast -a com.intent.action.PELL_APP_STOP");
  }
}

void ql_poll_line_state() {
  handset_sleep_ms(3000);
  bool configured = ql_usb_is_configured();
  int fd = ql_info.modemFd;
  if (fd >= 0) {
    int dtr = TIOCM_DTR;
    handset_port_ioctl(fd, configured ? TIOCMBIS : TIOCMBIC, reinterpret_cast<uintptr_t>(&dtr));
  }
}
