/*
 * Brings the service up in a fixed order: process state, service manager, registration, thread
 * pool. Last, the main thread joins the pool and serves calls itself, so the function does not
 * return while the pool runs. Each step is reported on standard output, in the log, or both.
 */
#include "quillotservice_main.h"

#include <stdio.h>

#include "QuillotService.h"
#include "android/log.h"
#include "binder/IPCThreadState.h"
#include "binder/IServiceManager.h"
#include "binder/ProcessState.h"

using namespace android;

namespace {

constexpr const char *kTag = "quillotservice";

void say(const char *text) {
  printf("%s\n", text);
  // Standard output to a pipe is buffered in blocks, so a reader would otherwise see the line
  // late.
  fflush(stdout);
}

void note(const char *text) {
  __android_log_write(ANDROID_LOG_ERROR, kTag, text);
}

}  // namespace

int quillotservice_main(int, char **) {
  sp<ProcessState> proc(ProcessState::self());
  sp<IServiceManager> sm = defaultServiceManager();
  say("hello!!!");
  if (sm == nullptr) {
    say("Unable to get default service manager!");
    note("Unable to get default service manager!");
    return 20;
  }
  say("Got defaultServiceManager");
  note("Got defaultServiceManager\n");
  QuillotService::instantiate();
  note("End of QuillotService::instantiate()");
  ProcessState::self()->startThreadPool();
  note("End of ProcessState::self()->startThreadPool()");
  IPCThreadState::self()->joinThreadPool(true);
  note("End of IPCThreadState::self()->joinThreadPool()");
  return 0;
}
