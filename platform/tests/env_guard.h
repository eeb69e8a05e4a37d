// Sets environment variables for one test and restores them afterwards.
#pragma once

#include <stdlib.h>

#include <map>
#include <optional>
#include <string>

class EnvGuard {
 public:
  EnvGuard() = default;
  EnvGuard(const EnvGuard &) = delete;
  EnvGuard &operator=(const EnvGuard &) = delete;
  ~EnvGuard() {
    for (auto &[k, v] : saved_) {
      if (v) setenv(k.c_str(), v->c_str(), 1);
      else unsetenv(k.c_str());
    }
  }
  void set(const std::string &k, const std::string &v) {
    remember(k);
    setenv(k.c_str(), v.c_str(), 1);
  }
  void unset(const std::string &k) {
    remember(k);
    unsetenv(k.c_str());
  }

 private:
  void remember(const std::string &k) {
    if (saved_.count(k)) return;
    const char *v = getenv(k.c_str());
    saved_[k] = v ? std::optional<std::string>(v) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> saved_;
};
