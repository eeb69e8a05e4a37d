// Transactions through the service sockets, served by this process's pool.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "binder/BpBinder.h"
#include "binder/IServiceManager.h"
#include "binder/Parcel.h"
#include "binder/ProcessState.h"
#include "binder_root.h"
#include "echo_service.h"

using namespace android;
using handset_test::EchoService;

namespace {

// Runs transactions through BpBinder against an echo service that this same process registers and
// serves over AF_UNIX sockets. The raw socket helpers replace one side at a time: as a client they
// send malformed requests to the real service, and as a server they return malformed replies to a
// real BpBinder. Bad requests must get no answer, bad replies must read as DEAD_OBJECT, and a
// failed call must leave the reply parcel empty.
void put32(std::vector<uint8_t> &b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

int connectTo(const std::string &path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
  if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Returns a listening descriptor that the caller closes, or -1. Binding also creates a socket file
// that outlives the descriptor.
int listenAt(const std::string &path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
  if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Builds a header of four little-endian words (magic, code, zero, length) followed by the body.
// `len` is independent of body.size(), so a case can announce 400 bytes and carry 4.
std::vector<uint8_t> request(uint32_t magic, uint32_t code, uint32_t len,
                             const std::vector<uint8_t> &body) {
  std::vector<uint8_t> b;
  put32(b, magic);
  put32(b, code);
  put32(b, 0);
  put32(b, len);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

class Transport : public ::testing::Test {
 protected:
  void SetUp() override {
    ProcessState::self()->startThreadPool();
    sp<IServiceManager> sm = defaultServiceManager();
    ASSERT_NE(sm.get(), nullptr);
    ASSERT_EQ(sm->addService(String16("echo"), new EchoService), NO_ERROR);
    // Built from the socket path instead of looked up, so calls go through BpBinder although the
    // service lives in this process.
    remote_ = new BpBinder(root_.servicePath("echo"));
  }

  // Declared before remote_, so remote_ is released first and root_ is destroyed last.
  handset_test::BinderRoot root_;
  sp<IBinder> remote_;
};

TEST_F(Transport, CallCrossesTheSocket) {
  Parcel data, reply;
  data.writeInt32(6);
  data.writeString16(String16("through"));
  ASSERT_EQ(remote_->transact(EchoService::ECHO, data, &reply), NO_ERROR);
  // The service answers the integer plus one, so 6 comes back as 7; an unchanged copy of the
  // request would not pass.
  EXPECT_EQ(reply.readInt32(), 7);
  EXPECT_TRUE(reply.readString16() == String16("through"));
  EXPECT_TRUE(remote_->getInterfaceDescriptor() == String16("handset.test.IEcho"));
  EXPECT_EQ(remote_->pingBinder(), NO_ERROR);
  EXPECT_NE(remote_->remoteBinder(), nullptr);
}

TEST_F(Transport, FailureStatusArrivesWithAnEmptyReply) {
  Parcel data, reply;
  reply.writeInt32(1);  // stale content must not survive
  EXPECT_EQ(remote_->transact(0x1234, data, &reply), UNKNOWN_TRANSACTION);
  EXPECT_EQ(reply.dataSize(), 0u);
}

TEST_F(Transport, CallersAreServedConcurrently) {
  EXPECT_EQ(handset_test::meetAtBarrier(remote_, 8), 8);
}

TEST_F(Transport, MalformedRequestsAreDroppedUnanswered) {
  std::vector<uint8_t> body{1, 0, 0, 0};
  struct Case {
    const char *what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"wrong magic", request(0x11111111, EchoService::ECHO, 4, body)},
      {"length above the limit", request(0x58544248, EchoService::ECHO, 0xFFFFFFF0u, body)},
      {"body cut short", request(0x58544248, EchoService::ECHO, 400, body)},
      {"header cut short", {0x48, 0x42, 0x54}},
  };
  for (const auto &c : cases) {
    int fd = connectTo(root_.servicePath("echo"));
    ASSERT_GE(fd, 0) << c.what;
    ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(c.bytes.size()));
    // Ends the sending side only. A server waiting for the remaining 396 of 400 announced bytes
    // sees end of stream instead of blocking, while this side can still receive an answer if one
    // is wrongly sent.
    shutdown(fd, SHUT_WR);
    uint8_t buf[16];
    // Closed (or reset, when unread bytes were left) without a reply.
    EXPECT_LE(recv(fd, buf, sizeof buf, 0), 0) << c.what;
    close(fd);
  }
  // An ordinary call after the four bad connections shows that the service still answers.
  Parcel data, reply;
  data.writeInt32(1);
  EXPECT_EQ(remote_->transact(EchoService::ECHO, data, &reply), NO_ERROR);
  EXPECT_EQ(reply.readInt32(), 2);
}

// A server that answers every call with the bytes given.
TEST_F(Transport, BogusRepliesReadAsDeadObject) {
  // A well-formed reply header of 16 bytes that announces a 4-byte body. Sent alone it is the
  // "body missing" case, and the other cases are altered copies.
  std::vector<uint8_t> ok;
  put32(ok, 0x58524248);
  put32(ok, 0);
  put32(ok, 0);
  put32(ok, 4);
  std::vector<uint8_t> badMagic = ok;
  badMagic[0] ^= 1;
  std::vector<uint8_t> huge = ok;
  // Byte 15 is the top byte of the little-endian length, so 4 becomes 0x80000004.
  huge[15] = 0x80;
  struct Case {
    const char *what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"wrong magic", badMagic},
      {"length above the limit", huge},
      {"body missing", ok},
      {"nothing", {}},
  };
  for (const auto &c : cases) {
    std::string path = root_.servicePath("fake");
    // The previous case left its socket file behind, and bind() fails on an existing path.
    unlink(path.c_str());
    int lfd = listenAt(path);
    ASSERT_GE(lfd, 0);
    // The socket is already listening here, so the client can connect before accept() runs. The
    // thread borrows lfd and c by reference, so it must be joined before either goes away.
    std::thread server([&] {
      int fd = accept(lfd, nullptr, nullptr);
      uint8_t buf[256];
      recv(fd, buf, sizeof buf, 0);
      send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL);
      close(fd);
    });
    sp<IBinder> fake = new BpBinder(path);
    Parcel data, reply;
    data.writeInt32(3);
    // EXPECT rather than ASSERT: returning early would destroy a joinable thread, which terminates
    // the process.
    EXPECT_EQ(fake->transact(EchoService::ECHO, data, &reply), DEAD_OBJECT) << c.what;
    EXPECT_EQ(reply.dataSize(), 0u) << c.what;
    server.join();
    close(lfd);
  }
}

TEST_F(Transport, NobodyListeningIsDeadObject) {
  Parcel data, reply;
  sp<IBinder> gone = new BpBinder(root_.servicePath("nobody"));
  EXPECT_EQ(gone->transact(EchoService::ECHO, data, &reply), DEAD_OBJECT);
  // Over 200 characters do not fit in sun_path (108 bytes on Linux), so no connection is possible;
  // the caller must see the same status as for an absent server.
  sp<IBinder> tooLong = new BpBinder(root_.root() + "/" + std::string(200, 'x'));
  EXPECT_EQ(tooLong->transact(EchoService::ECHO, data, &reply), DEAD_OBJECT);
  EXPECT_TRUE(gone->getInterfaceDescriptor() == String16());
}

TEST_F(Transport, OversizedRequestIsRefused) {
  Parcel data, reply;
  // 614,400 units of two bytes make 1,228,800 bytes of text. The status must differ from the
  // DEAD_OBJECT of an unreachable service.
  data.writeString16(std::u16string(600 * 1024, u'x').c_str(), 600 * 1024);
  EXPECT_EQ(remote_->transact(EchoService::ECHO, data, &reply), FAILED_TRANSACTION);
}

}  // namespace
