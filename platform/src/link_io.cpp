// Descriptor I/O helpers shared by the router and the agent.
#include "handset/link_io.h"

#include <errno.h>
#include <string.h>

#include "handset/settings.h"

// Builds the PC sync socket address under the configured root, sends whole buffers, drains input
// that has already arrived and asks the kernel who is at the other end.
bool handset_pcsync_address(struct sockaddr_un *address) {
  static_assert(sizeof *address == 110, "the whole address record is 110 bytes");
  memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  // A path too long for sun_path makes handset_path return -1, and so false here.
  return handset_path(HANDSET_PCSYNC_SOCKET, address->sun_path, sizeof address->sun_path) >= 0;
}

bool handset_send_all(int fd, const uint8_t *data, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t s = send(fd, data + done, n - done, MSG_NOSIGNAL);
    if (s < 0 && errno == EINTR) continue;
    if (s <= 0) return false;
    done += static_cast<size_t>(s);
  }
  return true;
}

size_t handset_recv_available(int fd, uint8_t *scratch, size_t size,
                              void (*take)(const uint8_t *bytes, size_t n)) {
  size_t total = 0;
  for (;;) {
    ssize_t n = recv(fd, scratch, size, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    // End of stream, an empty queue and an error all end the drain alike; the caller learns only
    // the total.
    if (n <= 0) return total;
    // The next pass overwrites scratch, so take must use or copy the bytes before it returns.
    take(scratch, static_cast<size_t>(n));
    total += static_cast<size_t>(n);
  }
}

bool handset_peer_credentials(int fd, uid_t *uid, pid_t *pid) {
  struct ucred cred;
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  *uid = cred.uid;
  *pid = cred.pid;
  return true;
}
