// Buffered reading of the provider connection, bounded by the bridge's limits.
#include "javakvd_reader.h"

#include <errno.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>

#include "android_javakvd.h"
#include "javakvd_settings.h"
#include "tnc_buffer.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

constexpr uint32_t kWindow = 16384;
constexpr uint32_t kLineStart = 256;
constexpr uint32_t kRawPiece = 61440;

struct Reader {
  int fd = -1;
  uint32_t pos = 0;
  uint32_t fill = 0;
  bool ended = false;  // the stream has ended (or a receive failed)
  int32_t error = 0;   // JAVAKVD_ERR_TIMEOUT once a receive timed out
  uint32_t budget = 0;
  uint8_t window[kWindow];
};

Reader g_reader;
uint32_t g_ioCalls = 0;

void setTimeout(int fd) {
  uint32_t ms = javakvdReceiveTimeoutMs();
  struct timeval tv;
  tv.tv_sec = static_cast<time_t>(ms / 1000u);
  tv.tv_usec = static_cast<suseconds_t>((ms % 1000u) * 1000u);
  // Not a socket (a test's pipe): reads then simply block.
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

void attach(int fd) {
  if (g_reader.fd == fd) return;
  javakvdReaderReset();
  g_reader.fd = fd;
  setTimeout(fd);
}

// One receive into `to`; returns the bytes received, 0 at the end of the
// stream or after a failure (recorded in the reader).
uint32_t receive(uint8_t *to, uint32_t n) {
  if (g_reader.ended || g_reader.error) return 0;
  for (;;) {
    ++g_ioCalls;
    ssize_t r = recv(g_reader.fd, to, n, 0);
    if (r > 0) return static_cast<uint32_t>(r);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      tncLogPrint("[android_javakvd_recv] no reply in %u ms", javakvdReceiveTimeoutMs());
      g_reader.error = JAVAKVD_ERR_TIMEOUT;
    } else {
      g_reader.ended = true;
    }
    return 0;
  }
}

// Makes at least one byte available in the window; false at the end.
bool refill() {
  if (g_reader.pos < g_reader.fill) return true;
  g_reader.pos = g_reader.fill = 0;
  g_reader.fill = receive(g_reader.window, kWindow);
  return g_reader.fill > 0;
}

// A text being collected, charged against the reply's budget.
class Text {
 public:
  Text() { tncBufferCreate(&buffer_, kLineStart); }
  ~Text() {
    if (buffer_) tncBufferDelete(buffer_);
  }
  bool ok() const { return buffer_ != nullptr && !tooLong_; }
  bool tooLong() const { return tooLong_; }
  bool append(const uint8_t *bytes, uint32_t n) {
    if (!ok() || n == 0) return ok();
    if (n > g_reader.budget) {
      tooLong_ = true;
      return false;
    }
    g_reader.budget -= n;
    // Double the storage so a long text is not copied once per window.
    uint32_t used = buffer_->length;
    if (static_cast<uint64_t>(used) + n >= buffer_->capacity) {
      uint32_t more = n > buffer_->capacity ? n : buffer_->capacity;
      if (tncBufferGrow(buffer_, more) != TNC_SUCCESS) {
        tncBufferDelete(buffer_);
        buffer_ = nullptr;
        return false;
      }
    }
    if (tncBufferAppend(buffer_, bytes, n) != TNC_SUCCESS) {
      tncBufferDelete(buffer_);
      buffer_ = nullptr;
      return false;
    }
    return true;
  }
  // Hands out the zero-terminated storage and releases the buffer record.
  char *take(uint32_t *length, int32_t *status) {
    int32_t s = g_reader.error;
    if (tooLong_) s = JAVAKVD_ERR_TOO_LONG;
    if (status) *status = s;
    if (!buffer_ || s != 0) return nullptr;
    if (length) *length = buffer_->length;
    char *text = reinterpret_cast<char *>(buffer_->start);
    tncMemFree(buffer_);
    buffer_ = nullptr;
    return text;
  }

