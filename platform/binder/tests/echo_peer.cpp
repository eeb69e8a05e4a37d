// Publishes an EchoService under the name given and serves it until killed.
// With --start-on-signal the thread pool starts only at SIGUSR1, so callers
// can be made to wait in the queue before it starts.
#include <signal.h>
#include <stdio.h>
#include <string.h>

#include "binder/IPCThreadState.h"
#include "binder/IServiceManager.h"
#include "binder/ProcessState.h"
#include "echo_service.h"

int main(int argc, char **argv) {
  bool onSignal = argc == 3 && strcmp(argv[2], "--start-on-signal") == 0;
  if (argc != 2 && !onSignal) {
    fprintf(stderr, "usage: %s <service name> [--start-on-signal]\n", argv[0]);
    return 2;
  }
  // Blocked before any thread exists, so only sigwait takes it.
  sigset_t start;
  sigemptyset(&start);
  sigaddset(&start, SIGUSR1);
  if (onSignal) pthread_sigmask(SIG_BLOCK, &start, nullptr);
  android::sp<android::IServiceManager> sm = android::defaultServiceManager();
  if (sm == nullptr) return 20;
  if (sm->addService(android::String16(argv[1]), new handset_test::EchoService) !=
      android::NO_ERROR) {
    return 1;
  }
  printf("ready\n");
  fflush(stdout);
  int sig = 0;
  if (onSignal) sigwait(&start, &sig);
  android::ProcessState::self()->startThreadPool();
  android::IPCThreadState::self()->joinThreadPool(true);
  return 0;
}
