// The stand-in provider as a program: it tells its port, serves the agent's
// bridge and stops on SIGTERM.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "android_javakvd.h"
#include "env_guard.h"
#include "smlds_pim_adapter.h"
#include "spawn_tied.h"

extern char **environ;
#include "tnc_log.h"
#include "tnc_mem.h"

TEST(ProviderProgram, ServesTheBridgeUntilTerminated) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  // Keeps both pipe ends out of the executed program. The copy that spawn_tied makes onto standard
  // output lacks this flag and survives the exec.
  fcntl(out[0], F_SETFD, FD_CLOEXEC);
  fcntl(out[1], F_SETFD, FD_CLOEXEC);
  char path[] = PROVIDER_PATH, port_flag[] = "--port", any[] = "0";
  char *argv[] = {path, port_flag, any, nullptr};
  pid_t pid = handset_test::spawn_tied(PROVIDER_PATH, argv, environ, out[1], -1);
  ASSERT_GE(pid, 0);
  // With the test's own write end closed, a child that dies early gives end of file here instead
  // of a read that blocks forever.
  close(out[1]);
  FILE *lines = fdopen(out[0], "r");
  char line[128] = {};
  // Waiting for this line also ensures that the port is known before the bridge is pointed at it.
  ASSERT_NE(fgets(line, sizeof line, lines), nullptr);
  unsigned port = 0;
  ASSERT_EQ(sscanf(line, "phone-data provider on 127.0.0.1:%u", &port), 1) << line;

  EnvGuard env;
  env.set("HANDSET_PORT_1108", std::to_string(port));
  env.set("HANDSET_LOG", "/dev/null");
  tncLogSetConsole(-1);
  android_javakvd_close();
  int32_t ids[8];
  uint32_t count = 0;
  EXPECT_EQ(smldsPimAdapterGetPhonebookIndexArray(1, ids, 8, &count, 0), 0);
  ASSERT_EQ(count, 3u);
  char *card = nullptr;
  EXPECT_EQ(smldsPimAdapterGetPhonebook(1, ids[0], &card), 0);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(std::string(card).rfind("BEGIN:VCARD", 0), 0u);
  tncMemFree(card);
  android_javakvd_close();

  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // SIGTERM must lead to an ordinary exit with status 0; death by the signal itself would fail
  // here.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_NE(fgets(line, sizeof line, lines), nullptr);
  // The two adapter calls above, the index list and one card, make up the expected total.
  EXPECT_STREQ(line, "2 requests served\n");
  fclose(lines);
}
