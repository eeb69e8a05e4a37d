// Tests of the seam through which the router changes the whole system.
#include <gtest/gtest.h>

#include "ql_process.h"
#include "ql_system.h"
#include "router_env.h"

namespace {

// Checks that calls which would change the whole system are written to /system.record in call
// order when a test root is set, and that environment settings steer the privilege drop and the
// user ids.
TEST(SystemSeam, RecordsInsteadOfActing) {
  TestRoot root;
  root.env().set("HANDSET_QL_UID", "1000");
  ql_privilege_drop();
  ql_system_reboot("download");
  EXPECT_EQ(ql_system_write_file("/sys/power/state", "on"), 0);
  EXPECT_EQ(root.read("/system.record"),
            "privilege_drop 1000 0x603002\nreboot download\nwrite /sys/power/state on\n");
}

TEST(SystemSeam, SettingSkipsThePrivilegeDrop) {
  TestRoot root;
  root.env().set("HANDSET_QL_PRIVDROP", "0");
  ql_privilege_drop();
  EXPECT_EQ(root.read("/system.record"), "");
}

// The agent's uid falls back in two steps: its own variable first, then the router's, then 1000.
TEST(SystemSeam, AgentUserDefaultsToTheRouterUser) {
  EnvGuard env;
  env.unset("HANDSET_QL_UID");
  env.unset("HANDSET_QL_AGENT_UID");
  EXPECT_EQ(ql_router_uid(), 1000u);
  EXPECT_EQ(ql_agent_uid(), 1000u);
  env.set("HANDSET_QL_UID", "1234");
  EXPECT_EQ(ql_agent_uid(), 1234u);
  env.set("HANDSET_QL_AGENT_UID", "4321");
  EXPECT_EQ(ql_agent_uid(), 4321u);
}

}  // namespace
