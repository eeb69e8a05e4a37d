// The USB serial port: opening it in raw mode and the gadget's configured state.
#include "ql_usb_port.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "handset/settings.h"
#include "ql_info.h"
#include "ql_pcsync.h"

// Opens and closes the serial port to the PC and tells whether a host has configured the gadget.
// Opening blocks until the device node opens, then turns off line editing, echo, signals and byte
// translation so that binary packets pass unchanged. The state query can also end a sync session:
// a readable state other than configured sends DISCONNECT, then resets the state and ends the
// link.
int ql_open_usb_tty() {
  std::string path = handset::path("/dev/ttyGS0");
  int fd;
  while ((fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) < 0) handset_sleep_ms(1000);
  struct termios t;
  if (tcgetattr(fd, &t) != 0) {
    ql_close_usb_tty(fd);
    return -1;
  }
  t.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST | ONLCR | OCRNL);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    ql_close_usb_tty(fd);
    return -1;
  }
  return fd;
}

bool ql_close_usb_tty(int fd) {
  if (close(fd) == 0) return true;
  perror("Close error: ");
  return false;
}

bool ql_usb_is_configured() {
  static constexpr char kConfigured[] = "USB_STATE_CONFIGURED";
  int fd = open(handset::path("/sys/devices/platform/ltq_hsusb/gadget/usb_state").c_str(),
                O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    perror("open failed()");
    return false;
  }
  char buf[21] = {0};
  ssize_t n = read(fd, buf, 20);
  close(fd);
  // The expected text is exactly 20 characters, so a newline after it is not compared; a failed or
  // shorter read counts as not configured.
  if (n == 20 && memcmp(buf, kConfigured, 20) == 0) return true;
  if (ql_info.state == QL_STATE_PCSYNC) {
    static constexpr uint8_t kDisconnect[] = {0x81, 0x00, 0x03};
    ql_send_to_pcsync(kDisconnect, sizeof kDisconnect);
    ql_info.state = QL_STATE_COMMAND;
    ql_pcsync_end_link();
  }
  return false;
}
