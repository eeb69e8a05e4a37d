// The agent's end of the router's local socket: connect, peer check, the
// receive thread and the end of the service.
#include "tnc_data_service.h"

#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>

#include "handset/link_io.h"
#include "handset/obex_frame.h"
#include "handset/settings.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_message.h"
#include "tnc_obex_be.h"
#include "tnc_obex_engine.h"
#include "tnc_obex_service.h"

// Connects to the router's local socket, checks which user the peer runs as, and collects incoming
// bytes for the OBEX engine. A receive thread appends what it reads to g_receive and posts an
// adapter event once a whole packet or AT text stands at the front. The event carries no data: its
// handling has to fetch the bytes with tncDataServiceReceive, and tncDataServiceGiveBack puts
// bytes back in front of newer ones. _data_mutex guards g_receive and its contents.
// tncDataServiceStart connects first when needed, and tncDataServiceEnd joins the thread before it
// closes the descriptor and deletes the buffer.
int g_nDataServiceSocketId = -1;

namespace {

constexpr uint32_t kReceiveCapacity = 10240;
constexpr uint32_t kReadChunk = 512;

std::atomic<int> g_stop{1};
int g_connected = 0;
TncDataBuffer *g_receive = nullptr;
pthread_mutex_t _data_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_t g_thread;
bool g_threadStarted = false;  // started and not joined yet
// Cleared by the thread itself on its way out, while g_threadStarted stays true until the join;
// started but not alive therefore means a finished thread that still has to be joined.
std::atomic<bool> g_threadAlive{false};

// Keeps an existing buffer and the bytes in it, so both tncDataServiceConnect and
// tncDataServiceStart can call it.
void createReceiveBuffer() {
  pthread_mutex_lock(&_data_mutex);
  if (!g_receive) tncBufferCreate(&g_receive, kReceiveCapacity);
  pthread_mutex_unlock(&_data_mutex);
}

// Ends the receive thread of the open socket and waits for it, so that its
// descriptor is never closed (or reused) under it.
void endReceiveThread() {
  if (!g_threadStarted) return;
  g_stop = 1;
  // The thread waits in poll without a time-out and would not notice g_stop alone; the shutdown
  // makes poll return. The caller must not hold _data_mutex, which the thread may need before it
  // can finish, and must not be the receive thread itself.
  if (g_nDataServiceSocketId >= 0) shutdown(g_nDataServiceSocketId, SHUT_RDWR);
  pthread_join(g_thread, nullptr);
  g_threadStarted = false;
}

// Sets the descriptor to -1 even when close fails, so that the same number is not closed a second
// time.
void closeSocket(int *fd) {
  if (*fd < 0) return;
  if (close(*fd) != 0)
    tncLogText("close error");
  else
    tncLogPrint("socket(%d) close", *fd);
  *fd = -1;
}

bool resolveUser(const char *user, uid_t *uid) {
  if (!user || !*user) return false;
  char *end = nullptr;
  unsigned long number = strtoul(user, &end, 10);
  // Text that is a number throughout is the uid itself: "1000" leaves end at the terminator and
  // gives 1000 without a look-up, while a name stops the conversion at its first letter and goes
  // to the password database.
  if (*end == '\0') {
    *uid = static_cast<uid_t>(number);
    return true;
  }
  struct passwd entry;
  struct passwd *found = nullptr;
  char scratch[1024];
  // getpwnam_r also returns 0 when there is no such user and then leaves found null, so both
  // results are tested.
  if (getpwnam_r(user, &entry, scratch, sizeof scratch, &found) != 0 || !found) return false;
  *uid = found->pw_uid;
  return true;
}

bool peerIsRouter(int fd) {
  uid_t uid;
  pid_t pid;
  if (!handset_peer_credentials(fd, &uid, &pid)) {
    tncLogText("peer credentials error");
    return false;
  }
  if (tncDataServicePeerAllowed(static_cast<uint32_t>(uid))) return true;
  tncLogPrint("peer refused: uid %u pid %d", static_cast<unsigned>(uid), static_cast<int>(pid));
  return false;
}

void appendReceived(const uint8_t *bytes, size_t n) {
  pthread_mutex_lock(&_data_mutex);
  if (g_receive) tncBufferAppend(g_receive, bytes, static_cast<uint32_t>(n));
  pthread_mutex_unlock(&_data_mutex);
}

}  // namespace

