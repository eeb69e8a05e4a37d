// The stand-in phone-data provider as a program, for end-to-end runs and the
// demonstration: serves a small demonstration phone until it is stopped.
//   phonedata-provider [--port N] [--empty]
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <exception>

#include "phonedata/provider.h"

namespace {

// sig_atomic_t may be stored from a signal handler, and volatile makes the wait loop in main read
// it afresh on each turn.
volatile sig_atomic_t g_stop = 0;

void onSignal(int) {
  g_stop = 1;
}

}  // namespace

int main(int argc, char **argv) {
  long port = 1108;
  bool empty = false;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      port = strtol(argv[++i], nullptr, 10);
    } else if (strcmp(argv[i], "--empty") == 0) {
      empty = true;
    } else {
      fprintf(stderr, "usage: %s [--port N] [--empty]\n", argv[0]);
      return 2;
    }
  }
  // Checked before the cast to uint16_t, where 65536 would wrap to 0 and so take a free port.
  if (port < 0 || port > 65535) {
    fprintf(stderr, "bad port %ld\n", port);
    return 2;
  }
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = onSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  try {
    phonedata::Provider provider(static_cast<uint16_t>(port));
    if (!empty) provider.withPhone(phonedata::seedDemo);
    printf("phone-data provider on 127.0.0.1:%u\n", provider.port());
    // A piped stdout is fully buffered: without the flush, a parent process waiting for this line
    // to learn the port would not see it while the server runs.
    fflush(stdout);
    while (!g_stop) usleep(100000);
    printf("%zu requests served\n", provider.requests().size());
  } catch (const std::exception &e) {
    fprintf(stderr, "phonedata-provider: %s\n", e.what());
    return 1;
  }
  return 0;
}
