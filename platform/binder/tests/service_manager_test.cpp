// The service folder as service manager: presence, names, lookups.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "binder/BpBinder.h"
#include "binder/IServiceManager.h"
#include "binder/Parcel.h"
#include "binder/ProcessState.h"
#include "binder_root.h"
#include "echo_service.h"

using namespace android;
using handset_test::BinderRoot;
using handset_test::EchoService;

namespace {

// Runs the service manager against a temporary root whose folder dev/binder holds one socket per
// published service. BinderRoot sets the scene and comes first in each test, since
// defaultServiceManager() depends on that folder. Objects published by this process come back as
// themselves, while a BpBinder made from a socket path takes the route another process would.
TEST(ServiceManager, NoFolderMeansNoServiceManager) {
  {
    BinderRoot root(false);
    EXPECT_EQ(defaultServiceManager().get(), nullptr);
    // A file where the folder should be is no service manager either.
    std::filesystem::create_directories(root.root() + "/dev");
    std::ofstream(root.root() + "/dev/binder") << "x";
    EXPECT_EQ(defaultServiceManager().get(), nullptr);
  }
  BinderRoot root;
  EXPECT_NE(defaultServiceManager().get(), nullptr);
}

TEST(ServiceManager, NamesStayInsideTheFolder) {
  BinderRoot root;
  sp<IServiceManager> sm = defaultServiceManager();
  ASSERT_NE(sm.get(), nullptr);
  // Covers an empty name, ways out of the folder, a leading dot, a space and a non-ASCII letter;
  // lookup has to refuse the same names as publishing.
  for (const char *name : {"", "../escape", "a/b", ".hidden", "sp ace", "x\xC3\xA9"}) {
    EXPECT_EQ(sm->addService(String16(name), new EchoService), BAD_VALUE) << name;
    EXPECT_EQ(sm->getService(String16(name)).get(), nullptr) << name;
  }
  // 'n' is an allowed character, so only the length of 65 can be the reason for the refusal.
  EXPECT_EQ(sm->addService(String16(std::string(65, 'n').c_str()), new EchoService), BAD_VALUE);
  // Where "../escape" would have landed, one level above dev/binder.
  EXPECT_FALSE(std::filesystem::exists(root.root() + "/dev/escape"));
  EXPECT_EQ(sm->addService(String16("Ok_name-1.x"), new EchoService), NO_ERROR);
}

TEST(ServiceManager, OnlyLocalObjectsArePublished) {
  BinderRoot root;
  sp<IServiceManager> sm = defaultServiceManager();
  EXPECT_EQ(sm->addService(String16("proxy"), new BpBinder(root.servicePath("x"))), BAD_VALUE);
  EXPECT_EQ(sm->addService(String16("none"), nullptr), BAD_VALUE);
}

TEST(ServiceManager, LocalServiceComesBackLocal) {
  BinderRoot root;
  sp<IServiceManager> sm = defaultServiceManager();
  sp<IBinder> echo = new EchoService;
  ASSERT_EQ(sm->addService(String16("local"), echo), NO_ERROR);
  // Same pointer, not a proxy: no transaction is needed to reach an object of this process,
  // although its socket exists as well.
  EXPECT_EQ(sm->getService(String16("local")).get(), echo.get());
  EXPECT_EQ(sm->checkService(String16("local")).get(), echo.get());
  EXPECT_TRUE(std::filesystem::is_socket(root.servicePath("local")));
}

TEST(ServiceManager, UnknownOrStaleServicesAreNull) {
  BinderRoot root;
  sp<IServiceManager> sm = defaultServiceManager();
  EXPECT_EQ(sm->getService(String16("absent")).get(), nullptr);
  // A socket left behind by a process that is gone.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  snprintf(a.sun_path, sizeof a.sun_path, "%s", root.servicePath("stale").c_str());
  // Closing a bound socket doesn't remove its file, so the name stays while a connection to it is
  // refused.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
  close(fd);
  EXPECT_EQ(sm->getService(String16("stale")).get(), nullptr);
}

TEST(ServiceManager, RepublishingReplacesTheService) {
  BinderRoot root;
  // This process also serves the request sent below; without pool threads nobody would answer it.
  ProcessState::self()->startThreadPool();
  sp<IServiceManager> sm = defaultServiceManager();
  ASSERT_EQ(sm->addService(String16("again"), new EchoService("first")), NO_ERROR);
  ASSERT_EQ(sm->addService(String16("again"), new EchoService("second")), NO_ERROR);
  // getService would return the local object and bypass the socket. The proxy connects by path, so
  // "second" shows that the new listener took over the name.
  sp<IBinder> remote = new BpBinder(root.servicePath("again"));
  EXPECT_TRUE(remote->getInterfaceDescriptor() == String16("second"));
}

}  // namespace
