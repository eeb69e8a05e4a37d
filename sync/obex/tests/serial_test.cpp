// The serial AT front end on a pseudo-terminal linked at "/dev/ttyS2" under
// a test root, with the test as the PC on the master side.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "env_guard.h"
#include "tnc_log.h"
#include "tnc_message.h"
#include "tnc_obex_adapter.h"
#include "tnc_serial.h"

using namespace std::string_literals;

namespace {

std::mutex g_sinkMutex;
std::condition_variable g_sinkCond;
std::string g_sinkBytes;

void sink(const uint8_t *bytes, uint32_t n) {
  std::lock_guard<std::mutex> lock(g_sinkMutex);
  g_sinkBytes.append(reinterpret_cast<const char *>(bytes), n);
  g_sinkCond.notify_all();
}

class SerialFrontEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/serial_test.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root_ = dir;
    ASSERT_EQ(mkdir((root_ + "/dev").c_str(), 0755), 0);
    env_.set("HANDSET_ROOT", root_);
    env_.set("HANDSET_LOG", root_ + "/log");
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    char name[128];
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    ASSERT_EQ(ptsname_r(master_, name, sizeof name), 0);
    ASSERT_EQ(symlink(name, (root_ + "/dev/ttyS2").c_str()), 0);
    tncMessageQueueInit();
    tncSerialSetMode(TNC_SERIAL_MODE_AT);
    tncSerialSetSink(nullptr);
    g_sinkBytes.clear();
  }

  void TearDown() override {
    // In OBEX mode the front end reads (and sees the hang-up) only with a sink.
    tncSerialSetSink(sink);
    closeMaster();
    if (service_.joinable()) service_.join();
    tncMessageQueueDestroy();
    unlink((root_ + "/dev/ttyS2").c_str());
    unlink((root_ + "/log").c_str());
    rmdir((root_ + "/dev").c_str());
    rmdir(root_.c_str());
  }

  void start() {
    service_ = std::thread([] { tncSerialAtService(); });
    // The port is ours once the front end has put the line in raw mode.
    for (;;) {
      termios t = {};
      if (tcgetattr(master_, &t) == 0 && (t.c_lflag & ICANON) == 0 && cfgetospeed(&t) == B115200)
        break;
      std::this_thread::yield();
    }
  }

  void send(const std::string &bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Exactly `n` bytes from the front end.
  std::string receive(size_t n) {
    std::string got;
    while (got.size() < n) {
      char buffer[1024];
      ssize_t r = read(master_, buffer, std::min(sizeof buffer, n - got.size()));
      if (r <= 0) break;
      got.append(buffer, static_cast<size_t>(r));
    }
    return got;
  }

  // Sends a line that is never answered, then one that is: the first answer
  // the PC sees is the second line's.
  void expectUnanswered(const std::string &line) {
    send(line);
    send("ATZ\r");
    EXPECT_EQ(receive(10), "ATZ\r\r\nOK\r\n") << line;
  }

  TncMessage nextMessage() {
    for (;;) {
      TncMessage *m = tncMessageGet();
      if (m == nullptr) continue;
      TncMessage copy = *m;
      tncMessageFree(m);
      return copy;
    }
  }

  void closeMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  EnvGuard env_;
  std::string root_;
  int master_ = -1;
  std::thread service_;
};

// Occurrences of `what` in a file.
size_t countIn(const std::string &file, const std::string &what) {
  FILE *f = fopen(file.c_str(), "rb");
  if (f == nullptr) return 0;
  std::string text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  fclose(f);
  size_t count = 0;
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++count;
  return count;
}

TEST_F(SerialFrontEnd, LfAfterAnAnsweredLineIsSwallowed) {
  std::string console = root_ + "/console";
  int fd = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  tncLogSetConsole(fd);
  start();
  send("ATZ\r\n");
  EXPECT_EQ(receive(10), "ATZ\r\r\nOK\r\n");
  send("ATZ\n");
  EXPECT_EQ(receive(10), "ATZ\n\r\nOK\r\n");
  EXPECT_EQ(countIn(console, "recv length:"), 2u);  // the LF made no line of its own
  EXPECT_EQ(countIn(console, "1send length:10"), 2u);
  closeMaster();  // the front end ends before its console goes away
  service_.join();
  tncLogSetConsole(1);
  close(fd);
  unlink(console.c_str());
}

