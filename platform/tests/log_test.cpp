#include "android/log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "env_guard.h"

namespace {

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/handset_logXXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    path_ = tmpl;
    env_.set("HANDSET_LOG", path_);
  }
  void TearDown() override { unlink(path_.c_str()); }
  std::string contents() {
    std::ifstream f(path_);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  EnvGuard env_;
  std::string path_;
};

TEST_F(LogTest, LinesCarryPriorityAndTag) {
  __android_log_print(ANDROID_LOG_INFO, "KVD_MOBEX", "task %s", "Start");
  __android_log_write(ANDROID_LOG_ERROR, "Quernlink", "cpufreq failed");
  __android_log_print(ANDROID_LOG_WARN, "T", "signal(%d)\n", 11);
  __android_log_print(ANDROID_LOG_DEBUG, "T", "d");
  __android_log_print(ANDROID_LOG_VERBOSE, "T", "v");
  EXPECT_EQ(contents(),
            "I/KVD_MOBEX: task Start\n"
            "E/Quernlink: cpufreq failed\n"
            "W/T: signal(11)\n"
            "D/T: d\n"
            "V/T: v\n");
}

TEST_F(LogTest, WriteTakesTextAsData) {
  __android_log_write(ANDROID_LOG_INFO, "KHWR", "100% %s %n done");
  EXPECT_EQ(contents(), "I/KHWR: 100% %s %n done\n");
}

TEST_F(LogTest, LongEntriesAreCutToOneLine) {
  std::string big(5000, 'x');
  __android_log_write(ANDROID_LOG_INFO, "T", big.c_str());
  std::string c = contents();
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c.back(), '\n');
  EXPECT_EQ(c.find('\n'), c.size() - 1);
  EXPECT_LT(c.size(), 1200u);
}

TEST_F(LogTest, SignalSafeWriterUsesOpenedLog) {
  handset_log_open();
  handset_log_write_signal_safe(ANDROID_LOG_INFO, "KVD_MOBEX", "signal(11)\n");
  EXPECT_EQ(contents(), "I/KVD_MOBEX: signal(11)\n");
}

TEST_F(LogTest, NullTagAndTextAreEmpty) {
  __android_log_write(ANDROID_LOG_INFO, nullptr, nullptr);
  EXPECT_EQ(contents(), "I/: \n");
}

}  // namespace
