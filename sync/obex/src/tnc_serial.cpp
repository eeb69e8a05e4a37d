// The serial AT front end: raw 115200 8N1 on "/dev/ttyS2", a 511-character
// command line answered with the line and OK, the model or ERROR, then OBEX
// mode where every byte goes to the sink.
#include "tnc_serial.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>

#include "handset/settings.h"
#include "tnc_log.h"
#include "tnc_obex_adapter.h"

namespace {

// Runs the port from open to hang-up in tncSerialAtService, which takes one byte at a time through
// readByte and handleByte. In AT mode the bytes collect in a Line until answerLine replies; in
// OBEX mode they go straight to the sink. The start command or tncSerialSetMode switches the mode.
// The descriptor, mode and sink are atomic, so another thread can set or use them while the loop
// waits.
const char kDevice[] = "/dev/ttyS2";
constexpr unsigned kNoSinkWaitMs = 20;

std::atomic<int> g_fd{-1};  // -1 while the port is closed
std::atomic<int> g_mode{TNC_SERIAL_MODE_AT};
std::atomic<TncSerialSink> g_sink{nullptr};

struct Line {
  char text[TNC_SERIAL_LINE_MAX + 1];
  uint32_t length;
  bool answered;  // the last line got an answer: one LF after it is swallowed
};

// Sends the echoed line and the null-ended list of texts from one buffer. The 64 spare bytes must
// hold all the texts together: the longest list, the model and OK, takes 12 + 6 = 18.
void writeAnswer(const char *title, const Line &line, const char *const *texts) {
  char answer[TNC_SERIAL_LINE_MAX + 64];
  uint32_t n = 0;
  memcpy(answer, line.text, line.length);
  n = line.length;
  for (; *texts != nullptr; ++texts) {
    uint32_t k = static_cast<uint32_t>(strlen(*texts));
    memcpy(answer + n, *texts, k);
    n += k;
  }
  tncLogDump(title, reinterpret_cast<const uint8_t *>(answer), n);
  tncSerialWrite(reinterpret_cast<const uint8_t *>(answer), n);
}

// A complete command line (ended by CR or LF, or full).
void answerLine(Line &line) {
  line.text[line.length] = '\0';
  tncLogDump("recv", reinterpret_cast<const uint8_t *>(line.text), line.length);
  static const char *const kOk[] = {"\r\nOK\r\n", nullptr};
  static const char *const kModel[] = {"\r\nKM-v3106\r\n", "\r\nOK\r\n", nullptr};
  static const char *const kError[] = {"\r\nERROR\r\n", nullptr};
  line.answered = true;
  if (strstr(line.text, "AT+SYNCML=MOBEXSTART") != nullptr) {
    g_mode = TNC_SERIAL_MODE_OBEX;
    // The empty line leaves out the echo, so the PC gets just OK before OBEX starts.
    Line none = {};
    writeAnswer("4send", none, kOk);
    tncObexAdapterRunObexMsg();
    tncLogText("obex mode start\n");
  } else if (strstr(line.text, "AT+GMM") != nullptr) {
    writeAnswer("3send", line, kModel);
  } else if (strstr(line.text, "ATZ") != nullptr) {
    writeAnswer("1send", line, kOk);
  } else if (line.length < 2) {
    line.answered = false;
  } else {
    writeAnswer("send", line, kError);
  }
  line.length = 0;
}

void handleByte(Line &line, uint8_t c) {
  // A command ended by CR LF is answered at the CR. The LF is dropped before the mode is looked
  // at, or it would reach the sink as the first OBEX byte.
  bool swallow = line.answered && c == '\n';
  line.answered = false;
  if (swallow) return;
  if (g_mode == TNC_SERIAL_MODE_OBEX) {
    TncSerialSink sink = g_sink;
    if (sink != nullptr) sink(&c, 1);
    return;
  }
  if (c == 0) {
    line.length = 0;
    return;
  }
  // Past the limit characters are dropped, and the line is still answered only at CR or LF.
  if (line.length < TNC_SERIAL_LINE_MAX) line.text[line.length++] = static_cast<char>(c);
  if (c == '\r' || c == '\n') answerLine(line);
}

// One byte from the port: 1, 0 for nothing yet, -1 when the port failed.
int readByte(int fd, uint8_t *c) {
  pollfd p = {fd, POLLIN, 0};
  int r = poll(&p, 1, -1);
  if (r < 0) return errno == EINTR ? 0 : -1;
  ssize_t n = read(fd, c, 1);
  if (n == 1) return 1;
  if (n < 0) return errno == EINTR || errno == EAGAIN ? 0 : -1;
  // Nothing to read although poll woke: a hung-up line never sends again.
  return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 ? -1 : 0;
}

}  // namespace

void tncSerialSetSink(TncSerialSink sink) {
  g_sink = sink;
}

void tncSerialSetMode(int mode) {
  g_mode = mode;
}

// Goes on after partial writes and waits while the port is full. A result below n means that the
// port is closed or failed, or that bytes was null.
uint32_t tncSerialWrite(const uint8_t *bytes, uint32_t n) {
  int fd = g_fd;
  if (fd < 0 || bytes == nullptr) return 0;
  uint32_t done = 0;
  while (done < n) {
    ssize_t w = write(fd, bytes + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p = {fd, POLLOUT, 0};
        poll(&p, 1, -1);
        continue;
      }
      break;
    }
    done += static_cast<uint32_t>(w);
  }
  return done;
}

int tncSerialAtService() {
  tncLogPrint("Serial Open  %s", kDevice);
  std::string path = handset::path(kDevice);
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    tncLogPrint("Serial Open Fail  errno:%d\n", errno);
    return 0;
  }
  tncLogPrint("Serial Open ok.  handle:%x\n", static_cast<unsigned>(fd));

  termios old = {};
  bool haveOld = tcgetattr(fd, &old) == 0;
  termios raw = {};
  raw.c_cflag = CS8 | CREAD | CLOCAL;
  raw.c_iflag = IGNPAR;
  raw.c_oflag = 0;
  raw.c_lflag = 0;
  // With both at 0 read returns at once, so the waiting is left to poll in readByte.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  cfsetispeed(&raw, B115200);
  cfsetospeed(&raw, B115200);
  tcflush(fd, TCIFLUSH);
  tcsetattr(fd, TCSANOW, &raw);
  // Published only once the port is set up, so tncSerialWrite sends nothing before that.
  g_fd = fd;

  Line line = {};
  for (;;) {
    // Without a sink handleByte would lose the bytes, so they stay unread in the port until one is
    // set.
    if (g_mode == TNC_SERIAL_MODE_OBEX && g_sink.load() == nullptr) {
      handset_sleep_ms(kNoSinkWaitMs);
      continue;
    }
    uint8_t c = 0;
    int r = readByte(fd, &c);
    if (r < 0) break;
    if (r == 1) handleByte(line, c);
  }
  tncLogText("Read Error ");
  // Withdrawn before the close, so later writes return 0 instead of using a closed descriptor.
  g_fd = -1;
  if (haveOld) tcsetattr(fd, TCSANOW, &old);
  close(fd);
  tncObexAdapterDisconnect();
  return 0;
}
