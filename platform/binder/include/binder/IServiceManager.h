// The service manager: services by name. In this stand-in it is the folder
// "/dev/binder" (below HANDSET_ROOT), holding one socket per service; with
// no such folder there is no service manager.
#ifndef HANDSET_BINDER_ISERVICEMANAGER_H
#define HANDSET_BINDER_ISERVICEMANAGER_H

#include "binder/IBinder.h"
#include "utils/String16.h"

namespace android {

class IServiceManager : public virtual RefBase {
 public:
  // The service's binder, or null when no live service has the name.
  virtual sp<IBinder> getService(const String16 &name) const = 0;
  virtual sp<IBinder> checkService(const String16 &name) const = 0;
  // Publishes a local object under `name`, replacing an earlier one.
  virtual status_t addService(const String16 &name, const sp<IBinder> &service) = 0;

 protected:
  ~IServiceManager() override = default;
};

// Null when there is no service manager.
sp<IServiceManager> defaultServiceManager();

}  // namespace android

#endif
