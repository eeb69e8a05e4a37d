// The RIL client library stand-in: connection, OEM-hook requests and unsolicited events.
#include "ril_client.h"

#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "handset/settings.h"
#include "ril_wire.h"

namespace {

// Gives each radio client a handler table, an optional socket and a callback thread. Connect_RILD
// either just marks the client connected or opens the socket, waits for the ready frame and starts
// event_loop, which passes each event to the handler registered for its id. OEM requests go out on
// the same socket and are then kept in a list that all clients share. Closing, disconnecting and
// reconnecting over a socket all go through disconnect, which wakes the thread before joining it.
struct Client {
  std::mutex lock;  // handlers, fd and connected
  std::map<uint32_t, RilOnUnsolicited> handlers;
  bool connected = false;
  int fd = -1;
  std::thread events;
};

constexpr size_t kKept = 16;

// Guards the shared request list. It is never taken while a client's lock is held, so the two
// cannot deadlock.
std::mutex g_lock;
std::vector<std::string> g_requests;

void keep_request(const char *data, size_t len) {
  std::lock_guard<std::mutex> lock(g_lock);
  // The oldest entry goes first, so index 0 is the oldest request still kept.
  if (g_requests.size() == kKept) g_requests.erase(g_requests.begin());
  g_requests.emplace_back(data, len);
}

// Copies the handler out and drops the lock before it is called, so a handler may change
// registrations itself. An event already looked up can still arrive just after its handler was
// unregistered.
RilOnUnsolicited handler_for(Client *c, uint32_t id) {
  std::lock_guard<std::mutex> lock(c->lock);
  auto h = c->handlers.find(id);
  return h == c->handlers.end() ? nullptr : h->second;
}

// The callback thread: every event from the radio to its handler, until
// the radio or Disconnect_RILD ends the connection.
void event_loop(Client *c, int fd) {
  uint32_t id;
  std::string payload;
  while (rilwire::read_frame(fd, &id, &payload)) {
    if (RilOnUnsolicited h = handler_for(c, id)) h(c, payload.data(), payload.size());
  }
}

// -1 when the radio is not there or refuses the connection.
int connect_radio(const char *fixed) {
  std::string path = handset::path(fixed);
  struct sockaddr_un addr;
  memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The array must also hold the final zero byte, so a path that exactly fills it is refused.
  if (path.size() >= sizeof addr.sun_path) return -1;
  memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  uint32_t id;
  std::string payload;
  // The ready frame is read here, before the callback thread exists, so it never reaches a
  // handler. The call blocks until the radio sends a frame or closes.
  if (connect(fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr) != 0 ||
      !rilwire::read_frame(fd, &id, &payload) || id != rilwire::kReady) {
    close(fd);
    return -1;
  }
  return fd;
}

void disconnect(Client *c) {
  // Both are taken out under the lock, so a second disconnect finds nothing left to end. The join
  // runs without the lock because event_loop needs it to look up handlers.
  std::thread events;
  int fd;
  {
    std::lock_guard<std::mutex> lock(c->lock);
    c->connected = false;
    fd = c->fd;
    c->fd = -1;
    events = std::move(c->events);
  }
  // Wakes the read that event_loop is blocked in. Closing waits until after the join, so a joined
  // thread cannot read from a reused descriptor number.
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
  // A handler that disconnects runs on the callback thread itself.
  if (events.joinable()) {
    if (events.get_id() == std::this_thread::get_id())
      events.detach();
    else
      events.join();
  }
  if (fd >= 0) close(fd);
}

}  // namespace

extern "C" HRilClient OpenClient_RILD(void) {
  return new Client;
}

extern "C" int CloseClient_RILD(HRilClient client) {
  if (!client) return RIL_CLIENT_ERR_INVAL;
  disconnect(static_cast<Client *>(client));
  delete static_cast<Client *>(client);
  return RIL_CLIENT_ERR_SUCCESS;
}

extern "C" int Connect_RILD(HRilClient client) {
  if (!client) return RIL_CLIENT_ERR_INVAL;
  Client *c = static_cast<Client *>(client);
  const char *socket_path = handset_setting("RIL_SOCKET", "");
  // On a fresh client fd stays -1, so later OEM requests are kept but not sent.
  if (!*socket_path) {
    std::lock_guard<std::mutex> lock(c->lock);
    c->connected = true;
    return RIL_CLIENT_ERR_SUCCESS;
  }
  // An earlier thread must be gone first: assigning to a std::thread that is still joinable ends
  // the program.
  disconnect(c);
  int fd = connect_radio(socket_path);
  if (fd < 0) return RIL_CLIENT_ERR_CONNECT;
  std::lock_guard<std::mutex> lock(c->lock);
  c->fd = fd;
  c->connected = true;
  // Started with the lock held, so the first handler lookup waits until fd and connected are set.
  c->events = std::thread(event_loop, c, fd);
  return RIL_CLIENT_ERR_SUCCESS;
}

extern "C" int Disconnect_RILD(HRilClient client) {
  if (!client) return RIL_CLIENT_ERR_INVAL;
  disconnect(static_cast<Client *>(client));
  return RIL_CLIENT_ERR_SUCCESS;
}

extern "C" int RegisterUnsolicitedHandler(HRilClient client, uint32_t id,
                                          RilOnUnsolicited handler) {
  if (!client) return RIL_CLIENT_ERR_INVAL;
  Client *c = static_cast<Client *>(client);
  std::lock_guard<std::mutex> lock(c->lock);
  if (handler)
    c->handlers[id] = handler;
  else
    c->handlers.erase(id);
  return RIL_CLIENT_ERR_SUCCESS;
}

extern "C" int InvokeOemRequestHookRaw(HRilClient client, const char *data, size_t len) {
  if (!client || !data) return RIL_CLIENT_ERR_INVAL;
  Client *c = static_cast<Client *>(client);
  {
    std::lock_guard<std::mutex> lock(c->lock);
    if (!c->connected) return RIL_CLIENT_ERR_INVAL;
    // Writing under the lock keeps frames from several threads whole. A request that fails to go
    // out is not kept.
    if (c->fd >= 0 && !rilwire::write_all(
                          c->fd, rilwire::frame(rilwire::kOemHookRaw, std::string_view(data, len))))
      return RIL_CLIENT_ERR_INVAL;
  }
  keep_request(data, len);
  return RIL_CLIENT_ERR_SUCCESS;
}

extern "C" size_t ril_standin_oem_count(void) {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_requests.size();
}

extern "C" size_t ril_standin_oem_request(size_t index, char *out, size_t size) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (index >= g_requests.size()) return 0;
  const std::string &r = g_requests[index];
  size_t n = r.size() < size ? r.size() : size;
  if (n) memcpy(out, r.data(), n);
  // Returns the full length even when the copy was cut: a 20-byte request read into 8 bytes copies
  // 8 and returns 20.
  return r.size();
}

extern "C" void ril_standin_reset(void) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_requests.clear();
}

extern "C" int ril_standin_fire(HRilClient client, uint32_t id, const void *data, size_t len) {
  if (!client) return RIL_CLIENT_ERR_INVAL;
  // Looks only at the handler table, so it works on a client that is not connected.
  RilOnUnsolicited h = handler_for(static_cast<Client *>(client), id);
  return h ? h(client, data, len) : RIL_CLIENT_ERR_INVAL;
}
