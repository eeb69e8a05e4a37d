// Binder interface "android.wifi.IQuillotService": one call, getVal, that
// runs a numbered WLAN test command and answers a short text.
#ifndef QUILLOT_IQUILLOTSERVICE_H
#define QUILLOT_IQUILLOTSERVICE_H

#include <stdint.h>

#include "binder/IInterface.h"
#include "binder/Parcel.h"
#include "utils/String16.h"

namespace android {

class IQuillotService : public IInterface {
 public:
  enum { GET_VAL = IBinder::FIRST_CALL_TRANSACTION };

  static const String16 descriptor;
  // Null for a null binder; the local object when it lives in this process;
  // otherwise a proxy on it.
  static sp<IQuillotService> asInterface(const sp<IBinder> &obj);

  ~IQuillotService() override;
  virtual const String16 &getInterfaceDescriptor() const;
  virtual void getVal(int32_t cmdId, int32_t data, String16 &reply) = 0;

 protected:
  IQuillotService();
};

class BnQuillotService : public BnInterface<IQuillotService> {
 public:
  ~BnQuillotService() override;
  IBinder *onAsBinder() override;
  const String16 &getInterfaceDescriptor() const override;
  void getVal(int32_t cmdId, int32_t data, String16 &reply) override = 0;
  sp<IInterface> queryLocalInterface(const String16 &descriptor) override;
  status_t onTransact(uint32_t code, const Parcel &data, Parcel *reply,
                      uint32_t flags = 0) override;
};

}  // namespace android

#endif
