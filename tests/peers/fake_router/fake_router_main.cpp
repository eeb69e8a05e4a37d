// Command-line front end of the stand-in router: plays one short PC session
// against a running agent and prints every response in hex.
//   fake_router <root> <agent-pid> [m-obex Type to GET]
// <root> is the agent's HANDSET_ROOT.
#include <stdio.h>
#include <stdlib.h>

#include "fake_router.h"

using namespace obex_client;

namespace {
void print(const char *what, const Bytes &packet) {
  printf("%-10s", what);
  for (size_t i = 0; i < packet.size() && i < 32; ++i) printf(" %02X", packet[i]);
  printf(packet.size() > 32 ? " ... (%zu bytes)\n" : "\n", packet.size());
}
}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s <root> <agent-pid> [type]\n", argv[0]);
    return 2;
  }
  fake_router::FakeRouter router(argv[1]);
  if (!router.listening()) {
    fprintf(stderr, "cannot listen on %s\n", router.socketPath().c_str());
    return 1;
  }
  if (!router.wake(static_cast<pid_t>(atoi(argv[2])))) {
    fprintf(stderr, "the agent did not connect\n");
    return 1;
  }
  std::string result = router.atResult();
  printf("AT result %s\n", result == "\r\nOK\r\n" ? "OK" : result.empty() ? "(none)" : "ERROR");
  if (result != "\r\nOK\r\n") return 1;
  Session pc(router);
  router.send(connectRequest(0x2000));
  Bytes connected = router.receive();
  print("CONNECT", connected);
  if (argc > 3) {
    Exchange x = pc.get({textHeader(kType, argv[3])});
    for (const Bytes &r : x.responses) print("GET", r);
  }
  router.send(disconnectRequest());
  print("DISCONNECT", router.receive());
  return 0;
}
