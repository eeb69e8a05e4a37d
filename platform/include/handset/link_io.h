// Descriptor I/O of the link between the router and the agent (and of the
// agent's other sockets): the local socket's address, whole sends, reads of
// what a socket holds, and the peer's credentials.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

// The router's listening socket, under HANDSET_ROOT.
constexpr const char HANDSET_PCSYNC_SOCKET[] = "/data/.pcsync_stream";

// Fills the whole address record (110 bytes, zero-filled) of the link's
// socket; false when its path does not fit.
bool handset_pcsync_address(struct sockaddr_un *address);

// Sends all `n` bytes, going on after interruptions and short sends; a peer
// that has gone fails the send, never with SIGPIPE. False on failure.
bool handset_send_all(int fd, const uint8_t *data, size_t n);

// Receives, without blocking, everything the socket holds now, `size` bytes
// at a time into `scratch`, handing each piece to `take`; the bytes taken.
size_t handset_recv_available(int fd, uint8_t *scratch, size_t size,
                              void (*take)(const uint8_t *bytes, size_t n));

// The user and process at the other end of a connected local socket; false
// (errno set) when they cannot be read.
bool handset_peer_credentials(int fd, uid_t *uid, pid_t *pid);
