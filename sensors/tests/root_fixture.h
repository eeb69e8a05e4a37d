// A test with its own HANDSET_ROOT (and properties file) in the environment.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "temp_root.h"

class RootedTest : public ::testing::Test {
 protected:
  // Saves the caller's umask, so a second call must follow a TearDown or the saved mask would be
  // 0. With a mask of 0, created files get exactly the mode requested.
  void SetUp() override {
    setenv("HANDSET_ROOT", root_.path().c_str(), 1);
    setenv("HANDSET_PROPS", props().c_str(), 1);
    setenv("HANDSET_TIME_SCALE", "1000000", 1);
    old_umask_ = umask(0);
  }
  void TearDown() override {
    umask(old_umask_);
    unsetenv("HANDSET_ROOT");
    unsetenv("HANDSET_PROPS");
    unsetenv("HANDSET_TIME_SCALE");
  }
  std::string props() const { return root_ / "/props"; }
  std::string store_path() const { return root_ / "/data/misc/sensors/ecs_nvm"; }
  std::string offsets_path() const {
    return root_ / "/sys/class/accelerometer/accelerometer/cal_offset";
  }
  // Belongs to the fixture object, so its files survive a TearDown and SetUp made within one test.
  sim::TempRoot root_;
  mode_t old_umask_ = 0;
};
