// Interfaces over binder: an interface class derives from IInterface; its
// local side from BnInterface<I>, its proxy from BpInterface<I>.
#ifndef HANDSET_BINDER_IINTERFACE_H
#define HANDSET_BINDER_IINTERFACE_H

#include "binder/Binder.h"

namespace android {

// Ties an interface class to its binder in both directions. interface_cast leaves the choice of
// object to the interface's own asInterface, and asBinder goes back through onAsBinder, which
// yields the object itself on the local side and the held remote in a proxy.
class IInterface : public virtual RefBase {
 public:
  IInterface();
  sp<IBinder> asBinder();

 protected:
  ~IInterface() override;
  virtual IBinder *onAsBinder() = 0;
};

template <typename INTERFACE>
inline sp<INTERFACE> interface_cast(const sp<IBinder> &obj) {
  return INTERFACE::asInterface(obj);
}

// RefBase is a virtual base of both parents, so references taken as INTERFACE or as IBinder move
// one count.
template <typename INTERFACE>
class BnInterface : public INTERFACE, public BBinder {
 public:
  sp<IInterface> queryLocalInterface(const String16 &descriptor) override {
    if (descriptor == INTERFACE::descriptor) return sp<IInterface>(static_cast<INTERFACE *>(this));
    return nullptr;
  }
  const String16 &getInterfaceDescriptor() const override { return INTERFACE::descriptor; }

 protected:
  IBinder *onAsBinder() override { return this; }
};

template <typename INTERFACE>
class BpInterface : public INTERFACE, public BpRefBase {
 public:
  explicit BpInterface(const sp<IBinder> &remote) : BpRefBase(remote) {}

 protected:
  IBinder *onAsBinder() override { return remote(); }
};

}  // namespace android

#endif
