// The console's own logic without a camera: keys and menu steps, the
// test-suite request parser, the script reader and the command list.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "camtest.h"

namespace {

// Checks how the console turns text into actions: a key into a menu step, a request into id,
// argument and expected result, and a script file into lines. The functions are called directly,
// with no back end opened, and compared with tables of cases or a temporary file. The script
// reader keeps its place between calls, so its test resets it first and depends on the order of
// its reads.
TEST(MenuKeys, KeysMapToChoices) {
  // Capitals count from 1, the digits 1 to 9 from 27 and small letters from 36, so d is 36 + 3 =
  // 39. 0 means no choice.
  const std::pair<int, int> cases[] = {{'A', 1}, {'Z', 26}, {'1', 27}, {'9', 35}, {'a', 36},
                                       {'d', 39}, {'z', 61}, {'0', 0},  {'\n', 0}, {0xe9, 0}};
  for (const auto &[key, choice] : cases) EXPECT_EQ(camtest_key_to_choice(key), choice) << key;
}

TEST(MenuKeys, StepsGiveTheNextMenuAndAction) {
  // The parameter depends on the menu: in menu 8 key I, choice 9, passes 9, while in menu 14 key
  // Q, choice 17, passes 16. One key further, J or R, stays in the menu with action 0.
  struct Case {
    int menu;
    char key;
    int next, action, parameter;
  } cases[] = {
      {0, 'A', 15, 1, 0},  {0, 'C', 15, 3, 0},   {0, 'D', 1, 0, 0},   {0, 'N', 15, 24, 0},
      {0, 'U', 8, 0, 0},   {0, 'd', 14, 0, 0},   {0, 'c', 0, 0, 0},   {0, '0', 0, 0, 0},
      {0, '4', 10, 0, 0},  {0, 'b', 15, 54, 0},  {1, 'B', 0, 7, 0},   {1, 'E', 0, 4, 0},
      {1, 'G', 1, 0, 0},   {2, 'A', 0, 10, 0},   {7, 'B', 0, 26, 0},  {8, 'I', 0, 32, 9},
      {8, 'J', 8, 0, 0},   {9, 'P', 0, 33, 16},  {9, 'Q', 9, 0, 0},   {10, 'C', 0, 41, 15},
      {10, 'X', 0, 0, 0},  {11, 'A', 0, 44, 0},  {12, 'C', 0, 48, 0}, {13, 'D', 0, 53, 0},
      {13, 'E', 13, 0, 0}, {14, 'Q', 0, 55, 16}, {14, 'A', 0, 55, 0}, {14, 'R', 14, 0, 0},
  };
  for (const Case &c : cases) {
    // Starting at -1 makes an expected 0 prove that the step wrote both outputs.
    int action = -1, parameter = -1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(camtest_menu_step(c.menu, c.key, &action, &parameter), c.next) << c.menu << c.key;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(action, c.action) << c.menu << c.key;
    EXPECT_EQ(parameter, c.parameter) << c.menu << c.key;
  }
}

TEST(TestSuiteRequests, SplitIntoNameArgumentAndExpected) {
  struct Case {
    const char *text;
    int id;
    const char *argument, *expected;
  } cases[] = {
      {"TS_COUNT()", 6, nullptr, nullptr},
      {"TS_PREVIEW_START(0)0", 15, "0", "0"},
      {"TS_CONTRAST_INCREASE()5", 27, "5", nullptr},
      {"\r\nTS_SLEEP((2))\r\n-1\n", 5, "2", "-1"},
      {"TEST_VIDIOC_QUERYMENU(V4L2_CID_EXPOSURE,0,3)0", 58, "V4L2_CID_EXPOSURE,0,3", "0"},
      {"TS_COUNT(1)2)3", 6, "1", "2"},
      {"", -1, nullptr, nullptr},
      {"()", -1, nullptr, nullptr},
      {"NOT_A_COMMAND(1)", -1, "1", nullptr},
  };
  for (const Case &c : cases) {
    // The parser takes a writable buffer, so each literal is copied first. The copy has to outlive
    // the checks on argument and expected.
    std::string text = c.text;
    const char *argument = "x", *expected = "x";
    EXPECT_EQ(camtest_ts_parse(text.data(), &argument, &expected), c.id) << c.text;
    EXPECT_STREQ(argument, c.argument) << c.text;
    EXPECT_STREQ(expected, c.expected) << c.text;
  }
}

TEST(TestSuiteScript, ReadsLinesRewindsAndEnds) {
  char path[] = "/tmp/camtest_script_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  std::ofstream(path) << "TS_COUNT()\r\n" << std::string(200, 'x') << "\nTS_SLEEP(1)";
  camtest_ts_reset();
  char line[129];
  EXPECT_EQ(camtest_ts_read_script(path, line), 10);
  EXPECT_STREQ(line, "TS_COUNT()");
  EXPECT_EQ(camtest_ts_read_script(path, line), 128);  // a long line comes in pieces
  // A null path rewinds, here in the middle of the long line, so the next read starts at the first
  // line again.
  EXPECT_EQ(camtest_ts_read_script(nullptr, line), 0);
  EXPECT_EQ(camtest_ts_read_script(path, line), 10);
  EXPECT_STREQ(line, "TS_COUNT()");
  // These two reads use up the 200 characters, 128 and then 72, so the next one reaches the last
  // line, which counts even without a line end.
  camtest_ts_read_script(path, line);
  camtest_ts_read_script(path, line);
  EXPECT_EQ(camtest_ts_read_script(path, line), 11);
  EXPECT_STREQ(line, "TS_SLEEP(1)");
  EXPECT_EQ(camtest_ts_read_script(path, line), -1);
  unlink(path);
}

TEST(TestSuiteScript, ListsAllCommands) {
  testing::internal::CaptureStdout();
  camtest_ts_list_commands();
  std::string out = testing::internal::GetCapturedStdout();
  const std::string dashes(32, '-');
  EXPECT_EQ(out.rfind("Here are all test commands:\n" + dashes + "\n  1: TS_SERVER_EXIT\n", 0), 0u);
  EXPECT_NE(out.find("\n 93: TEST_V4L2_CID_STOP_SNAPSHOT\n"), std::string::npos);
  EXPECT_NE(out.find("\n -1: TS_CMD_ID_INVALID\n" + dashes + "\n"), std::string::npos);
  // 119 table entries plus the heading and two lines of dashes; a new command changes the 119.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 119 + 3);
}

}  // namespace
