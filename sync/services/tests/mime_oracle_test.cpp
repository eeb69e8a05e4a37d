// The MIME codec's tool against python's email package, both ways: messages
// of email.mime read by mime_tool, messages mime_tool composes read by email.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

TEST(MimeOracle, EmailPackageBothWays) {
  if (system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 missing";
  char dir[] = "/tmp/mime_oracle.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string cmd =
      std::string("python3 " SERVICES_TOOL_DIR "/mime_oracle.py " MIME_TOOL " ") + dir + " 2>&1";
  std::string out;
  FILE *f = popen(cmd.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) out.append(buffer, n);
  int status = pclose(f);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "ok\n");
  system((std::string("rm -rf ") + dir).c_str());
}
