// BBinder and BpRefBase of the binder stand-in: local objects and their references.
#include "binder/Binder.h"

#include "binder/IInterface.h"
#include "binder/Parcel.h"

namespace android {

// Handles calls on local objects on the calling thread: transact rewinds the request, answers a
// ping itself and passes other codes to the virtual onTransact. The base IBinder answers null to
// the local and remote queries, so a non-null answer tells which kind an object is.
IBinder::IBinder() = default;
IBinder::~IBinder() = default;

sp<IInterface> IBinder::queryLocalInterface(const String16 &) {
  return nullptr;
}
BBinder *IBinder::localBinder() {
  return nullptr;
}
BpBinder *IBinder::remoteBinder() {
  return nullptr;
}

BBinder::BBinder() = default;
BBinder::~BBinder() = default;

const String16 &BBinder::getInterfaceDescriptor() const {
  // Allocated once and not deleted, so the returned reference stays valid even during static
  // destruction.
  static const String16 *none = new String16;
  return *none;
}

status_t BBinder::pingBinder() {
  return NO_ERROR;
}

BBinder *BBinder::localBinder() {
  return this;
}

status_t BBinder::transact(uint32_t code, const Parcel &data, Parcel *reply, uint32_t flags) {
  data.setDataPosition(0);
  // Handlers write their answer unconditionally; give them somewhere to.
  Parcel scratch;
  Parcel *out = reply ? reply : &scratch;
  status_t err = code == PING_TRANSACTION ? pingBinder() : onTransact(code, data, out, flags);
  // Writing leaves the position behind the last value, so the caller could not read the answer
  // without this rewind.
  out->setDataPosition(0);
  return err;
}

status_t BBinder::onTransact(uint32_t code, const Parcel &, Parcel *reply, uint32_t) {
  if (code == INTERFACE_TRANSACTION) {
    reply->writeString16(getInterfaceDescriptor());
    return NO_ERROR;
  }
  return UNKNOWN_TRANSACTION;
}

BpRefBase::BpRefBase(const sp<IBinder> &o) : mRemote(o) {}
BpRefBase::~BpRefBase() = default;

IInterface::IInterface() = default;
IInterface::~IInterface() = default;

sp<IBinder> IInterface::asBinder() {
  return sp<IBinder>(onAsBinder());
}

}  // namespace android
