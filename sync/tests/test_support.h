// Shared fixtures of the sync base tests.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "env_guard.h"

// A fresh HANDSET_ROOT with "/data/Syncml" made, and HANDSET_LOG in it.
class TempRoot {
 public:
  TempRoot();
  ~TempRoot();
  const std::string &root() const { return root_; }
  std::string path(const std::string &fixed) const { return root_ + fixed; }
  std::string storeFile(int id) const;
  std::string log() const;  // everything logged so far
  // Blocks until the log holds `text`, woken by each write to the root
  // folder (the suite's time-out ends a wait for text that never comes).
  void waitForLog(const std::string &text) const;
  void clearLog() const;

 private:
  EnvGuard env_;
  std::string root_;
};

std::vector<uint8_t> readFile(const std::string &path);
void writeFile(const std::string &path, const std::vector<uint8_t> &bytes);
bool fileExists(const std::string &path);
uint32_t fileMode(const std::string &path);  // permission bits
