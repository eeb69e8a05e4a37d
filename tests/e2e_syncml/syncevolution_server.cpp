// The server process is its own process group (setsid), stopped as a group
// so that the D-Bus daemon and the server it started go with it.
#include "syncevolution_server.h"

#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "file_watch.h"

namespace syncevolution {

namespace {

// Asks the shell, because `command -v` is a shell builtin and searches the same PATH that execlp
// uses later.
bool have(const char *command) {
  return system(("command -v " + std::string(command) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binding to port 0 makes the kernel choose a port, and getsockname tells which. The socket is
// closed again so that the server can bind the number itself. Returns 0 if a step fails.
int freePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int port = 0;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  if (fd >= 0) close(fd);
  return port;
}

}  // namespace

// Empty when everything is there; otherwise the names, each followed by a space, for a skip
// message. The modules are tried with /usr/bin/python3, the interpreter that start() runs the
// server with.
std::string missing() {
  std::string out;
  for (const char *c : {"syncevolution", "syncevo-http-server", "dbus-run-session"})
    if (!have(c)) out += std::string(c) + " ";
  if (system("/usr/bin/python3 -c 'import twisted, dbus, gi, vobject' >/dev/null 2>&1") != 0)
    out += "python3-twisted/python3-dbus/python3-gi/python3-vobject ";
  return out;
}

Server::Server() {
  char tmpl[] = "/tmp/syncevolution_XXXXXX";
  if (mkdtemp(tmpl)) home_ = tmpl;
  mkdir((home_ + "/contacts").c_str(), 0700);
}

Server::~Server() {
  // The processes must be gone before their home directory is removed, or they could still write
  // into it.
  stop();
  if (!home_.empty()) system(("rm -rf '" + home_ + "'").c_str());
}

// A prefix for shell commands, hence the space at its end. It keeps the configuration, cache and
// data of the command line tool inside the temporary home; start() sets the same four variables
// for the server itself.
std::string Server::env() const {
  return "env HOME='" + home_ + "' XDG_CONFIG_HOME='" + home_ + "/.config' XDG_CACHE_HOME='" +
         home_ + "/.cache' XDG_DATA_HOME='" + home_ + "/.local/share' ";
}

bool Server::start(const std::string &user, const std::string &password) {
  std::string configure =
      env() +
      "syncevolution --configure --keyring=no --template SyncEvolution_Client"
      " --sync-property username=" +
      user + " --sync-property password=" + password +
      " --sync-property remoteDeviceId=IMEI:000000000000000 --sync-property preventSlowSync=0"
      " --datastore-property backend=file --datastore-property databaseFormat=text/vcard"
      " --datastore-property database=file://" +
      contacts() +
      " --datastore-property sync=two-way --datastore-property uri=Contacts"
      " phone@server addressbook >>'" +
      home_ + "/configure.log' 2>&1";
  // The configuration has to exist before the server runs, so a failure returns here with no
  // process started.
  if (system(configure.c_str()) != 0) return false;
  int port = freePort();
  url_ = "http://127.0.0.1:" + std::to_string(port) + "/syncevolution";
  std::string log = home_ + "/server.log";
  std::ofstream(log).close();  // there before the child writes, so it can be watched
  pid_ = fork();
  if (pid_ == 0) {
    // Makes the child's pid its group id as well, which is why stop() can signal -pid_.
    setsid();
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home_ + "/.cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ + "/.local/share").c_str(), 1);
    // Opening with "w" truncates the existing file rather than replacing it, so the parent's watch
    // on it stays valid. Standard error then joins the same log.
    FILE *out = freopen(log.c_str(), "w", stdout);
    if (out) dup2(fileno(out), 2);
    // The script's first line is a placeholder: Debian's python3 runs it.
    execlp("dbus-run-session", "dbus-run-session", "--", "/usr/bin/python3",
           "/usr/bin/syncevo-http-server", url_.c_str(), static_cast<char *>(nullptr));
    // Reached only if the exec failed. _exit skips the exit handlers and stream buffers copied
    // from the test process.
    _exit(127);
  }
  // Up once it says so in its log: woken by each write to the log, or by the
  // server's exit; the bound is for a server that hangs.
  int exited = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  // Set up before the log is first read: a line written between that read and the poll still wakes
  // the poll.
  handset_test::FileWatch written(log);
  bool up = false;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    if (readFile(log).find("listening on port") != std::string::npos) {
      up = true;
      break;
    }
    // Worked out anew on each round, so that a server that keeps writing to its log cannot extend
    // the 60 seconds.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // poll ignores a negative descriptor, so without a pidfd the loop still runs on log writes and
    // the time limit.
    pollfd fds[2] = {{written.fd(), POLLIN, 0}, {exited, POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    if (fds[1].revents & POLLIN) {
      waitpid(pid_, nullptr, 0);
      // The child is reaped here, and its pid may be reused; -1 keeps stop() from signalling it.
      pid_ = -1;
      break;
    }
    // Takes the pending events away, or the next poll would return at once.
    written.drain();
  }
  if (exited >= 0) close(exited);
  // After a timeout this is false but pid_ is still set, so the process remains for stop() or the
  // destructor to end.
  return up;
}

void Server::stop() {
  // Covers a server that never started, a failed fork and a second call, such as the destructor's
  // after an explicit stop. With pid_ at -1, kill would be aimed at the wrong process.
  if (pid_ <= 0) return;
  kill(-pid_, SIGTERM);
  // Its exit wakes the wait; one that ignores the signal is killed after 10 s.
  int exited = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  pollfd fd = {exited, POLLIN, 0};
  // Without a pidfd there is nothing to wait on, so the group is killed at once.
  if (exited < 0 || poll(&fd, 1, 10000) <= 0) kill(-pid_, SIGKILL);
  if (exited >= 0) close(exited);
  waitpid(pid_, nullptr, 0);
  // What the D-Bus session started goes too.
  kill(-pid_, SIGKILL);
  pid_ = -1;
}

// Changes only the password of the configuration that start() made, and appends to the same log.
bool Server::setPassword(const std::string &password) {
  std::string cmd = env() +
                    "syncevolution --configure --keyring=no --sync-property password=" + password +
                    " phone@server >>'" + home_ + "/configure.log' 2>&1";
  return system(cmd.c_str()) == 0;
}

void Server::writeItem(const std::string &name, const std::string &vcard) {
  std::string path = contacts() + "/" + name;
  std::ofstream(path, std::ios::binary) << vcard;
  // Item revisions are modification times in seconds.
  utimbuf t;
  // The growing counter gives each write its own second: with the clock at 1000 and touched_ at 0,
  // two quick writes get 1101 and 1102. Without it, a second change within one second would keep
  // the old revision.
  t.actime = t.modtime = time(nullptr) + 100 + ++touched_;
  // Must follow the write, which is complete because the temporary stream closed at the end of its
  // statement; a later flush would reset the time.
  utime(path.c_str(), &t);
}

std::string Server::logs() const {
  return readFile(home_ + "/configure.log") + readFile(home_ + "/server.log");
}

// Call it while the object lives, as the destructor removes the sources. `dir` is emptied first.
// The semicolon lets server.log be copied even when there is no session directory yet.
void Server::keepLogs(const std::string &dir) const {
  system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "' && cp -r '" + home_ +
          "/.cache/syncevolution/.' '" + dir + "/' 2>/dev/null; cp '" + home_ + "/server.log' '" +
          dir + "/' 2>/dev/null")
             .c_str());
}

}  // namespace syncevolution
