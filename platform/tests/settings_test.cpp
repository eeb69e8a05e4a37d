// Tests of the settings module: paths, ports, time scale and settings.
#include "handset/settings.h"

#include <gtest/gtest.h>

#include "env_guard.h"

namespace {

// Checks how HANDSET_ environment variables change fixed paths, ports, intervals and named
// settings, and that unusable port, scale and number values fall back to the unmodified answer.
// The tests change a variable and expect the very next call to see it, so the functions under test
// must not cache what they read. PathCase rows pair a root with the path it must produce.
struct PathCase {
  const char *root;  // nullptr: unset
  const char *fixed;
  const char *want;
};

TEST(Settings, PathAppliesRoot) {
  const PathCase cases[] = {
      {nullptr, "/data/.pcsync_stream", "/data/.pcsync_stream"},
      {"", "/dev/ttyGS0", "/dev/ttyGS0"},
      {"/tmp/r1", "/data/Syncml/SyncML0.dat", "/tmp/r1/data/Syncml/SyncML0.dat"},
      {"/tmp/r1/", "/proc/1/cmdline", "/tmp/r1/proc/1/cmdline"},
      {"/tmp/r1//", "/sys/x", "/tmp/r1/sys/x"},
      {"rel", "/dev/smd0", "rel/dev/smd0"},
  };
  for (const PathCase &c : cases) {
    EnvGuard env;
    if (c.root) env.set("HANDSET_ROOT", c.root);
    else env.unset("HANDSET_ROOT");
    char out[128];
    int n = handset_path(c.fixed, out, sizeof out);
    EXPECT_STREQ(out, c.want) << c.fixed;
    EXPECT_EQ(n, static_cast<int>(strlen(c.want)));
    EXPECT_EQ(handset::path(c.fixed), c.want);
  }
}

TEST(Settings, PathThatDoesNotFitFails) {
  EnvGuard env;
  env.set("HANDSET_ROOT", "/tmp/abc");
  char out[16];
  EXPECT_EQ(handset_path("/data/12345", out, sizeof out), -1);  // 19 + NUL
  EXPECT_EQ(handset_path("/data/1", out, sizeof out), 15);  // exactly fits
  EXPECT_EQ(handset_path(nullptr, out, sizeof out), -1);
}

TEST(Settings, PortOverride) {
  EnvGuard env;
  env.unset("HANDSET_PORT_1108");
  EXPECT_EQ(handset_port(1108), 1108);
  env.set("HANDSET_PORT_1108", "41108");
  EXPECT_EQ(handset_port(1108), 41108);
  EXPECT_EQ(handset_port(9009), 9009);
  // A value must be a valid port as a whole: "12ab" is not read as 12, and 70000 is above 65535,
  // the largest port.
  for (const char *bad : {"", "x", "0", "70000", "12ab", "-5"}) {
    env.set("HANDSET_PORT_1108", bad);
    EXPECT_EQ(handset_port(1108), 1108) << bad;
  }
}

TEST(Settings, TimeScaleNeverZeroesAnInterval) {
  EnvGuard env;
  env.unset("HANDSET_TIME_SCALE");
  EXPECT_EQ(handset_scale_ms(50), 50u);
  env.set("HANDSET_TIME_SCALE", "10");
  EXPECT_EQ(handset_scale_ms(50), 5u);
  // 5 / 10 is 0 in integers, which would turn a wait into none, so a nonzero interval stays at
  // least 1. An interval of 0 remains 0.
  EXPECT_EQ(handset_scale_ms(5), 1u);
  EXPECT_EQ(handset_scale_ms(0), 0u);
  EXPECT_EQ(handset_scale_us(1), 1u);
  env.set("HANDSET_TIME_SCALE", "0");  // invalid: no scaling
  EXPECT_EQ(handset_scale_ms(50), 50u);
}

TEST(Settings, NamedSettingsFallBackToDefaults) {
  EnvGuard env;
  env.unset("HANDSET_SOME_USER");
  EXPECT_STREQ(handset_setting("SOME_USER", "guest"), "guest");
  env.set("HANDSET_SOME_USER", "alice");
  EXPECT_STREQ(handset_setting("SOME_USER", "guest"), "alice");
  env.set("HANDSET_SOME_MODE", "0640");
  // The leading 0 makes the text octal, as in the literal beside it: 0640 is 416, while a decimal
  // reading would give 640.
  EXPECT_EQ(handset_setting_long("SOME_MODE", 0600), 0640);
  env.set("HANDSET_SOME_MODE", "rw");
  EXPECT_EQ(handset_setting_long("SOME_MODE", 0600), 0600);
}

}  // namespace
