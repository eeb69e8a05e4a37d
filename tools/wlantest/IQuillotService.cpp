/*
 * Carries the getVal call over binder in both directions. The proxy packs the interface token and
 * two integers and unpacks a text; the stub's onTransact checks the token, reads the integers in
 * the same order, runs the virtual getVal and writes the text back. asInterface decides which way
 * a caller goes: straight to a local object or through a new proxy. The order of writes on one
 * side must match the order of reads on the other.
 */
#include "IQuillotService.h"

#include "android/log.h"
#include "utils/String8.h"

namespace android {

namespace {

constexpr const char *kTag = "IQuillotService";

class BpQuillotService : public BpInterface<IQuillotService> {
 public:
  explicit BpQuillotService(const sp<IBinder> &impl) : BpInterface<IQuillotService>(impl) {}
  ~BpQuillotService() override = default;

  const String16 &getInterfaceDescriptor() const override { return IQuillotService::descriptor; }

  void getVal(int32_t cmdId, int32_t data, String16 &reply) override {
    Parcel request, answer;
    request.writeInterfaceToken(IQuillotService::descriptor);
    request.writeInt32(cmdId);
    request.writeInt32(data);
    // A failed call leaves the answer empty, so the reply reads as "".
    remote()->transact(GET_VAL, request, &answer, 0);
    reply = answer.readString16();
  }
};

}  // namespace

const String16 IQuillotService::descriptor("android.wifi.IQuillotService");

IQuillotService::IQuillotService() = default;
IQuillotService::~IQuillotService() = default;

const String16 &IQuillotService::getInterfaceDescriptor() const {
  return descriptor;
}

sp<IQuillotService> IQuillotService::asInterface(const sp<IBinder> &obj) {
  if (obj == nullptr) return nullptr;
  sp<IInterface> local = obj->queryLocalInterface(descriptor);
  // The downcast holds because the stub's queryLocalInterface answers this descriptor with a
  // pointer made from an IQuillotService.
  if (local != nullptr) return sp<IQuillotService>(static_cast<IQuillotService *>(local.get()));
  return sp<IQuillotService>(new BpQuillotService(obj));
}

BnQuillotService::~BnQuillotService() = default;

IBinder *BnQuillotService::onAsBinder() {
  return this;
}

const String16 &BnQuillotService::getInterfaceDescriptor() const {
  return IQuillotService::descriptor;
}

sp<IInterface> BnQuillotService::queryLocalInterface(const String16 &d) {
  if (d == IQuillotService::descriptor) return sp<IInterface>(static_cast<IQuillotService *>(this));
  return nullptr;
}

status_t BnQuillotService::onTransact(uint32_t code, const Parcel &data, Parcel *reply,
                                      uint32_t flags) {
  // Other codes go to the base class before the token is looked at, so standard requests such as
  // ping still work.
  if (code != GET_VAL) return BBinder::onTransact(code, data, reply, flags);
  // The check also reads past the token, which leaves the parcel at cmdId.
  if (!data.enforceInterface(IQuillotService::descriptor)) {
    __android_log_print(ANDROID_LOG_WARN, kTag, "Call incorrectly routed to IQuillotService");
    return -1;
  }
  int32_t cmdId = data.readInt32();
  int32_t value = data.readInt32();
  String16 text;
  getVal(cmdId, value, text);
  reply->writeString16(text);
  // Rewinds so that the text just written can be read back for the log line.
  reply->setDataPosition(0);
  const String8 shown(reply->readString16());
  __android_log_print(ANDROID_LOG_ERROR, kTag, "onTransact[reply] : %s", shown.string());
  return NO_ERROR;
}

}  // namespace android
