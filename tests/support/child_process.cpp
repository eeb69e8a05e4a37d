/*
 * Runs a program with both output streams on pipes, each drained by its own thread into a list of
 * lines that tests can wait on. The end of a child is noticed through its pipes: once both have
 * closed, waitpid collects the status. This relies on the parent dropping its write ends right
 * after the spawn. Collector threads finish only at end of file or a read error, so a running
 * child is killed before they are joined.
 */
#include "child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "spawn_tied.h"

namespace handset_test {

// mThread is the last member declared, so the lock, the lines and mClosed exist before run()
// starts using them.
LineCollector::LineCollector(int fd) : mFd(fd), mThread([this] { run(); }) {}

LineCollector::~LineCollector() {
  // Blocks until the pipe has no writer left; the descriptor is closed afterwards because the
  // thread reads from it.
  mThread.join();
  close(mFd);
}

void LineCollector::run() {
  pthread_setname_np(pthread_self(), "lines");
  std::string partial;
  // A chatty child (the agent's console) writes tens of kilobytes at once:
  // one read takes them, and each line is copied once.
  std::vector<char> buf(65536);
  for (;;) {
    ssize_t n = read(mFd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::lock_guard<std::mutex> l(mLock);
    const char *at = buf.data(), *end = at + n;
    while (const char *nl = static_cast<const char *>(memchr(at, '\n', end - at))) {
      // A line may span reads: "ab" followed by "c\nd" stores "abc" and leaves "d" in partial.
      partial.append(at, nl);
      mLines.push_back(std::move(partial));
      partial.clear();
      at = nl + 1;
    }
    partial.append(at, end);
    mChanged.notify_all();
  }
  std::lock_guard<std::mutex> l(mLock);
  // Keeps a last line that ended without a newline.
  if (!partial.empty()) mLines.push_back(partial);
  mClosed = true;
  mChanged.notify_all();
}

std::vector<std::string> LineCollector::lines() const {
  std::lock_guard<std::mutex> l(mLock);
  return mLines;
}

size_t LineCollector::count() const {
  std::lock_guard<std::mutex> l(mLock);
  return mLines.size();
}

long LineCollector::waitFor(const std::function<bool(const std::string &)> &match, size_t from,
                            std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> l(mLock);
  auto deadline = std::chrono::steady_clock::now() + limit;
  size_t next = from;
  for (;;) {
    // next carries on across wake-ups, so each line is tested once. match runs with mLock held and
    // must not call back into this collector.
    for (; next < mLines.size(); ++next) {
      if (match(mLines[next])) return static_cast<long>(next);
    }
    if (mClosed) return -1;
    if (mChanged.wait_until(l, deadline) == std::cv_status::timeout) return -1;
  }
}

bool LineCollector::waitClosed(std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> l(mLock);
  return mChanged.wait_for(l, limit, [this] { return mClosed; });
}

ChildProcess::ChildProcess(const std::string &program, const std::vector<std::string> &args,
                           const std::map<std::string, std::string> &env, Stdout stdoutTo) {
  int outPipe[2], errPipe[2];
  // A failed setup leaves mPid at -1 and both collectors null, so check started() before using
  // out() or err().
  if (pipe2(outPipe, O_CLOEXEC) != 0) return;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return;
  }
  // A discarded output: the child writes to /dev/null, and the collector's
  // pipe has no writer left, so it reads its end at once.
  if (stdoutTo == Stdout::Discard) {
    close(outPipe[1]);
    outPipe[1] = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (outPipe[1] < 0) {
      close(outPipe[0]);
      close(errPipe[0]);
      close(errPipe[1]);
      return;
    }
  }
  const Environment envp(env);
  std::vector<std::string> argStore{program};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char *> argv;
  // argv points into argStore's strings, so argStore must be complete before this and outlive the
  // spawn.
  for (auto &s : argStore) argv.push_back(s.data());
  argv.push_back(nullptr);

  const pid_t pid = spawn_tied(program.c_str(), argv.data(), envp.envp(), outPipe[1], errPipe[1]);
  if (pid > 0) mPid = pid;
  close(outPipe[1]);
  close(errPipe[1]);
  mOut = std::make_unique<LineCollector>(outPipe[0]);
  mErr = std::make_unique<LineCollector>(errPipe[0]);
}

ChildProcess::~ChildProcess() {
  if (mPid > 0 && mStatus < 0) kill();
}

int ChildProcess::wait(std::chrono::milliseconds limit) {
  if (mPid <= 0) return -1;
  if (mStatus >= 0) return mStatus;
  // The child's output pipes close as it ends.
  if (!mOut->waitClosed(limit) || !mErr->waitClosed(limit)) {
    // The limit applies to each pipe in turn. kill() records the status, so this call returns -1
    // while a later one gives 137, that is 128 + 9.
    kill();
    return -1;
  }
  int st = 0;
  pid_t r;
  do {
    r = waitpid(mPid, &st, 0);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return -1;
  mStatus = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return mStatus;
}

void ChildProcess::kill() {
  // Once the child is reaped its pid may belong to another process and must not be signalled.
  if (mPid <= 0 || mStatus >= 0) return;
  ::kill(mPid, SIGKILL);
  int st = 0;
  while (waitpid(mPid, &st, 0) < 0 && errno == EINTR) {
  }
  mStatus = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

}  // namespace handset_test
