// A stand-in provider for one test, with the bridge pointed at it.
#include "provider_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "android_javakvd.h"

// Points the bridge at this test's provider by putting the provider's port in the environment,
// then closes any connection left open, so that the next command connects to the new port.
ProviderTest::ProviderTest() {
  env.set("HANDSET_PORT_1108", std::to_string(provider.port()));
  android_javakvd_close();
}

ProviderTest::~ProviderTest() {
  // This runs before the members are destroyed, so the bridge lets go of its connection while the
  // provider still exists.
  android_javakvd_close();
  // The descriptor is -1 unless the test refused connections.
  if (refusing_ >= 0) close(refusing_);
}

std::string ProviderTest::lastRequest() const {
  std::vector<std::string> all = provider.requests();
  return all.empty() ? std::string() : all.back();
}

std::string ProviderTest::lines(const std::string &status, const std::vector<std::string> &items) {
  std::string out = status + "\n";
  for (const std::string &item : items) out += item + "\n";
  return out + ".\n";
}

void ProviderTest::refuseConnections() {
  // A bound socket that does not listen holds the port and refuses.
  refusing_ = socket(AF_INET, SOCK_STREAM, 0);
  // The port is left at 0, so the system picks a free one, and getsockname below reads back which.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(refusing_, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  getsockname(refusing_, reinterpret_cast<sockaddr *>(&addr), &len);
  // Without this close, a connection already open to the provider would go on serving commands and
  // nothing would be refused.
  android_javakvd_close();
  env.set("HANDSET_PORT_1108", std::to_string(ntohs(addr.sin_port)));
}

std::string request(const std::string &codeAndArguments) {
  return codeAndArguments + "\r\n\n";
}
