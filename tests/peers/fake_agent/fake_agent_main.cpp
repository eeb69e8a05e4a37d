// fake_agent: waits for the router's start signal, connects to its socket
// (under HANDSET_ROOT), answers "\r\nOK\r\n" and echoes every byte back
// until the router closes; then waits for the next start.
#include <stdio.h>
#include <unistd.h>

#include "fake_agent.h"

int main() {
  fakeagent::FakeAgent agent;
  fprintf(stderr, "fake_agent: pid %d waiting for SIGUSR1\n", static_cast<int>(getpid()));
  for (;;) {
    if (!agent.start_session(1000)) continue;
    for (;;) {
      std::string got;
      bool closed = agent.wait_closed(100, &got);
      if (!got.empty() && !agent.send(got)) break;
      if (closed) break;
    }
    agent.close();
  }
}