TEST_F(SerialFrontEnd, AnswersCommandLines) {
  start();
  struct Case {
    std::string line;
    std::string answer;
  } cases[] = {
      {"ATZ\r\n", "ATZ\r\r\nOK\r\n"},
      {"AT+GMM\r", "AT+GMM\r\r\nKM-v3106\r\n\r\nOK\r\n"},
      {"\nAT+GMM\n", "AT+GMM\n\r\nKM-v3106\r\n\r\nOK\r\n"},
      {"AT+CGMI\r", "AT+CGMI\r\r\nERROR\r\n"},
      {"x\r", "x\r\r\nERROR\r\n"},
      {"AT+GMM;Z\r", "AT+GMM;Z\r\r\nKM-v3106\r\n\r\nOK\r\n"},  // the model wins over ATZ
      {"ab\0ATZ\r"s, "ATZ\r\r\nOK\r\n"},                       // NUL empties the line
      {std::string(600, 'A') + "\r", std::string(511, 'A') + "\r\nERROR\r\n"},
  };
  for (const Case &c : cases) {
    send(c.line);
    EXPECT_EQ(receive(c.answer.size()), c.answer) << c.line;
  }
  // The LF after "ATZ\r" was swallowed: nothing else came, as the next
  // answer follows directly.
  expectUnanswered("\r");
  expectUnanswered("\r\n\n");
  expectUnanswered("abc\0"s);
}

TEST_F(SerialFrontEnd, ObexModeHandsBytesToTheSink) {
  tncSerialSetSink(sink);
  start();
  send("AT+SYNCML=MOBEXSTART\r\n");
  EXPECT_EQ(receive(6), "\r\nOK\r\n");
  TncMessage m = nextMessage();
  EXPECT_EQ(m.id, TNC_MSG_OBEX_ADAPTER_EVENT);
  EXPECT_EQ(m.hParam, TNC_OBEX_ADAPTER_EVENT_START);
  std::string obex = "\x80\x00\x07\x10\x00\x20\x00ATZ\r\nAT+GMM\r\n\0\xff"s;
  send(obex);
  {
    std::unique_lock<std::mutex> lock(g_sinkMutex);
    g_sinkCond.wait(lock, [&] { return g_sinkBytes.size() >= obex.size(); });
    EXPECT_EQ(g_sinkBytes, obex);
  }
  // Nothing was answered: the line is quiet.
  pollfd p = {master_, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 0);
  EXPECT_EQ(tncSerialWrite(reinterpret_cast<const uint8_t *>("\xa0\x00\x03"), 3), 3u);
  EXPECT_EQ(receive(3), "\xa0\x00\x03"s);

  closeMaster();
  service_.join();
  m = nextMessage();
  EXPECT_EQ(m.id, TNC_MSG_OBEX_ADAPTER_EVENT);
  EXPECT_EQ(m.hParam, TNC_OBEX_ADAPTER_EVENT_DISCONNECT);
  EXPECT_EQ(tncSerialWrite(reinterpret_cast<const uint8_t *>("x"), 1), 0u);
}

TEST_F(SerialFrontEnd, ObexBytesWaitForASink) {
  start();
  send("AT+SYNCML=MOBEXSTART\r");
  EXPECT_EQ(receive(6), "\r\nOK\r\n");
  send("\x01\x02\x03");
  tncSerialSetSink(sink);
  std::unique_lock<std::mutex> lock(g_sinkMutex);
  g_sinkCond.wait(lock, [&] { return g_sinkBytes.size() >= 3; });
  EXPECT_EQ(g_sinkBytes, "\x01\x02\x03");
}

TEST_F(SerialFrontEnd, EndsWhenThePcHangsUp) {
  start();
  send("ATZ\r");
  EXPECT_EQ(receive(10), "ATZ\r\r\nOK\r\n");
  closeMaster();
  service_.join();  // returns once the read fails
  TncMessage m = nextMessage();
  EXPECT_EQ(m.id, TNC_MSG_OBEX_ADAPTER_EVENT);
  EXPECT_EQ(m.hParam, TNC_OBEX_ADAPTER_EVENT_DISCONNECT);
}

TEST_F(SerialFrontEnd, MissingPortReturnsAtOnce) {
  unlink((root_ + "/dev/ttyS2").c_str());
  EXPECT_EQ(tncSerialAtService(), 0);
  EXPECT_EQ(tncSerialWrite(reinterpret_cast<const uint8_t *>("x"), 1), 0u);
}

// CPU time of the front end's thread while the line is idle, in command mode
// and in OBEX mode waiting for a sink.
TEST_F(SerialFrontEnd, IdleLineCostsAlmostNothing) {
  start();
  clockid_t clock;
  ASSERT_EQ(pthread_getcpuclockid(service_.native_handle(), &clock), 0);
  auto cpu = [&] {
    timespec t = {};
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
  };
  auto wall = [] {
    timespec t = {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
  };
  for (int obex = 0; obex < 2; ++obex) {
    if (obex) {
      send("AT+SYNCML=MOBEXSTART\r");
      EXPECT_EQ(receive(6), "\r\nOK\r\n");
    }
    double c0 = cpu(), w0 = wall();
    usleep(2000 * 1000);
    double c1 = cpu(), w1 = wall();
    EXPECT_LT(c1 - c0, 0.01 * (w1 - w0)) << (obex ? "obex mode" : "command mode");
  }
}

}  // namespace
