// The interface's stub and proxy: wire form, token check, default handling.
#include <gtest/gtest.h>

#include <atomic>

#include "IQuillotService.h"
#include "binder/BpBinder.h"
#include "quillot_files.h"
#include "utils/String8.h"

using namespace android;
using namespace quillot_test;

namespace {

// A stub whose getVal only counts and answers a fixed text.
class CountingService : public BnQuillotService {
 public:
  void getVal(int32_t cmdId, int32_t data, String16 &reply) override {
    ++calls;
    lastCmd = cmdId;
    lastData = data;
    reply = String16("OK");
  }
  // Atomic so that calls may be counted from more than one thread.
  std::atomic<int> calls{0};
  int32_t lastCmd = 0, lastData = 0;
};

// A binder that keeps the request and answers a scripted reply.
class RecordingBinder : public BBinder {
 public:
  explicit RecordingBinder(const char *answer) : mAnswer(answer) {}
  // flags starts at 99 so that a later 0 must have come from the call.
  uint32_t code = 0, flags = 99;
  std::vector<uint8_t> request;

 protected:
  status_t onTransact(uint32_t c, const Parcel &data, Parcel *reply, uint32_t f) override {
    code = c;
    flags = f;
    // Copies the bytes, since the request parcel belongs to the caller and may be gone when the
    // test looks at it.
    request.assign(data.data(), data.data() + data.dataSize());
    reply->writeString16(String16(mAnswer));
    return NO_ERROR;
  }

 private:
  // Keeps the pointer and not a copy, so the text must outlive the binder; the tests pass
  // literals.
  const char *mAnswer;
};

// Builds a request in the order the stub reads it: token, command, data. The stub tests send it,
// and the proxy test uses it as the expected bytes.
Parcel getValRequest(const char *token, int32_t cmd, int32_t data) {
  Parcel p;
  p.writeInterfaceToken(String16(token));
  p.writeInt32(cmd);
  p.writeInt32(data);
  return p;
}

// Gives each test a fresh stub and a log file of its own, so call counts and log lines start from
// nothing.
class Stub : public ::testing::Test {
 protected:
  void SetUp() override { files_.env().set("HANDSET_LOG", files_.dir() + "/log"); }
  std::vector<std::string> log() { return readLines(files_.dir() + "/log"); }