// A setting that resolves to no user refuses every peer.
bool tncDataServicePeerAllowed(uint32_t uid) {
  uid_t allowed;
  // The router drops to uid 1000 before it listens, so that is the peer.
  if (!resolveUser(handset_setting("SYNC_ROUTER_USER", "1000"), &allowed)) return false;
  return static_cast<uint32_t>(allowed) == uid;
}

int tncDataServiceConnect() {
  endReceiveThread();
  closeSocket(&g_nDataServiceSocketId);
  g_nDataServiceSocketId = socket(AF_UNIX, SOCK_STREAM, 0);
  if (g_nDataServiceSocketId < 0) {
    tncLogText("socket create error: ");
    return 0;
  }
  struct sockaddr_un address;
  if (!handset_pcsync_address(&address) ||
      connect(g_nDataServiceSocketId, reinterpret_cast<struct sockaddr *>(&address),
              sizeof address) != 0) {
    tncLogText("connect error");
    return 0;
  }
  // Comes before g_connected is set and before a receive thread can start, so no byte from a
  // refused peer reaches g_receive.
  if (!peerIsRouter(g_nDataServiceSocketId)) {
    closeSocket(&g_nDataServiceSocketId);
    return 0;
  }
  tncLogPrint("connected socket:%d", g_nDataServiceSocketId);
  createReceiveBuffer();
  g_connected = 1;
  return 1;
}

int tncDataServiceStart() {
  tncLogText("tncDataServiceStart");
  if (!g_connected && !tncDataServiceConnect()) return 0;
  createReceiveBuffer();
  if (g_threadStarted && g_threadAlive) return 1;  // one receive thread at a time
  // The last thread has ended by itself; it is joined before g_thread is overwritten, or its
  // resources would stay held.
  if (g_threadStarted) {
    pthread_join(g_thread, nullptr);
    g_threadStarted = false;
  }
  g_stop = 0;
  // Set before the thread exists: set afterwards, it could overwrite the false of a thread that
  // ended at once and make it look alive.
  g_threadAlive = true;
  if (pthread_create(&g_thread, nullptr, smldsDataServiceThread, nullptr) != 0) {
    tncLogText("ERROR : receive thread create fail");
    g_stop = 1;
    g_threadAlive = false;
    return 0;
  }
  g_threadStarted = true;
  return 1;
}

namespace {

// Under _data_mutex: announces a whole packet (or AT text) at the front of
// the receive buffer.
void announceLocked() {
  uint32_t total = tncBufferGetLength(g_receive);
  if (total < HANDSET_OBEX_HEAD) return;
  const uint8_t *held = tncBufferGetData(g_receive, 0);
  HandsetObexFrame frame = handset_obex_frame(held, total);
  uint32_t expected = frame.declared;
  tncLogPrint("################ OBEX size:%d", static_cast<int>(expected));
  tncLogPrint("nTotal = %d nsizeobex =%d", static_cast<int>(total), static_cast<int>(expected));
  // A first byte that marks AT text is enough for an announcement, even when the frame check calls
  // the bytes partial.
  if (frame.kind != HANDSET_OBEX_PARTIAL || handset_obex_is_at_text(held[0])) {
    // Logs the smaller of the two sizes: 300 declared with 512 held logs 300, 300 declared with 40
    // held logs 40.
    tncObexLogPacket("OBEX receive", held, expected < total ? expected : total);
    // Bytes that arrive before the packet is taken can announce it again; tncDataServiceReceive
    // empties the buffer, so a later event may find nothing.
    tncMessageSend(TNC_MSG_OBEX_ADAPTER_EVENT, 1, 0);
  }
}

}  // namespace

