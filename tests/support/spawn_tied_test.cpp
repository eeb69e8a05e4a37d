// A program started for a test ends with the test process, however that
// process ends.
#include "spawn_tied.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

extern char **environ;

namespace {

// Alive and not yet a zombie waiting for its reaper.
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidText, name, state;
  if (!(stat >> pidText >> name >> state)) return false;
  return state != "Z" && state != "X";
}

TEST(SpawnTied, TheChildDiesWithTheProcessThatStartedIt) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // A stand-in for a test process that is killed while its daemon runs.
  const pid_t test = fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    char sleep[] = "/bin/sleep", forever[] = "1000";
    char *argv[] = {sleep, forever, nullptr};
    const pid_t daemon = handset_test::spawn_tied("/bin/sleep", argv, environ, -1, -1);
    if (write(pipeFds[1], &daemon, sizeof daemon) != sizeof daemon) _exit(1);
    pause();
    _exit(0);
  }
  close(pipeFds[1]);
  pid_t daemon = -1;
  ASSERT_EQ(read(pipeFds[0], &daemon, sizeof daemon), static_cast<ssize_t>(sizeof daemon));
  close(pipeFds[0]);
  ASSERT_GT(daemon, 0);
  EXPECT_TRUE(running(daemon));
  kill(test, SIGKILL);
  waitpid(test, nullptr, 0);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (running(daemon) && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(running(daemon));
  if (running(daemon)) kill(daemon, SIGKILL);
}

TEST(SpawnTied, AProgramThatCannotRunEndsWith127) {
  char missing[] = "/nonexistent/program";
  char *argv[] = {missing, nullptr};
  const pid_t pid = handset_test::spawn_tied(missing, argv, environ, -1, -1);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 127);
}

}  // namespace
