// The USB reader thread and what it does with each chunk read from the PC.
#include "ql_usb_reader.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "handset/settings.h"
#include "ql_classifier.h"
#include "ql_info.h"
#include "ql_local_cmd.h"
#include "ql_modem.h"
#include "ql_pcsync.h"
#include "ql_usb_port.h"

namespace {

constexpr size_t kLocalMax = 98;

// The last chunk from the PC; one reader exists at a time.
uint8_t g_line_buffer[QL_LINE_BUFFER_SIZE + 1];

void to_modem(const uint8_t *chunk, size_t n) {
  // Until a modem port is there, modem lines get the unknown-command answer.
  if (!ql_modem_present())
    ql_answer_unknown(chunk, n);
  else
    ql_write_modem(chunk, static_cast<int>(n));
}

// Holds the PC's bytes back while a data call's packet service is
// suspended; false when the wake pipe ended the hold (the port is being
// closed).
bool hold_while_suspended() {
  while (ql_info.state == QL_STATE_MODEM && ql_info.psSuspended) {
    unsigned us = handset_scale_us(200);
    struct timespec ts {
      0, static_cast<long>(us) * 1000
    };
    struct pollfd w {
      ql_info.wakePipe[0], POLLIN, 0
    };
    if (ppoll(&w, 1, &ts, nullptr) > 0) return false;
  }
  return true;
}

void wait_for_wake_byte() {
  unsigned char b;
  while (read(ql_info.wakePipe[0], &b, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace

void ql_handle_chunk(const uint8_t *chunk, size_t n) {
  int state = ql_info.state;
  if (state == QL_STATE_COMMAND) {
    state = ql_classify_line(chunk, n);
    ql_info.state = state;
  }
  switch (state) {
    case QL_STATE_PCSYNC:
      ql_send_to_pcsync(chunk, static_cast<int>(n));
      break;
    case QL_STATE_LOCAL:
      if (n <= kLocalMax && chunk[n - 1] != 0x03) {
        char reply[kLocalMax + 1] = {0};
        memcpy(reply, chunk, n);
        ql_handle_local_at_cmd(reply, static_cast<int>(n));
      }
      ql_info.state = QL_STATE_COMMAND;
      break;
    case QL_STATE_MODEM:
      to_modem(chunk, n);
      ql_info.state = ql_info.dunCallState == QL_DUN_CALL_UP ? QL_STATE_MODEM : QL_STATE_COMMAND;
      break;
    case QL_STATE_SHORT_LINE:
      to_modem(chunk, n);
      ql_info.state = QL_STATE_COMMAND;
      break;
    case QL_STATE_DISCONNECT_SENT:
      ql_info.state = QL_STATE_COMMAND;
      break;
    default: {
      // A dial that timed out: its echo and an error.
      static constexpr char kError[] = "\r\nERROR\r\n";
      ql_write_usb(chunk, n);
      ql_write_usb(reinterpret_cast<const uint8_t *>(kError), sizeof kError - 1);
      break;
    }
  }
}

void ql_usb_reader_thread(int usbFd) {
  for (;;) {
    struct pollfd p[2] = {{usbFd, POLLIN, 0}, {ql_info.wakePipe[0], POLLIN, 0}};
    int r = poll(p, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (p[1].revents & POLLIN)) {
      if (r < 0) {
        perror("select error: ");
        if (ql_info.pcsyncSock >= 0) ql_signal_pcsync_stop();
      }
      wait_for_wake_byte();
      break;
    }
    if (!hold_while_suspended()) continue;
    ssize_t n = read(usbFd, g_line_buffer, QL_LINE_BUFFER_SIZE);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A read error ends this opening of the port like the PC closing it:
      // the agent is told the PC is gone; the monitor closes the port.
      if (n < 0) perror("read fail");
      ql_info.usbOpen = 0;
      // No further chunk comes from this opening of the port.
      if (ql_pcsync_abort(ql_info.state) == QL_STATE_DISCONNECT_SENT)
        ql_info.state = QL_STATE_COMMAND;
      break;
    }
    g_line_buffer[n] = 0;
    ql_handle_chunk(g_line_buffer, static_cast<size_t>(n));
  }
  ql_usb_reader_ended();
}
