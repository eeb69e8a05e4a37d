// A small binder object for the stand-in's tests: echoes, names its process
// and meets concurrent callers at a barrier.
#pragma once

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "binder/Binder.h"
#include "binder/Parcel.h"

namespace handset_test {

class EchoService : public android::BBinder {
 public:
  // How long a caller waits at the barrier for the others before it gives
  // up: a bound for a pool that fails, never waited for when it serves them.
  static constexpr std::chrono::seconds kBarrierLimit{30};

  enum : uint32_t {
    ECHO = FIRST_CALL_TRANSACTION,  // int32 n, string s -> n + 1, s
    PID,                            // -> int32 pid of the serving process
    BARRIER,                        // int32 k -> 1 once k callers are inside at once, else 0
  };

  explicit EchoService(const char *descriptor = "handset.test.IEcho") : mDescriptor(descriptor) {}

  const android::String16 &getInterfaceDescriptor() const override { return mDescriptor; }

 protected:
  android::status_t onTransact(uint32_t code, const android::Parcel &data, android::Parcel *reply,
                               uint32_t flags) override {
    switch (code) {
      case ECHO: {
        int32_t n = data.readInt32();
        android::String16 s = data.readString16();
        reply->writeInt32(n + 1);
        reply->writeString16(s);
        return android::NO_ERROR;
      }
      case PID:
        reply->writeInt32(getpid());
        return android::NO_ERROR;
      case BARRIER: {
        int32_t k = data.readInt32();
        std::unique_lock<std::mutex> l(mLock);
        ++mInside;
        mChanged.notify_all();
        bool met = mChanged.wait_for(l, kBarrierLimit, [&] { return mInside >= k; });
        reply->writeInt32(met ? 1 : 0);
        return android::NO_ERROR;
      }
      default:
        return BBinder::onTransact(code, data, reply, flags);
    }
  }

 private:
  android::String16 mDescriptor;
  std::mutex mLock;
  std::condition_variable mChanged;
  int32_t mInside = 0;
};

// Sends `callers` BARRIER calls at once from as many threads; the number
// that met all the others inside the object.
inline int meetAtBarrier(const android::sp<android::IBinder> &binder, int callers) {
  std::atomic<int> met{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < callers; ++i) {
    threads.emplace_back([&] {
      android::Parcel data, reply;
      data.writeInt32(callers);
      if (binder->transact(EchoService::BARRIER, data, &reply) == android::NO_ERROR &&
          reply.readInt32() == 1) {
        ++met;
      }
    });
  }
  for (auto &t : threads) t.join();
  return met.load();
}

}  // namespace handset_test
