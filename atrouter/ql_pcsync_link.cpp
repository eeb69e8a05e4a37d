// The router's end of the link to the sync agent: the listening socket, the
// relay in both directions and the end of a session.
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <string>
#include <vector>

#include "handset/link_io.h"
#include "handset/obex_frame.h"
#include "handset/settings.h"
#include "obex_boundary.h"
#include "ql_classifier.h"
#include "ql_info.h"
#include "ql_modem.h"
#include "ql_pcsync.h"
#include "ql_system.h"
#include "ql_usb_reader.h"

namespace {

constexpr size_t kRelayChunk = 4096;
constexpr uint8_t kDisconnect[] = {0x81, 0x00, 0x03};
constexpr char kMobexStart[] = "AT+SYNCML=MOBEXSTART";
constexpr uint32_t kMobexStartLen = sizeof kMobexStart - 1;
constexpr uint8_t kDisconnectOpcode = 0x81;
// How long AT text waits for the agent's answer before the link ends anyway.
constexpr unsigned kAtAnswerMs = 1000;

// Packet boundaries of what the PC sends during a session; guarded by
// ql_info.pcsyncLock like the socket it describes.
ObexBoundary g_pc_stream;

// The end of a session the PC asked for (DISCONNECT or AT text): the agent's
// next whole response is its answer, after which the link ends and the PC's
// next bytes are line traffic again. Guarded by g_end_lock; the serving
// thread takes it for every receive, so it is never held across a send.
std::mutex g_end_lock;
std::condition_variable g_end_answered;
ObexBoundary g_agent_stream(true);  // what the agent sends
int g_end_fd = -1;                  // the link whose end is asked for; -1 once it ended
uint32_t g_end_after = 0;           // agent packets that are not the answer

void expect_end(int fd) {
  std::lock_guard<std::mutex> lock(g_end_lock);
  g_end_fd = fd;
  // A response still arriving answers an earlier request.
  g_end_after = g_agent_stream.packets() + (g_agent_stream.at_boundary() ? 0 : 1);
}

// Serving thread, after each receive from the agent: true when these bytes
// complete the answer that ends the session.
bool answer_completed(int fd, const uint8_t *data, size_t n) {
  std::lock_guard<std::mutex> lock(g_end_lock);
  g_agent_stream.feed(data, n);
  return g_end_fd == fd && g_agent_stream.packets() > g_end_after && g_agent_stream.at_boundary();
}

// The link `fd` has ended (its answer relayed, or the agent gone).
void link_ended(int fd) {
  {
    std::lock_guard<std::mutex> lock(g_end_lock);
    if (g_end_fd == fd) g_end_fd = -1;
  }
  g_end_answered.notify_all();
}

bool peer_is_agent(int fd) {
  uid_t uid;
  pid_t pid;
  if (!handset_peer_credentials(fd, &uid, &pid)) {
    perror("pcsync peer credentials: ");
    return false;
  }
  if (uid == ql_agent_uid()) return true;
  fprintf(stderr, "pcsync: refused peer pid %d uid %u\n", static_cast<int>(pid),
          static_cast<unsigned>(uid));
  return false;
}

// The serving thread's end of its link: the line goes back to command mode
// only while the link is still the current one; a link another thread has
// already ended (abort, AT text without an answer) leaves the state to it,
// which may already belong to the next session.
void detach(int fd) {
  std::lock_guard<std::mutex> lock(ql_info.pcsyncLock);
  int cur = fd;
  if (!ql_info.pcsyncSock.compare_exchange_strong(cur, -1)) return;
  int expected = QL_STATE_PCSYNC;
  ql_info.state.compare_exchange_strong(expected, QL_STATE_COMMAND);
}

// Under pcsyncLock.
void end_link_locked() {
  int fd = ql_info.pcsyncSock.exchange(-1);
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

}  // namespace

void ql_pcsync_listen() {
  int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) {
    perror("socket error: ");
    exit(1);
  }
  struct sockaddr_un addr;
  if (!handset_pcsync_address(&addr)) {
    fprintf(stderr, "bind error: path too long\n");
    exit(1);
  }
  unlink(addr.sun_path);
  if (bind(s, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr) != 0) {
    perror("bind error: ");
    exit(1);
  }
  if (listen(s, 1) != 0) {
    perror("listen error: ");
    exit(1);
  }
  ql_info.listenSock = s;
}

void ql_pcsync_thread() {
  for (;;) {
    int fd = accept4(ql_info.listenSock, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno != EINTR && errno != ECONNABORTED) {
        // Out of descriptors or memory: try again later rather than never.
        perror("accept error: ");
        handset_sleep_ms(100);
      }
      continue;
    }
    if (!peer_is_agent(fd) || ql_info.state != QL_STATE_PCSYNC) {
      close(fd);
      continue;
    }
    ql_pcsync_serve(fd);
  }
}

