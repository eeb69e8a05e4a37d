// A private HANDSET_ROOT for one test, with or without the service folder.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "env_guard.h"

namespace handset_test {

class BinderRoot {
 public:
  explicit BinderRoot(bool withServiceFolder = true) {
    char tmpl[] = "/tmp/hbXXXXXX";  // short: socket paths are limited
    mRoot = mkdtemp(tmpl) ? tmpl : "";
    if (withServiceFolder) std::filesystem::create_directories(mRoot + "/dev/binder");
    mEnv.set("HANDSET_ROOT", mRoot);
  }
  ~BinderRoot() {
    std::error_code ec;
    std::filesystem::remove_all(mRoot, ec);
  }
  const std::string &root() const { return mRoot; }
  std::string servicePath(const std::string &name) const { return mRoot + "/dev/binder/" + name; }

 private:
  std::string mRoot;
  EnvGuard mEnv;
};

}  // namespace handset_test