  QuillotFiles files_;
  sp<CountingService> service_ = new CountingService;
};

TEST_F(Stub, GetValWritesTheReplyAndLogsIt) {
  // The negative data value shows that the sign survives the parcel.
  Parcel data = getValRequest("android.wifi.IQuillotService", 12, -3), reply;
  ASSERT_EQ(service_->transact(IQuillotService::GET_VAL, data, &reply), NO_ERROR);
  EXPECT_EQ(service_->lastCmd, 12);
  EXPECT_EQ(service_->lastData, -3);
  EXPECT_TRUE(reply.readString16() == String16("OK"));
  // Reading one string reaches the end of the reply, so the stub wrote nothing after it.
  EXPECT_EQ(reply.dataPosition(), reply.dataSize());
  EXPECT_EQ(log(), std::vector<std::string>{"E/IQuillotService: onTransact[reply] : OK"});
}

TEST_F(Stub, WrongTokenIsRefused) {
  // Near misses: last letter dropped, space added, lower case, and empty. The token has to match
  // exactly.
  for (const char *token : {"android.wifi.IQuillotServic", "android.wifi.IQuillotService ",
                            "android.wifi.iquillotservice", ""}) {
    Parcel data = getValRequest(token, 0, 0), reply;
    EXPECT_EQ(service_->transact(IQuillotService::GET_VAL, data, &reply), -1) << token;
    EXPECT_EQ(reply.dataSize(), 0u) << token;
  }
  // A request with no token at all is refused in the same way.
  Parcel none, reply;
  EXPECT_EQ(service_->transact(IQuillotService::GET_VAL, none, &reply), -1);
  EXPECT_EQ(service_->calls.load(), 0);
  // Five warnings: four for the tokens in the loop and one for the parcel without a token.
  EXPECT_EQ(log(), std::vector<std::string>(
                       5, "W/IQuillotService: Call incorrectly routed to IQuillotService"));
}

TEST_F(Stub, OtherCodesNeverReachGetVal) {
  Parcel data = getValRequest("android.wifi.IQuillotService", 0, 0), reply;
  // GET_VAL is 1, so 2 and 0 are its direct neighbours. The request carries the right token, so
  // the code alone is the reason for the refusal.
  EXPECT_EQ(service_->transact(2, data, &reply), UNKNOWN_TRANSACTION);
  EXPECT_EQ(service_->transact(0, data, &reply), UNKNOWN_TRANSACTION);
  // The base class answers the descriptor and ping requests, although the stub has no code for
  // them.
  EXPECT_EQ(service_->transact(IBinder::INTERFACE_TRANSACTION, data, &reply), NO_ERROR);
  EXPECT_TRUE(reply.readString16() == String16("android.wifi.IQuillotService"));
  EXPECT_EQ(service_->transact(IBinder::PING_TRANSACTION, data, &reply), NO_ERROR);
  EXPECT_EQ(service_->calls.load(), 0);
  EXPECT_TRUE(log().empty());
}

TEST_F(Stub, LocalInterfaceOnlyForItsDescriptor) {
  sp<IBinder> binder = service_.get();
  // Compares as IInterface pointers, because a base class of the same object can lie at another
  // address.
  EXPECT_EQ(binder->queryLocalInterface(String16("android.wifi.IQuillotService")).get(),
            static_cast<IInterface *>(service_.get()));
  // One letter short, one letter too many, and empty: no partial match is accepted.
  for (const char *d : {"android.wifi.IQuillotServic", "android.wifi.IQuillotServiceX", ""}) {
    EXPECT_EQ(binder->queryLocalInterface(String16(d)).get(), nullptr) << d;
  }
  EXPECT_TRUE(binder->getInterfaceDescriptor() == IQuillotService::descriptor);
  EXPECT_EQ(service_->asBinder().get(), binder.get());
}

TEST(AsInterface, NullLocalOrProxy) {
  EXPECT_EQ(IQuillotService::asInterface(nullptr).get(), nullptr);
  sp<CountingService> local = new CountingService;
  // A local stub comes back as the same object, so calls on it skip the parcel.
  EXPECT_EQ(IQuillotService::asInterface(sp<IBinder>(local.get())).get(),
            static_cast<IQuillotService *>(local.get()));
  // This binder does not override queryLocalInterface, so asInterface has to wrap it in a proxy.
  sp<IBinder> other = new RecordingBinder("x");
  sp<IQuillotService> proxy = IQuillotService::asInterface(other);
  ASSERT_NE(proxy.get(), nullptr);
  EXPECT_EQ(proxy->asBinder().get(), other.get());
  EXPECT_TRUE(proxy->getInterfaceDescriptor() == String16("android.wifi.IQuillotService"));
}

TEST(Proxy, WireFormOfGetVal) {
  sp<RecordingBinder> remote = new RecordingBinder("1234");
  sp<IQuillotService> proxy = IQuillotService::asInterface(sp<IBinder>(remote.get()));
  String16 reply;
  proxy->getVal(14, -9, reply);
  EXPECT_TRUE(reply == String16("1234"));
  // The stub side depends on this number: GET_VAL must stay 1 for both ends to agree.
  EXPECT_EQ(remote->code, 1u);
  EXPECT_EQ(remote->flags, 0u);
  Parcel expected = getValRequest("android.wifi.IQuillotService", 14, -9);
  // Compares the whole request byte by byte, which fixes the token, the order of the two integers
  // and the absence of anything after them.
  EXPECT_EQ(remote->request,
            std::vector<uint8_t>(expected.data(), expected.data() + expected.dataSize()));
}

TEST(Proxy, DeadServiceGivesAnEmptyString) {
  // Nothing can answer at this path, so the transaction fails and the answer parcel stays empty.
  sp<IBinder> gone = new BpBinder("/nonexistent/handset/QuillotService");
  sp<IQuillotService> proxy = IQuillotService::asInterface(gone);
  String16 reply("stale");
  proxy->getVal(0, 0, reply);
  // The empty string replaces "stale": a failed call does not leave the caller's old text in
  // place.
  EXPECT_EQ(reply.size(), 0u);
}

}  // namespace
