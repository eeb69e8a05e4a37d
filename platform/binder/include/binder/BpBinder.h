// Handle on a binder object in another process. This stand-in reaches the
// object through its service socket: one connection per transaction.
#ifndef HANDSET_BINDER_BPBINDER_H
#define HANDSET_BINDER_BPBINDER_H

#include <mutex>
#include <string>

#include "binder/IBinder.h"

namespace android {

class BpBinder : public IBinder {
 public:
  explicit BpBinder(std::string socketPath);

  const String16 &getInterfaceDescriptor() const override;
  status_t pingBinder() override;
  // DEAD_OBJECT (and an empty reply) when the object's process is gone.
  status_t transact(uint32_t code, const Parcel &data, Parcel *reply, uint32_t flags = 0) override;
  BpBinder *remoteBinder() override;

  const std::string &socketPath() const { return mPath; }

 protected:
  ~BpBinder() override;

 private:
  std::string mPath;
  mutable std::mutex mLock;
  mutable String16 mDescriptor;  // asked once, then kept
  mutable bool mHaveDescriptor = false;
};

}  // namespace android

#endif
