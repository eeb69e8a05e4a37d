// ProcessState and IPCThreadState of the binder stand-in: publishing and the pool.
#include "binder/ProcessState.h"

#include "binder/IPCThreadState.h"
#include "thread_pool.h"

namespace android {

ProcessState::ProcessState() = default;
ProcessState::~ProcessState() = default;

sp<ProcessState> ProcessState::self() {
  // One per process, alive until exit.
  static ProcessState *state = [] {
    auto *s = new ProcessState;
    s->incStrong();
    return s;
  }();
  return state;
}

void ProcessState::startThreadPool() {
  handset_binder::ThreadPool::instance().start();
}

status_t ProcessState::setThreadPoolMaxThreadCount(size_t maxThreads) {
  if (maxThreads == 0) return BAD_VALUE;
  handset_binder::ThreadPool::instance().setMaxThreads(maxThreads);
  return NO_ERROR;
}

IPCThreadState *IPCThreadState::self() {
  static thread_local IPCThreadState state;
  return &state;
}

void IPCThreadState::joinThreadPool(bool) {
  handset_binder::ThreadPool::instance().join();
}

}  // namespace android
