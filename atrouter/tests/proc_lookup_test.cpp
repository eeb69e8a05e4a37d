// Tests of finding the sync agent under a /proc of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fake_agent.h"
#include "ql_pcsync.h"
#include "router_env.h"

namespace {

// Checks how the router finds the sync agent's process and signals it, using process entries
// written under the test's own root. Each test lays out stat and status files, then calls the
// lookup, which matches the name from stat and the owner from status. The last test names this
// process as the agent, so a signal sent arrives here.
class ProcLookup : public ::testing::Test {
 protected:
  void entry(pid_t pid, const std::string &stat, uid_t uid) {
    std::string dir = root.path("/proc/" + std::to_string(pid));
    std::filesystem::create_directories(dir);
    root.write("/proc/" + std::to_string(pid) + "/stat", stat);
    // Just the first of the four ids is the given one, so a lookup that reads another column sees
    // 0.
    root.write("/proc/" + std::to_string(pid) + "/status",
               "Name:\tx\nUid:\t" + std::to_string(uid) + "\t0\t0\t0\n");
  }
  TestRoot root;
};

TEST_F(ProcLookup, NameIsBetweenTheParenthesesAtMost15Characters) {
  entry(10, "10 (a-very-long-process-name) S 1", 0);
  entry(11, "11 (no closing", 0);
  entry(12, "12 ((sh)) S", 0);
  // Room for 15 characters and the end mark. The name runs from the first "(" to the first ")", or
  // to the end of the text if there is none.
  char name[16];
  ASSERT_TRUE(ql_read_proc_name(10, name));
  EXPECT_STREQ(name, "a-very-long-pro");
  ASSERT_TRUE(ql_read_proc_name(11, name));
  EXPECT_STREQ(name, "no closing");
  ASSERT_TRUE(ql_read_proc_name(12, name));
  EXPECT_STREQ(name, "(sh");
  EXPECT_FALSE(ql_read_proc_name(13, name));
}

TEST_F(ProcLookup, FindsOnlyTheExactNameRunByTheOwner) {
  std::filesystem::create_directories(root.path("/proc/self"));
  entry(20, "20 (kvdmobexdaemon-x) S", 1000);  // longer name, same start
  entry(21, "21 (kvdmobe) S", 1000);
  entry(22, "22 (kvdmobex) S", 0);  // another user's
  EXPECT_EQ(ql_find_pid_by_name("kvdmobex", 1000), -1);
  entry(23, "23 (kvdmobex) S", 1000);
  EXPECT_EQ(ql_find_pid_by_name("kvdmobex", 1000), 23);
  EXPECT_EQ(ql_find_pid_by_name("kvdmobex", 0), 22);
}

TEST_F(ProcLookup, EntryWithoutUserIsSkipped) {
  std::filesystem::create_directories(root.path("/proc/30"));
  root.write("/proc/30/stat", "30 (kvdmobex) S");
  // Asks for user 0 so that a missing owner wrongly read as 0 would show up as a match.
  EXPECT_EQ(ql_find_pid_by_name("kvdmobex", 0), -1);
}

TEST_F(ProcLookup, StartSignalOnlyToTheAgentUser) {
  fakeagent::FakeAgent me;
  // The entry belongs to the real user, so expecting the next uid must make the signal fail.
  root.env().set("HANDSET_QL_AGENT_UID", std::to_string(getuid() + 1));
  ASSERT_TRUE(fakeagent::write_proc_entry(root.path("/proc"), getpid(), "kvdmobex", getuid()));
  EXPECT_EQ(ql_signal_pcsync_start(), -1);
  root.env().set("HANDSET_QL_AGENT_UID", std::to_string(getuid()));
  EXPECT_EQ(ql_signal_pcsync_start(), 0);
  EXPECT_TRUE(me.wait_start(5000));
}

}  // namespace
