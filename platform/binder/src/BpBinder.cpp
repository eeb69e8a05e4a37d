// BpBinder of the binder stand-in: transactions to an object in another process.
#include "binder/BpBinder.h"

#include <unistd.h>

#include "binder/Parcel.h"
#include "transport.h"

namespace android {

// Turns each transaction into one exchange on a fresh connection, with pings and descriptor
// queries taking the same path through transact. The lock covers just the cached descriptor, so
// transactions do not wait for each other.
BpBinder::BpBinder(std::string socketPath) : mPath(std::move(socketPath)) {}
BpBinder::~BpBinder() = default;

BpBinder *BpBinder::remoteBinder() {
  return this;
}

status_t BpBinder::transact(uint32_t code, const Parcel &data, Parcel *reply, uint32_t flags) {
  Parcel scratch;
  Parcel *out = reply ? reply : &scratch;
  // Emptied before the request is sent, so reply must not be the same Parcel as data.
  out->freeData();
  if (data.dataSize() > handset_binder::kMaxTransaction) return FAILED_TRANSACTION;
  int fd = handset_binder::connect_socket(mPath);
  if (fd < 0) return DEAD_OBJECT;
  status_t status = DEAD_OBJECT;
  if (!handset_binder::send_request(fd, code, flags, data) ||
      !handset_binder::recv_reply(fd, &status, out)) {
    // A failed exchange may have left part of a reply behind.
    out->freeData();
    status = DEAD_OBJECT;
  }
  close(fd);
  return status;
}

status_t BpBinder::pingBinder() {
  Parcel data, reply;
  return transact(PING_TRANSACTION, data, &reply);
}

const String16 &BpBinder::getInterfaceDescriptor() const {
  std::lock_guard<std::mutex> l(mLock);
  if (!mHaveDescriptor) {
    Parcel data, reply;
    // Only success is kept: after a failure the next call asks again.
    if (const_cast<BpBinder *>(this)->transact(INTERFACE_TRANSACTION, data, &reply) == NO_ERROR) {
      mDescriptor = reply.readString16();
      mHaveDescriptor = true;
    }
  }
  return mDescriptor;
}

}  // namespace android
