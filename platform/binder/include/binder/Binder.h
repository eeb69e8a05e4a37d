// BBinder: the base of every local binder object; BpRefBase: the base of
// every proxy, holding the remote binder it talks to.
#ifndef HANDSET_BINDER_BINDER_H
#define HANDSET_BINDER_BINDER_H

#include "binder/IBinder.h"

namespace android {

class BBinder : public IBinder {
 public:
  BBinder();

  const String16 &getInterfaceDescriptor() const override;
  status_t pingBinder() override;
  // Rewinds the request and hands it to onTransact.
  status_t transact(uint32_t code, const Parcel &data, Parcel *reply, uint32_t flags = 0) final;
  BBinder *localBinder() override;

 protected:
  ~BBinder() override;
  // Default handling: the interface query answers the descriptor, every
  // other code is unknown.
  virtual status_t onTransact(uint32_t code, const Parcel &data, Parcel *reply, uint32_t flags = 0);
};

class BpRefBase : public virtual RefBase {
 protected:
  explicit BpRefBase(const sp<IBinder> &o);
  ~BpRefBase() override;

  IBinder *remote() const { return mRemote.get(); }

 private:
  sp<IBinder> mRemote;
};

}  // namespace android

#endif
