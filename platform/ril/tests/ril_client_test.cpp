// Tests of the RIL client stand-in against a stand-in radio.
#include "ril_client.h"

#include <gtest/gtest.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "env_guard.h"
#include "ril_wire.h"

TEST(RilStandin, OemRequestsNeedAConnectedClientAndAreKept) {
  ril_standin_reset();
  EXPECT_EQ(InvokeOemRequestHookRaw(nullptr, "x", 1), RIL_CLIENT_ERR_INVAL);
  HRilClient c = OpenClient_RILD();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(InvokeOemRequestHookRaw(c, "x", 1), RIL_CLIENT_ERR_INVAL);
  ASSERT_EQ(Connect_RILD(c), RIL_CLIENT_ERR_SUCCESS);
  const char req[] = {0x16, 0x00, 0x00, 0x06, 'a', 0x00};
  EXPECT_EQ(InvokeOemRequestHookRaw(c, req, sizeof req), RIL_CLIENT_ERR_SUCCESS);
  ASSERT_EQ(ril_standin_oem_count(), 1u);
  char out[16];
  ASSERT_EQ(ril_standin_oem_request(0, out, sizeof out), sizeof req);
  // Both strings are built with a length, because the request holds zero bytes and a C string
  // would end after 0x16.
  EXPECT_EQ(std::string(out, sizeof req), std::string(req, sizeof req));
  EXPECT_EQ(Disconnect_RILD(c), RIL_CLIENT_ERR_SUCCESS);
  EXPECT_EQ(CloseClient_RILD(c), RIL_CLIENT_ERR_SUCCESS);
}

namespace {

// A one-connection radio on a socket under a root of its own.
class Radio {
 public:
  // Creates the directory and sets the environment but opens no socket, so a test can first
  // connect with nothing listening.
  Radio() {
    char tmpl[] = "/tmp/ril-XXXXXX";
    root_ = mkdtemp(tmpl);
    env_.set("HANDSET_ROOT", root_);
    env_.set("HANDSET_RIL_SOCKET", "/rild");
  }
  ~Radio() {
    if (conn_ >= 0) close(conn_);
    if (listen_ >= 0) close(listen_);
    std::filesystem::remove_all(root_);
  }
  void listen_now() {
    struct sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::string p = root_ + "/rild";
    // The extra byte copies the terminating zero: 15 characters of directory and 5 of "/rild" make
    // 21 bytes.
    memcpy(addr.sun_path, p.c_str(), p.size() + 1);
    listen_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(bind(listen_, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listen_, 4), 0);
  }
  // Accepts one client and greets it (or closes it: a refusal).
  void accept_one(bool greet) {
    // Blocks until a client connects, so the tests run this on a second thread while Connect_RILD
    // runs on theirs.
    int c = accept(listen_, nullptr, nullptr);
    ASSERT_GE(c, 0);
    if (!greet) {
      close(c);
      return;
    }
    // Stored before the greeting, so the destructor closes the connection even if the write fails
    // and the assertion returns early.
    conn_ = c;
    ASSERT_TRUE(rilwire::write_all(conn_, rilwire::frame(rilwire::kReady, "")));
  }
  int conn() const { return conn_; }

 private:
  std::string root_;
  EnvGuard env_;
  int listen_ = -1, conn_ = -1;
};

std::mutex g_seen_lock;
std::condition_variable g_seen_cv;
std::vector<std::pair<std::thread::id, std::string>> g_seen;

int record_event(HRilClient, const void *data, size_t len) {
  std::lock_guard<std::mutex> l(g_seen_lock);
  g_seen.emplace_back(std::this_thread::get_id(),
                      std::string(static_cast<const char *>(data), len));
  g_seen_cv.notify_all();
  // A distinctive value, by which the direct fire test sees that the handler's own result comes
  // back.
  return 7;
}

}  // namespace

