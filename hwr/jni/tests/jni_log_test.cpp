// The log sink writes each engine line as data under the tag the phone's log
// readers filter on.
#include "../src/jni_log.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

TEST(JniLog, LinesAreDataAtInfoUnderKHWR) {
  // Of this process alone: another build's suite may run the same test at once.
  const std::string path =
      ::testing::TempDir() + "khwr_jni_log_" + std::to_string(getpid()) + ".txt";
  remove(path.c_str());
  setenv("HANDSET_LOG", path.c_str(), 1);
  hwr::KHWRLog("100% sure %s %n %x");
  hwr::KHWRLog(nullptr);
  unsetenv("HANDSET_LOG");
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("I/KHWR: 100% sure %s %n %x"), std::string::npos) << text.str();
  remove(path.c_str());
}
