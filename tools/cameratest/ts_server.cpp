// The test-suite server: a TCP listener for one test host at a time,
// length-prefixed requests "NAME(args)expected", replies "OK" or "FAILED".
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "camtest.h"
#include "handset/settings.h"

namespace {

// Requests above this are refused: the length comes from the peer.
constexpr uint32_t kMaxRequest = 64 * 1024;

// TCP may deliver a message in fragments, so this loops until len bytes have arrived. It returns
// false on an error or when the peer closes early, and the buffer may then be partly filled. A
// length of 0 succeeds without touching the socket.
bool read_all(int sock, void *buf, size_t len) {
  auto *p = static_cast<uint8_t *>(buf);
  while (len) {
    ssize_t r = recv(sock, p, len, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    len -= static_cast<size_t>(r);
  }
  return true;
}

bool write_all(int sock, const void *buf, size_t len) {
  auto *p = static_cast<const uint8_t *>(buf);
  while (len) {
    // MSG_NOSIGNAL makes a write to a closed connection return an error. Without it SIGPIPE would
    // by default end the whole server when a client disappears before its reply.
    ssize_t w = send(sock, p, len, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    len -= static_cast<size_t>(w);
  }
  return true;
}

// Commas and spaces are not separators here, so a list such as "V4L2_CID_CONTRAST,5" stays one
// argument and is split later by the self-tests.
bool is_separator(char c) {
  return c == '(' || c == ')' || c == '\n' || c == '\r';
}

}  // namespace

int camtest_ts_recv(int sock, char **text) {
  *text = nullptr;
  // The prefix is assembled byte by byte, which works on a host of any byte order: 05 00 00 00
  // means that 5 bytes follow.
  uint8_t head[4];
  if (!read_all(sock, head, sizeof head)) return -1;
  // The phone's byte order: little-endian.
  uint32_t len = static_cast<uint32_t>(head[0]) | static_cast<uint32_t>(head[1]) << 8 |
                 static_cast<uint32_t>(head[2]) << 16 | static_cast<uint32_t>(head[3]) << 24;
  // Checked before the allocation, so a peer cannot request an arbitrary amount of memory and len
  // + 1 cannot wrap to 0.
  if (len > kMaxRequest) return -1;
  char *buf = static_cast<char *>(malloc(len + 1));
  if (!buf) return -1;
  if (!read_all(sock, buf, len)) {
    free(buf);
    return -1;
  }
  // The extra byte ends the text whether or not the sender included a terminator. From here the
  // caller owns the buffer and must free it; on the failure paths *text stays null.
  buf[len] = '\0';
  *text = buf;
  return static_cast<int>(len);
}

// The length prefix counts the terminating NUL, which is sent too: "OK" goes out as 3 bytes and
// "FAILED" as 7, each after its 4-byte prefix.
int camtest_ts_send(int sock, const char *text) {
  uint32_t len = static_cast<uint32_t>(strlen(text) + 1);
  uint8_t head[4] = {static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8),
                     static_cast<uint8_t>(len >> 16), static_cast<uint8_t>(len >> 24)};
  if (!write_all(sock, head, sizeof head) || !write_all(sock, text, len)) return -1;
  return static_cast<int>(len);
}

// Cuts the text in place into at most three tokens and returns the identifier of the first.
// "TS_SNAPSHOT_RESOLUTION(3)0" gives argument "3" and expected "0"; tokens that are absent stay
// null. The results point into text, so it must outlive them. Text without a token looks up a null
// name and gives -1.
int camtest_ts_parse(char *text, const char **argument, const char **expected) {
  const char *tokens[3] = {nullptr, nullptr, nullptr};
  int n = 0;
  char *p = text;
  while (*p && n < 3) {
    while (*p && is_separator(*p)) ++p;
    if (!*p) break;
    tokens[n++] = p;
    while (*p && !is_separator(*p)) ++p;
    if (*p) *p++ = '\0';
  }
  *argument = tokens[1];
  *expected = tokens[2];
  return camtest_ts_lookup(tokens[0]);
}

// Serves one connection until receiving or sending fails, and returns 1 if the manager should stop
// or 2 if it should accept another client. An exit command does not end the loop itself: it is
// answered like the others, and takes effect if it is still the last command when the client
// closes.
int testsuite_server(int client) {
  static const char *const kName = "testsuite_server";
  printf("%s starts\n", kName);
  int last_id = -1, executed = 0, failures = 0, reason;
  for (;;) {
    char *text = nullptr;
    if (camtest_ts_recv(client, &text) < 0) {
      if (last_id == 1 || last_id == 2) {
        printf("%s: client connection closed.\n", kName);
        reason = last_id;
      } else {
        printf("%s: fail on the connection.\n", kName);
        reason = 2;
      }
      break;
    }
    const char *argument = nullptr, *expected = nullptr;
    int id = camtest_ts_parse(text, &argument, &expected);
    last_id = id;
    if (id < 0) {
      puts("Invalid command received");
      free(text);
      continue;
    }
    // Parsing has already put a NUL after the name, so skipping leading separators leaves just the
    // name. The set must match is_separator.
    const char *name = text + strspn(text, "()\r\n");
    printf("received command: %s, args:%s, expected result:%s\n", name, argument ? argument : "",
           expected ? expected : "");
    int r = camtest_ts_execute(id, argument, expected);
    printf("                  executing result = %d\n", r);
    // Freed after the command has run, because argument and expected point into this buffer.
    free(text);
    if (r != 0) ++executed;
    if (r == -1) ++failures;
    fflush(stdout);
    if (camtest_ts_send(client, r == -1 ? "FAILED" : "OK") < 0) {
      printf("%s: fail on the connection.\n", kName);
      reason = 2;
      break;
    }
  }
  printf("%s: %d test cases executed, failures %d\n\n", kName, executed, failures);
  fflush(stdout);
  return reason;
}

int testsuite_server_setup(const char *address, const char *port) {
  static const char *const kName = "testsuite_server_setup";
  int port_number = atoi(port ? port : "");
  in_addr_t addr = inet_addr(address ? address : "");
  if (addr == INADDR_NONE) {
    printf("%s invalid address.\n", kName);
    return -1;
  }
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) {
    printf("%s socket failed\n", kName);
    return -1;
  }
  int one = 1;
  // Must be set before bind. It lets a restarted server take the port again while old connections
  // are still in TIME_WAIT.
  int r = setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (r != 0) {
    printf("%s result %d\n", kName, r);
    perror("setsockopt failed");
    close(s);
    return -1;
  }
  sockaddr_in sa = {};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port_number));
  // inet_addr already returns network byte order, so unlike the port the address is not converted.
  sa.sin_addr.s_addr = addr;
  printf("socket_inet = %d, len_inet = %d\n", s, static_cast<int>(sizeof sa));
  r = bind(s, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
  if (r != 0) {
    printf("%s result %d.\n", kName, r);
    perror("bind failed");
    close(s);
    return -1;
  }
  r = listen(s, 5);
  if (r != 0) {
    printf("%s result %d.\n", kName, r);
    perror("listen failed");
    close(s);
    return -1;
  }
  fflush(stdout);
  return s;
}