 private:
  TncDataBuffer *buffer_ = nullptr;
  bool tooLong_ = false;
};

// Reads up to the end mark, which is dropped. Held-back bytes of a partial
// match are dropped when the stream ends; a mismatch gives them back to the
// text and the mismatching byte may start a new match.
char *readUntilMark(int sock, const char *mark, uint32_t markLength, uint32_t *length,
                    int32_t *status) {
  attach(sock);
  Text text;
  uint32_t matched = 0;
  if (!refill()) {
    // Nothing of it arrived: the piece is missing, not empty.
    if (status) *status = g_reader.error;
    return nullptr;
  }
  while (text.ok() && refill()) {
    uint8_t c = g_reader.window[g_reader.pos++];
    if (c == static_cast<uint8_t>(mark[matched])) {
      if (++matched == markLength) return text.take(length, status);
      continue;
    }
    text.append(reinterpret_cast<const uint8_t *>(mark), matched);
    if (c == static_cast<uint8_t>(mark[0])) {
      matched = 1;
    } else {
      matched = 0;
      text.append(&c, 1);
    }
  }
  return text.take(length, status);
}

}  // namespace

void javakvdReaderReset() {
  g_reader.fd = -1;
  g_reader.pos = g_reader.fill = 0;
  g_reader.ended = false;
  g_reader.error = 0;
}

void javakvdReaderStartReply(uint32_t textBudget) {
  g_reader.budget = textBudget;
  g_reader.error = 0;
}

uint32_t android_javakvd_io_calls() {
  return g_ioCalls;
}

void javakvdCountIoCall() {
  ++g_ioCalls;
}

char *android_javakvd_recv_line(int sock, uint32_t *length, int32_t *status) {
  attach(sock);
  Text text;
  while (text.ok() && refill()) {
    const uint8_t *at = g_reader.window + g_reader.pos;
    uint32_t avail = g_reader.fill - g_reader.pos;
    const void *lf = memchr(at, '\n', avail);
    uint32_t n = lf ? static_cast<uint32_t>(static_cast<const uint8_t *>(lf) - at) : avail;
    text.append(at, n);
    g_reader.pos += n;
    if (lf) {
      ++g_reader.pos;  // the line feed is not part of the text
      break;
    }
  }
  return text.take(length, status);
}

char *android_javakvd_recv_body(int sock, uint32_t *length, int32_t *status) {
  return readUntilMark(sock, "\n.\n", 3, length, status);
}

char *android_javakvd_recv_item(int sock, uint32_t *length, int32_t *status) {
  return readUntilMark(sock, "\r\r\n", 3, length, status);
}

char *android_javakvd_recv_raw(int sock, uint32_t n, uint32_t *received, int32_t *status) {
  attach(sock);
  if (status) *status = 0;
  if (received) *received = 0;
  if (n > javakvdBlockMax()) {
    if (status) *status = JAVAKVD_ERR_TOO_LONG;
    return nullptr;
  }
  uint8_t *block = static_cast<uint8_t *>(tncMemAlloc(n + 1));
  if (!block) return nullptr;
  uint32_t got = 0;
  // What was read ahead comes first, then the rest in pieces of 61440 bytes.
  uint32_t ahead = g_reader.fill - g_reader.pos;
  if (ahead > n) ahead = n;
  memcpy(block, g_reader.window + g_reader.pos, ahead);
  g_reader.pos += ahead;
  got = ahead;
  while (got < n) {
    uint32_t want = n - got < kRawPiece ? n - got : kRawPiece;
    uint32_t r = receive(block + got, want);
    if (r == 0) break;
    tncLogPrint("###### MMS READ SIZE : %u", r);
    got += r;
  }
  if (status) *status = g_reader.error;
  if (got == 0 || g_reader.error) {
    tncMemFree(block);
    return nullptr;
  }
  if (received) *received = got;
  return reinterpret_cast<char *>(block);
}