void ql_pcsync_serve(int fd) {
  ql_pcsync_attach(fd);
  uint8_t buf[kRelayChunk];
  bool answered = false;
  for (;;) {
    struct pollfd p {
      fd, POLLIN, 0
    };
    int r = poll(&p, 1, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) break;
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) perror("recv error: ");
    if (n <= 0) break;
    // Every receive goes to the PC unchanged. A success response alone is
    // no end (it also answers every PUT of a session); the answer to the
    // PC's DISCONNECT or AT text is. The line is back in command mode before
    // the PC can read that answer, so a start right behind it is a new
    // session, whether or not the agent has closed yet.
    answered = answer_completed(fd, buf, static_cast<size_t>(n));
    if (answered) detach(fd);
    ql_write_usb(buf, static_cast<size_t>(n));
    if (answered) break;
  }
  if (!answered) detach(fd);
  link_ended(fd);
  ql_pcsync_close(fd);
}

void ql_pcsync_attach(int fd) {
  std::lock_guard<std::mutex> lock(ql_info.pcsyncLock);
  g_pc_stream.reset();
  {
    std::lock_guard<std::mutex> end(g_end_lock);
    g_agent_stream.reset();
    g_end_fd = -1;
  }
  ql_info.pcsyncSock = fd;
}

void ql_pcsync_close(int fd) {
  {
    std::lock_guard<std::mutex> lock(ql_info.pcsyncLock);
    int cur = fd;
    ql_info.pcsyncSock.compare_exchange_strong(cur, -1);
    if (close(fd) != 0) perror("close error: ");
  }
  ql_signal_pcsync_stop();
  ql_broadcast_pc_service(false);
}

void ql_pcsync_end_link() {
  std::lock_guard<std::mutex> lock(ql_info.pcsyncLock);
  end_link_locked();
}

namespace {

// The PC asked for the end of the link `fd` (AT text, or a DISCONNECT with
// more bytes behind it): waits, bounded, until the agent's answer is on the
// line and the link has ended; without an answer the link ends from this
// side. Either way the line is back in command mode.
void await_end(int fd) {
  bool ended;
  {
    std::unique_lock<std::mutex> end(g_end_lock);
    ended = g_end_answered.wait_for(end, std::chrono::milliseconds(handset_scale_ms(kAtAnswerMs)),
                                    [fd] { return g_end_fd != fd; });
  }
  if (!ended) {
    std::lock_guard<std::mutex> lock(ql_info.pcsyncLock);
    int cur = fd;
    if (ql_info.pcsyncSock.compare_exchange_strong(cur, -1)) shutdown(fd, SHUT_RDWR);
  }
  ql_info.state = QL_STATE_COMMAND;
}

}  // namespace

int ql_send_to_pcsync(const uint8_t *data, int n) {
  if (!data || n <= 0) return 0;
  std::unique_lock<std::mutex> lock(ql_info.pcsyncLock);
  int fd = ql_info.pcsyncSock;
  if (fd < 0) {
    lock.unlock();
    if (static_cast<uint32_t>(n) >= kMobexStartLen &&
        ql_strncasecmp(reinterpret_cast<const char *>(data), kMobexStart, kMobexStartLen) == 0)
      return ql_signal_pcsync_start() >= 0 ? 1 : 0;
    ql_info.state = QL_STATE_COMMAND;
    return 1;
  }
  size_t total = static_cast<size_t>(n);
  bool at_boundary = g_pc_stream.at_boundary();
  // AT text from the PC ends the session; the agent takes it as a
  // DISCONNECT. Its answer goes to the PC before the link ends.
  bool at_text = at_boundary && handset_obex_is_at_text(data[0]);
  bool disconnect = at_boundary && data[0] == kDisconnectOpcode;
  // Bytes behind a whole DISCONNECT are not the old session's; behind a
  // malformed one the agent drops them with it.
  size_t count = total;
  if (disconnect) {
    HandsetObexFrame frame = handset_obex_frame(data, total);
    if (frame.kind == HANDSET_OBEX_WHOLE) count = frame.length;
  }
  // Set before the bytes go out: the answer may come back at once.
  if (at_text || disconnect) expect_end(fd);
  if (!handset_send_all(fd, data, count)) {
    perror("send to pcsync failed: ");
    return 0;
  }
  if (!at_text) g_pc_stream.feed(data, count);
  if (!at_text && count == total) return 1;
  lock.unlock();
  await_end(fd);
  if (count < total) {
    // What follows the session is line traffic, such as the next start.
    std::vector<uint8_t> rest(data + count, data + total);
    rest.push_back(0);
    ql_handle_chunk(rest.data(), total - count);
  }
  return 1;
}

int ql_pcsync_abort(int value) {
  if (ql_info.state != QL_STATE_PCSYNC) return value;
  ql_send_to_pcsync(kDisconnect, sizeof kDisconnect);
  ql_info.state = QL_STATE_DISCONNECT_SENT;
  ql_pcsync_end_link();
  return QL_STATE_DISCONNECT_SENT;
}
