// The command table, called in this process.
#include <gtest/gtest.h>

#include "QuillotService.h"
#include "command_cases.h"
#include "quillot_files.h"
#include "utils/String8.h"

using namespace android;
using namespace quillot_test;

namespace {

// Each case gets a fresh fixture, and with it its own scratch folder, call record and log.
class CommandTable : public ::testing::TestWithParam<CommandCase> {
 protected:
  // Sends log lines to a file in the scratch folder, where log() can read them back.
  void SetUp() override { files_.env().set("HANDSET_LOG", files_.dir() + "/log"); }
  std::vector<std::string> log() { return readLines(files_.dir() + "/log"); }

  QuillotFiles files_;
};

TEST_P(CommandTable, RepliesCallsAndLogs) {
  const CommandCase &c = GetParam();
  files_.script(c.script);
  sp<QuillotService> service = new QuillotService;
  // The old text shows that getVal replaces the reply on every path, refusals included.
  String16 reply("stale");
  service->getVal(c.cmdId, c.data, reply);
  EXPECT_STREQ(String8(reply).string(), c.reply);
  EXPECT_EQ(files_.calls(), c.calls);
  // Whole lists are compared, so a missing, extra or reordered line fails the case.
  EXPECT_EQ(log(), serviceLog(c));
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandTable, ::testing::ValuesIn(commandCases()),
                         [](const auto &info) { return caseName(info.param); });

// Commands run on the library one after the other, state left as each call
// left it: a failed open does not stop the next command.
TEST(CommandSequence, EachCommandStandsAlone) {
  QuillotFiles files;
  files.env().set("HANDSET_LOG", files.dir() + "/log");
  // Scripts a failing open (nonzero result) and a good frame count of 5.
  files.script("OpenDUT=1\nGetGoodFrame=5\n");
  sp<QuillotService> service = new QuillotService;
  String16 reply;
  std::vector<std::string> replies;
  // Pairs of command and data: open, channel 3, receive start, good frames, close, good frames.
  // The last one still answers 5 after the close, because the count is asked from the library
  // again and not taken from the counter that close set to zero.
  for (auto [cmd, data] : {std::pair{0, 0}, {6, 3}, {12, 0}, {15, 0}, {1, 0}, {15, 0}}) {
    service->getVal(cmd, data, reply);
    replies.push_back(String8(reply).string());
  }
  EXPECT_EQ(replies, (std::vector<std::string>{"NG", "OK", "OK", "5", "OK", "5"}));
  // GetErrorString(1) follows the open because a failed open fetches the text for its log line.
  EXPECT_EQ(files.calls(), (std::vector<std::string>{"OpenDUT()", "GetErrorString(1)",
                                                     "SetChannel(3)", "RxStart()", "GetGoodFrame()",
                                                     "CloseDUT()", "GetGoodFrame()"}));
}

}  // namespace
