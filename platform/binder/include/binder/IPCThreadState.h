// Per-thread binder state.
#ifndef HANDSET_BINDER_IPCTHREADSTATE_H
#define HANDSET_BINDER_IPCTHREADSTATE_H

namespace android {

class IPCThreadState {
 public:
  static IPCThreadState *self();

  // Makes the calling thread a pool thread: it serves incoming transactions
  // for as long as the process runs.
  void joinThreadPool(bool isMain = true);

 private:
  IPCThreadState() = default;
};

}  // namespace android

#endif
