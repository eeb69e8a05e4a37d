// Tests of interfaces over the binder stand-in, local and across processes.
#include <gtest/gtest.h>

#include "binder/IInterface.h"
#include "binder/Parcel.h"
#include "echo_service.h"

using namespace android;

namespace {

// A minimal interface to check the local/proxy plumbing of the templates.
class IProbe : public IInterface {
 public:
  static const String16 descriptor;
};
const String16 IProbe::descriptor("handset.test.IProbe");

// Adds nothing of its own, so what the tests see is the behaviour of the BnInterface template.
class BnProbe : public BnInterface<IProbe> {};

class BpProbe : public BpInterface<IProbe> {
 public:
  using BpInterface<IProbe>::BpInterface;
  IBinder *binder() { return onAsBinder(); }
};

// EchoService has no case for these codes, so the answers come from BBinder, with the descriptor
// supplied by the getInterfaceDescriptor override.
TEST(LocalBinder, DefaultHandling) {
  sp<IBinder> b = new handset_test::EchoService;
  Parcel data, reply;
  EXPECT_EQ(b->transact(IBinder::INTERFACE_TRANSACTION, data, &reply), NO_ERROR);
  EXPECT_TRUE(reply.readString16() == String16("handset.test.IEcho"));
  EXPECT_EQ(b->transact(IBinder::PING_TRANSACTION, data, &reply), NO_ERROR);
  EXPECT_EQ(b->transact(99, data, &reply), UNKNOWN_TRANSACTION);
  EXPECT_EQ(b->pingBinder(), NO_ERROR);
  EXPECT_EQ(b->localBinder(), b.get());
  EXPECT_EQ(b->remoteBinder(), nullptr);
}

// The writes leave `data` positioned at its end and the test never moves it back; the handler can
// read 41 and answer 42 only if transact rewinds the request. The reply is likewise read without a
// rewind here.
TEST(LocalBinder, TransactRewindsTheRequestAndTheReply) {
  sp<IBinder> b = new handset_test::EchoService;
  Parcel data, reply;
  data.writeInt32(41);
  data.writeString16(String16("hi"));
  ASSERT_EQ(b->transact(handset_test::EchoService::ECHO, data, &reply), NO_ERROR);
  EXPECT_EQ(reply.dataPosition(), 0u);
  EXPECT_EQ(reply.readInt32(), 42);
  EXPECT_TRUE(reply.readString16() == String16("hi"));
  // No reply parcel: the handler still has somewhere to write.
  EXPECT_EQ(b->transact(handset_test::EchoService::ECHO, data, nullptr), NO_ERROR);
}

TEST(LocalBinder, BnInterfaceAnswersItsOwnDescriptorOnly) {
  sp<BnProbe> probe = new BnProbe;
  sp<IBinder> b = probe.get();
  EXPECT_EQ(b->queryLocalInterface(IProbe::descriptor).get(),
            static_cast<IInterface *>(probe.get()));
  // One character longer than the real descriptor, so a comparison by prefix would wrongly match.
  EXPECT_EQ(b->queryLocalInterface(String16("handset.test.IProbe2")).get(), nullptr);
  EXPECT_TRUE(b->getInterfaceDescriptor() == IProbe::descriptor);
  EXPECT_EQ(probe->asBinder().get(), b.get());
}

// The remote may be an object of this very process: the proxy only has to hand back the pointer it
// was given, and no transaction is made.
TEST(LocalBinder, BpInterfaceIsItsRemote) {
  sp<IBinder> remote = new handset_test::EchoService;
  sp<BpProbe> proxy = new BpProbe(remote);
  EXPECT_EQ(proxy->binder(), remote.get());
  EXPECT_EQ(proxy->asBinder().get(), remote.get());
}

}  // namespace
