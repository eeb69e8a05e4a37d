// Per-process binder state: the objects this process publishes and the
// pool of threads that serve their transactions.
#ifndef HANDSET_BINDER_PROCESSSTATE_H
#define HANDSET_BINDER_PROCESSSTATE_H

#include <stddef.h>

#include "utils/Errors.h"
#include "utils/RefBase.h"

namespace android {

class ProcessState : public virtual RefBase {
 public:
  static sp<ProcessState> self();

  // Starts the first pool thread; more start while every pool thread is busy,
  // up to the maximum. Later calls do nothing.
  void startThreadPool();
  status_t setThreadPoolMaxThreadCount(size_t maxThreads);

 private:
  ProcessState();
  ~ProcessState() override;
};

}  // namespace android

#endif
