// Shared fixtures of the sync base tests.
#include "test_support.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "file_watch.h"
#include "tnc_log.h"

namespace {

// The agent logs a great deal; the tests read the log only where they ask
// for it, and never the console.
class QuietLog : public ::testing::Environment {
 public:
  void SetUp() override {
    tncLogSetConsole(-1);
    setenv("HANDSET_LOG", "/dev/null", 1);
  }
};
const auto *const g_quiet = ::testing::AddGlobalTestEnvironment(new QuietLog);

}  // namespace

TempRoot::TempRoot() {
  char pattern[] = "/tmp/sync_base_XXXXXX";
  root_ = mkdtemp(pattern);
  std::filesystem::create_directories(root_ + "/data/Syncml");
  env_.set("HANDSET_ROOT", root_);
  env_.set("HANDSET_LOG", root_ + "/log");
}

TempRoot::~TempRoot() {
  std::filesystem::remove_all(root_);
}

std::string TempRoot::storeFile(int id) const {
  return path("/data/Syncml/SyncML" + std::to_string(id) + ".dat");
}

std::string TempRoot::log() const {
  std::ifstream in(root_ + "/log");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void TempRoot::waitForLog(const std::string &text) const {
  // The watch is on the folder, so the log's creation wakes the wait too;
  // it is made before the first look, so no write falls between them.
  handset_test::FileWatch watch(root_);
  ASSERT_TRUE(watch.ok());
  while (log().find(text) == std::string::npos) {
    if (!watch.wait(-1)) break;
  }
}

void TempRoot::clearLog() const {
  std::ofstream(root_ + "/log", std::ios::trunc);
}

std::vector<uint8_t> readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

bool fileExists(const std::string &path) {
  return access(path.c_str(), F_OK) == 0;
}

uint32_t fileMode(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}
