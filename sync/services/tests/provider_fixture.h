// A stand-in provider for one test, with the bridge pointed at it and a
// fresh root and log.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "env_guard.h"
#include "phonedata/provider.h"
#include "test_support.h"

class ProviderTest : public ::testing::Test {
 protected:
  ProviderTest();
  ~ProviderTest() override;

  // Every request the provider received, and the last one.
  std::vector<std::string> requests() const { return provider.requests(); }
  std::string lastRequest() const;
  // A lines-form reply: status, items, ".".
  static std::string lines(const std::string &status, const std::vector<std::string> &items = {});
  // Points the bridge at a port where nothing listens.
  void refuseConnections();

  TempRoot root;
  EnvGuard env;
  phonedata::Provider provider;

 private:
  int refusing_ = -1;
};

// A request as the bridge sends it: code digits, arguments, CR LF LF.
std::string request(const std::string &codeAndArguments);
