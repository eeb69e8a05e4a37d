// Publishes an EchoService under the name given and serves it until killed.
#include <stdio.h>

#include "binder/IPCThreadState.h"
#include "binder/IServiceManager.h"
#include "binder/ProcessState.h"
#include "echo_service.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <service name>\n", argv[0]);
    return 2;
  }
  android::sp<android::IServiceManager> sm = android::defaultServiceManager();
  if (sm == nullptr) return 20;
  if (sm->addService(android::String16(argv[1]), new handset_test::EchoService) !=
      android::NO_ERROR) {
    return 1;
  }
  printf("ready\n");
  fflush(stdout);
  android::ProcessState::self()->startThreadPool();
  android::IPCThreadState::self()->joinThreadPool(true);
  return 0;
}