TEST(RilStandin, SocketFormFailsWithoutARadioAndRelaysBothWays) {
  Radio radio;
  HRilClient c = OpenClient_RILD();
  EXPECT_EQ(Connect_RILD(c), RIL_CLIENT_ERR_CONNECT);
  radio.listen_now();
  std::thread refuse([&] { radio.accept_one(false); });
  EXPECT_EQ(Connect_RILD(c), RIL_CLIENT_ERR_CONNECT);
  refuse.join();
  // A refused connection leaves the client unconnected, so requests are still turned down.
  EXPECT_EQ(InvokeOemRequestHookRaw(c, "x", 1), RIL_CLIENT_ERR_INVAL);

  ASSERT_EQ(RegisterUnsolicitedHandler(c, 11004, record_event), 0);
  std::thread greet([&] { radio.accept_one(true); });
  ASSERT_EQ(Connect_RILD(c), RIL_CLIENT_ERR_SUCCESS);
  // Joined before radio.conn() is used, since the other thread is the one that stores the
  // descriptor.
  greet.join();

  const char req[] = {0x16, 0x00, 0x00, 0x06, 'a', 0x00};
  ASSERT_EQ(InvokeOemRequestHookRaw(c, req, sizeof req), RIL_CLIENT_ERR_SUCCESS);
  uint32_t id;
  std::string payload;
  ASSERT_TRUE(rilwire::read_frame(radio.conn(), &id, &payload));
  EXPECT_EQ(id, rilwire::kOemHookRaw);
  EXPECT_EQ(payload, std::string(req, sizeof req));

  // Events on the client's own thread, unknown ones dropped.
  {
    std::lock_guard<std::mutex> l(g_seen_lock);
    g_seen.clear();
  }
  // The event without a handler goes first: the stream keeps order, so if it were delivered it
  // would be g_seen[0] and the payload check below would fail.
  ASSERT_TRUE(rilwire::write_all(radio.conn(), rilwire::frame(11099, "zz")));
  ASSERT_TRUE(
      rilwire::write_all(radio.conn(), rilwire::frame(11004, std::string("\x01\0\0\0", 4))));
  {
    std::unique_lock<std::mutex> l(g_seen_lock);
    // The predicate also covers an event that arrived before the wait began; the time limit turns
    // a lost event into a failure instead of a hang.
    ASSERT_TRUE(g_seen_cv.wait_for(l, std::chrono::seconds(10), [] { return !g_seen.empty(); }));
    EXPECT_EQ(g_seen[0].second, std::string("\x01\0\0\0", 4));
    EXPECT_NE(g_seen[0].first, std::this_thread::get_id());
  }
  // The frame's words are little-endian.
  EXPECT_EQ(rilwire::frame(0x01020304, "ab"), std::string("\x04\x03\x02\x01\x02\0\0\0ab", 10));
  EXPECT_EQ(Disconnect_RILD(c), RIL_CLIENT_ERR_SUCCESS);
  EXPECT_EQ(CloseClient_RILD(c), RIL_CLIENT_ERR_SUCCESS);
}

TEST(RilStandin, FireReachesTheRegisteredHandler) {
  HRilClient c = OpenClient_RILD();
  EXPECT_EQ(ril_standin_fire(c, 11004, "a", 1), RIL_CLIENT_ERR_INVAL);
  ASSERT_EQ(RegisterUnsolicitedHandler(c, 11004, record_event), 0);
  g_seen.clear();
  EXPECT_EQ(ril_standin_fire(c, 11004, "a", 1), 7);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].first, std::this_thread::get_id());
  // A null handler removes the registration, so the next fire fails as it did before one was set.
  ASSERT_EQ(RegisterUnsolicitedHandler(c, 11004, nullptr), 0);
  EXPECT_EQ(ril_standin_fire(c, 11004, "a", 1), RIL_CLIENT_ERR_INVAL);
  CloseClient_RILD(c);
}
