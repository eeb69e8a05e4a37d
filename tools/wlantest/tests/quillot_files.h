// Scratch files of one test: the library's call record and script, and the
// log; the settings that point at them are set for the test's duration.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "env_guard.h"

namespace quillot_test {

inline std::vector<std::string> readLines(const std::string &path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class QuillotFiles {
 public:
  QuillotFiles() {
    char tmpl[] = "/tmp/qsXXXXXX";  // short: the service folder holds sockets
    mDir = mkdtemp(tmpl) ? tmpl : "";
    mEnv.set("HANDSET_QUILLOT_CALLS", mDir + "/calls");
    mEnv.set("HANDSET_QUILLOT_SCRIPT", mDir + "/script");
  }
  ~QuillotFiles() {
    std::error_code ec;
    std::filesystem::remove_all(mDir, ec);
  }

  const std::string &dir() const { return mDir; }
  EnvGuard &env() { return mEnv; }
  void script(const std::string &text) { std::ofstream(mDir + "/script") << text; }
  std::vector<std::string> calls() const { return readLines(mDir + "/calls"); }
  void clearCalls() { std::filesystem::remove(mDir + "/calls"); }

 private:
  std::string mDir;
  EnvGuard mEnv;
};

}  // namespace quillot_test