// Handles clients strictly one after another; others wait in the listen backlog until the current
// one is closed. The loop ends when a session returns 1, and the listening socket is then closed
// here.
int testsuite_server_manager(const char *address, const char *port) {
  static const char *const kName = "testsuite_server_manager";
  int server = testsuite_server_setup(address, port);
  if (server < 0) return -1;
  int connection = 0, reason = 0;
  do {
    printf("%s: listening on server_socket_inet=%d ...\n", kName, server);
    fflush(stdout);
    int client = accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    ++connection;
    if (client < 0) {
      // Served like a connection that fails at once; EMFILE must not spin.
      handset_sleep_ms(100);
      // In a do-while loop, continue jumps to the condition, which reads reason. The value 2 keeps
      // the server listening.
      reason = 2;
      continue;
    }
    printf("%s: accepted connection client_socket_inet=%d\n", kName, client);
    reason = testsuite_server(client);
    bool closed = close(client) == 0;
    printf("%s: connection %d close client_socket_inet=%d %s\n", kName, connection, client,
           closed ? "success" : "failed");
    fflush(stdout);
  } while (reason != 1);
  bool closed = close(server) == 0;
  printf("%s: close server_socket_inet=%d %s\n", kName, server, closed ? "success" : "failed");
  fflush(stdout);
  return 0;
}
