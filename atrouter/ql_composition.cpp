// USB composition monitor: the gadget's product switches and the USB reader's start and end.
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "handset/settings.h"
#include "ql_info.h"
#include "ql_pcsync.h"
#include "ql_usb_port.h"

namespace {

constexpr int kPcSuite = 0x689e;
constexpr int kOther = 0x681d;
constexpr int kUnknown = 0x19CB;
constexpr char kPcSuiteText[] = "composition product id = 689e\n";
constexpr char kOtherText[] = "composition product id = 681d\n";

int g_last_product = 0;
// The running reader: started, joined and its port closed only by the
// monitor, which thus is the one owner of the USB descriptor.
std::thread g_reader;
std::atomic<bool> g_reader_ended{false};

void close_port() {
  if (g_reader.joinable()) g_reader.join();
  std::lock_guard<std::mutex> lock(ql_info.usbLock);
  ql_info.usbOpen = 0;
  int fd = ql_info.usbFd.exchange(-1);
  if (fd >= 0) ql_close_usb_tty(fd);
}

void close_sequence() {
  ql_info.state = ql_pcsync_abort(ql_info.state);
  ql_wake_usb_reader();
  handset_sleep_ms(2000);
  close_port();
}

int read_product() {
  char buf[257] = {0};
  int fd = open(handset::path("/sys/devices/platform/android_usb/composition").c_str(),
                O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kUnknown;
  ssize_t n = read(fd, buf, 256);
  close(fd);
  if (n <= 0) return kUnknown;
  // The whole content counts: bytes after a zero make it another text.
  auto is = [&](const char *text, size_t len) {
    return static_cast<size_t>(n) == len && memcmp(buf, text, len) == 0;
  };
  if (is(kOtherText, sizeof kOtherText - 1)) return kOther;
  if (is(kPcSuiteText, sizeof kPcSuiteText - 1)) return kPcSuite;
  return kUnknown;
}

}  // namespace

void ql_usb_reader_ended() {
  g_reader_ended = true;
}

void ql_wake_usb_reader() {
  if (!g_reader.joinable() || g_reader_ended || ql_info.usbFd < 0) return;
  const unsigned char wake = 0xFF;
  ssize_t w = write(ql_info.wakePipe[1], &wake, 1);
  (void)w;
}

void ql_usb_composition_pass() {
  int product = read_product();
  int last = g_last_product;
  g_last_product = product;
  if (product == kUnknown) {
    if (ql_info.usbFd >= 0) close_sequence();
    return;
  }
  if ((product == kOther && last == kPcSuite) || (product == kPcSuite && last == kOther))
    close_sequence();
  // A reader that saw the PC go away has ended; its port closes here.
  if (g_reader.joinable() && g_reader_ended) close_port();
  // A new reader only once the last one is gone (the exit handler may have
  // taken the descriptor from under a running one).
  if (ql_info.usbFd < 0 && product == kPcSuite && !g_reader.joinable()) {
    int fd = ql_open_usb_tty();
    if (fd < 0) return;
    {
      std::lock_guard<std::mutex> lock(ql_info.usbLock);
      ql_info.usbFd = fd;
      ql_info.usbOpen = QL_USB_OPEN;
    }
    g_reader_ended = false;
    g_reader = std::thread(ql_usb_reader_thread, fd);
  }
}

void ql_usb_composition_thread() {
  for (;;) {
    ql_usb_composition_pass();
    handset_sleep_ms(3000);
  }
}
