// fake_agent: waits for the router's start signal, connects to its socket
// (under HANDSET_ROOT), answers "\r\nOK\r\n" and echoes every byte back
// until the router closes; then waits for the next start. Under a
// HANDSET_ROOT it enters itself in that root's /proc as "kvdmobex".
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "fake_agent.h"
#include "handset/settings.h"

int main() {
  fakeagent::FakeAgent agent;
  const char *root = getenv("HANDSET_ROOT");
  if (root && *root &&
      !fakeagent::write_proc_entry(handset::path("/proc"), getpid(), "kvdmobex", getuid()))
    perror("fake_agent: process entry");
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