void tncDataServiceReceived(const uint8_t *bytes, uint32_t n) {
  pthread_mutex_lock(&_data_mutex);
  if (g_receive) {
    tncBufferAppend(g_receive, bytes, n);
    announceLocked();
  }
  pthread_mutex_unlock(&_data_mutex);
}

void tncDataServiceGiveBack(const uint8_t *bytes, uint32_t n) {
  if (n == 0) return;
  pthread_mutex_lock(&_data_mutex);
  TncDataBuffer *joined = nullptr;
  // With 3 bytes given back and 5 already waiting, the new buffer is created for 9 and holds the 3
  // first, which keeps the stream in order.
  if (g_receive && tncBufferCreate(&joined, n + tncBufferGetLength(g_receive) + 1) == TNC_SUCCESS) {
    tncBufferAppend(joined, bytes, n);
    tncBufferAppend(joined, tncBufferGetData(g_receive, 0), tncBufferGetLength(g_receive));
    tncBufferDelete(g_receive);
    g_receive = joined;
    // Bytes that arrived while the engine held the start may complete it.
    announceLocked();
  }
  pthread_mutex_unlock(&_data_mutex);
}

void *smldsDataServiceThread(void *) {
  uint8_t *scratch = static_cast<uint8_t *>(tncMemAlloc(kReadChunk));
  if (!scratch) {
    g_threadAlive = false;
    return nullptr;
  }
  int fd = g_nDataServiceSocketId;
  tncLogText("smldsDataServiceThread start");
  do {
    struct pollfd p = {fd, POLLIN | POLLPRI, 0};
    int r = poll(&p, 1, -1);
    if (r < 0) {
      tncLogText("poll error");
      if (errno == EINTR) continue;
      break;
    }
    if (r == 0) {
      tncLogText("poll timeout");
      continue;
    }
    if (p.revents & POLLIN) {
      // The lines of one pass go out together, after the packet's event.
      TncLogBurst burst;
      // Whatever arrived with a hang-up is still taken.
      handset_recv_available(fd, scratch, kReadChunk, appendReceived);
      // appendReceived has already stored the bytes; this call adds none and only runs the packet
      // check, once for the whole pass.
      tncDataServiceReceived(nullptr, 0);
    }
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      tncLogPrint("poll POLLHUP revents:%x", p.revents);
      break;
    }
    if (!(p.revents & POLLIN)) tncLogPrint("poll revents:%x", p.revents);
  } while (g_stop == 0);
  tncMemFree(scratch);
  tncLogText("smldsDataServiceThread End");
  g_threadAlive = false;
  return nullptr;
}

// Hands over everything held, which may be more than one packet, and returns the number of bytes;
// on 0 the destination is left as it was.
uint32_t tncDataServiceReceive(TncDataBuffer *destination) {
  pthread_mutex_lock(&_data_mutex);
  uint32_t n = tncBufferGetLength(g_receive);
  if (n) {
    tncBufferAppend(destination, tncBufferGetData(g_receive, 0), n);
    tncBufferReset(g_receive);
  }
  pthread_mutex_unlock(&_data_mutex);
  return n;
}

void tncDataServiceEnd() {
  tncLogText("tncDataServiceEnd");
  g_connected = 0;
  if (g_nDataServiceSocketId >= 0) {
    endReceiveThread();
    g_stop = 1;
    shutdown(g_nDataServiceSocketId, SHUT_RDWR);
    closeSocket(&g_nDataServiceSocketId);
  }
  pthread_mutex_lock(&_data_mutex);
  if (g_receive) tncBufferDelete(g_receive);
  g_receive = nullptr;
  pthread_mutex_unlock(&_data_mutex);
  tncObexServicesEnd();
}
