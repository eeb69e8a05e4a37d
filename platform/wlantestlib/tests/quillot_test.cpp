// Tests of the WLAN test library stand-in.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "env_guard.h"
#include "libquillot.h"

namespace {

// Gives each test a temporary directory and points the library at a calls file and a script file
// inside it. Neither file exists at first: script writes the one, and the library creates the
// other when it records its first call. calls returns the whole log, or empty text while there is
// none. The library reads its settings and script at each call, so a test may change either
// midway.
class QuillotLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quillotXXXXXX";
    // mkdtemp writes the final name over the X characters, so tmpl must be a writable array and is
    // copied to dir_ only afterwards.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    env_.set("HANDSET_QUILLOT_CALLS", dir_ + "/calls");
    env_.set("HANDSET_QUILLOT_SCRIPT", dir_ + "/script");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void script(const std::string &text) { std::ofstream(dir_ + "/script") << text; }
  std::string calls() {
    std::ifstream f(dir_ + "/calls");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  EnvGuard env_;
  std::string dir_;
};

TEST_F(QuillotLibrary, RecordsEveryCallWithItsArgument) {
  OpenDUT();
  CloseDUT();
  SetDataRate(22);
  SetLongPreamble(1);
  SetShortGuardInterval(0);
  SetChannel(14);
  TxGain(-5);
  SetBurstInterval(100);
  SetPayload(1500);
  TxStartWoMod();
  TxStartWithMod();
  TxStop();
  RxStart();
  RxStop();
  GetErrorFrame();
  GetGoodFrame();
  DeepSleep();
  WakeUp();
  GetErrorString(3);
  EXPECT_EQ(calls(),
            "OpenDUT()\nCloseDUT()\nSetDataRate(22)\nSetLongPreamble(1)\n"
            "SetShortGuardInterval(0)\nSetChannel(14)\nTxGain(-5)\nSetBurstInterval(100)\n"
            "SetPayload(1500)\nTxStartWoMod()\nTxStartWithMod()\nTxStop()\nRxStart()\n"
            "RxStop()\nGetErrorFrame()\nGetGoodFrame()\nDeepSleep()\nWakeUp()\n"
            "GetErrorString(3)\n");
}

TEST_F(QuillotLibrary, ResultsComeFromTheScript) {
  EXPECT_EQ(OpenDUT(), 0);  // no script yet
  script(
      "OpenDUT=3\nGetGoodFrame=1234\nGetErrorFrame=-7\nRxStart=1\nRxStart=2\nTxStop=x\n"
      "WakeUp=99999999999\n");
  EXPECT_EQ(OpenDUT(), 3);
  EXPECT_EQ(GetGoodFrame(), 1234);
  EXPECT_EQ(GetErrorFrame(), -7);
  EXPECT_EQ(RxStart(), 2);  // the last line for a name holds
  EXPECT_EQ(TxStop(), 0);   // not a number
  EXPECT_EQ(WakeUp(), 0);   // out of range
  EXPECT_EQ(RxStop(), 0);   // not scripted
}

TEST_F(QuillotLibrary, ErrorTextsMayBeMissing) {
  script("GetErrorString.3=no card\nGetErrorString.-1=\n");
  ASSERT_NE(GetErrorString(3), nullptr);
  EXPECT_STREQ(GetErrorString(3), "no card");
  // A line with nothing after '=' gives an empty text, not null.
  EXPECT_STREQ(GetErrorString(-1), "");
  EXPECT_EQ(GetErrorString(4), nullptr);
  // 33 starts with the scripted code 3, so this fails if keys are matched by prefix alone.
  EXPECT_EQ(GetErrorString(33), nullptr);
}

TEST_F(QuillotLibrary, WithoutSettingsNothingIsRecorded) {
  env_.unset("HANDSET_QUILLOT_CALLS");
  env_.unset("HANDSET_QUILLOT_SCRIPT");
  EXPECT_EQ(OpenDUT(), 0);
  EXPECT_EQ(GetErrorString(1), nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/calls"));
}

TEST_F(QuillotLibrary, ConcurrentCallersWriteWholeLines) {
  constexpr int kThreads = 8, kCalls = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while threads run. With i below 200, t *
    // 1000 + i differs for every call, from 0 to 7199.
    threads.emplace_back([t] {
      for (int i = 0; i < kCalls; ++i) SetPayload(t * 1000 + i);
    });
  }
  // The log is complete only once all the threads have ended.
  for (auto &th : threads) th.join();
  std::istringstream in(calls());
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    // Mixed writes would damage a line's start or end or alter the total of 1600. This check also
    // stops the test at an empty line, on which back() must not be called.
    ASSERT_EQ(line.rfind("SetPayload(", 0), 0u) << line;
    ASSERT_EQ(line.back(), ')') << line;
  }
  EXPECT_EQ(n, kThreads * kCalls);
}

}  // namespace
