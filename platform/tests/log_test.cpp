// Tests of the Android log stand-in: line form, priorities and the log file.
#include "android/log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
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

// Lines logged under a hold reach the file together when the last hold
// ends, in order and as they would have been written one by one.
TEST_F(LogTest, HeldLinesGoOutAtTheLastRelease) {
  __android_log_write(ANDROID_LOG_INFO, "T", "before");
  handset_log_hold();
  handset_log_hold();
  __android_log_print(ANDROID_LOG_INFO, "T", "held %d", 1);
  handset_log_release();
  __android_log_write(ANDROID_LOG_WARN, "T", "held 2\n");
  EXPECT_EQ(contents(), "I/T: before\n");
  handset_log_release();
  handset_log_release();  // unpaired: no effect
  __android_log_write(ANDROID_LOG_INFO, "T", "after");
  EXPECT_EQ(contents(), "I/T: before\nI/T: held 1\nW/T: held 2\nI/T: after\n");
}

// More than the hold keeps: nothing is lost or reordered.
TEST_F(LogTest, HeldLinesBeyondTheBufferKeepTheirOrder) {
  std::string expected;
  handset_log_hold();
  for (int i = 0; i < 2000; ++i) {
    __android_log_print(ANDROID_LOG_INFO, "T", "line %04d", i);
    char line[32];
    snprintf(line, sizeof line, "I/T: line %04d\n", i);
    expected += line;
  }
  handset_log_release();
  EXPECT_EQ(contents(), expected);
}

// A crash handler's line follows what was held; a changed HANDSET_LOG takes
// the held lines to the log they were written for.
TEST_F(LogTest, HeldLinesPrecedeSignalLinesAndFollowTheirLog) {
  handset_log_hold();
  __android_log_write(ANDROID_LOG_INFO, "T", "held");
  handset_log_write_signal_safe(ANDROID_LOG_INFO, "KVD_MOBEX", "signal(15)");
  EXPECT_EQ(contents(), "I/T: held\nI/KVD_MOBEX: signal(15)\n");
  __android_log_write(ANDROID_LOG_INFO, "T", "held again");
  std::string first = path_;
  char tmpl[] = "/tmp/handset_logXXXXXX";
  int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  close(fd);
  path_ = tmpl;
  env_.set("HANDSET_LOG", path_);
  __android_log_write(ANDROID_LOG_INFO, "T", "second log");
  handset_log_release();
  EXPECT_EQ(contents(), "I/T: second log\n");
  unlink(path_.c_str());
  path_ = first;
  EXPECT_EQ(contents(), "I/T: held\nI/KVD_MOBEX: signal(15)\nI/T: held again\n");
}

// A child forked under a hold neither loses nor repeats the parent's lines.
TEST_F(LogTest, ForkWritesHeldLinesOnce) {
  handset_log_hold();
  __android_log_write(ANDROID_LOG_INFO, "T", "parent");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    __android_log_write(ANDROID_LOG_INFO, "T", "child");
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  handset_log_release();
  EXPECT_EQ(contents(), "I/T: parent\nI/T: child\n");
}

// A log that discards formats nothing and says so.
TEST(LogDiscardTest, NullDeviceWritesNothing) {
  EnvGuard env;
  env.set("HANDSET_LOG", "/dev/null");
  EXPECT_EQ(handset_log_writes(ANDROID_LOG_INFO), 0);
  EXPECT_EQ(__android_log_print(ANDROID_LOG_INFO, "T", "%s", "x"), 0);
  env.unset("HANDSET_LOG");
  EXPECT_EQ(handset_log_writes(ANDROID_LOG_INFO), 1);
}

}  // namespace
