// quillotservice as its own process beside the service folder, called from
// this process and from client processes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "IQuillotService.h"
#include "binder/BpBinder.h"
#include "binder/IServiceManager.h"
#include "binder_root.h"
#include "child_process.h"
#include "command_cases.h"
#include "quillot_files.h"
#include "utils/String8.h"

using namespace android;
using namespace quillot_test;
using handset_test::BinderRoot;
using handset_test::ChildProcess;

namespace {

// The service logs this line after registering and starting its pool, so once it is seen the
// service can be looked up and called.
const char *const kStarted = "E/quillotservice: End of ProcessState::self()->startThreadPool()";

// Starts from an empty reply; a call that fails gives "".
std::string call(const sp<IQuillotService> &s, int32_t cmd, int32_t data) {
  String16 reply;
  s->getVal(cmd, data, reply);
  return String8(reply).string();
}

class ServiceProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    files_.env().unset("HANDSET_LOG");  // the service logs to its standard error
    // files_ is a member and so already exists here: its settings are in the environment before
    // the child process starts.
    service_ = std::make_unique<ChildProcess>(QUILLOTSERVICE, std::vector<std::string>{});
    ASSERT_TRUE(service_->started());
    // waitForLine gives the index of the line, or a negative number when it does not come.
    ASSERT_GE(service_->err().waitForLine(kStarted), 0);
    sp<IServiceManager> sm = defaultServiceManager();
    ASSERT_NE(sm.get(), nullptr);
    binder_ = sm->getService(String16("QuillotService"));
    ASSERT_NE(binder_.get(), nullptr);
    proxy_ = IQuillotService::asInterface(binder_);
  }

  // The service's log lines from `from` up to the line that ends the
  // transaction with `reply`.
  std::vector<std::string> transactionLog(size_t from, const std::string &reply) {
    // Waits, because the log travels through a pipe and may arrive after the reply did.
    long end = service_->err().waitForLine("E/IQuillotService: onTransact[reply] : " + reply, from);
    if (end < 0) return {};
    auto all = service_->err().lines();
    return {all.begin() + static_cast<long>(from), all.begin() + end};
  }

  std::vector<std::string> runClient(const std::vector<std::string> &args, int *status) {
    ChildProcess client(QUILLOTCLIENT, args);
    *status = client.wait();
    return client.out().lines();
  }

  // Order matters: members are destroyed from the last to the first, so the proxy, the binder and
  // the process go before the scratch files and the binder root.
  BinderRoot root_;
  QuillotFiles files_;
  std::unique_ptr<ChildProcess> service_;
  sp<IBinder> binder_;
  sp<IQuillotService> proxy_;
};

TEST_F(ServiceProcess, StartsAndRegisters) {
  // Standard output is a pipe of its own, read on a thread of its own: its
  // last line may be taken in after the log line SetUp waited for.
  ASSERT_GE(service_->out().waitForLine("quillotservice created"), 0);
  // A remote binder here shows that the call really leaves this process.
  EXPECT_NE(binder_->remoteBinder(), nullptr);
  EXPECT_TRUE(binder_->getInterfaceDescriptor() == String16("android.wifi.IQuillotService"));
  EXPECT_EQ(service_->out().lines(),
            (std::vector<std::string>{"hello!!!", "Got defaultServiceManager",
                                      "QuillotService::instantiate", "quillotservice created"}));
  // Exactly three lines: the note after joinThreadPool is absent because the main thread is still
  // serving calls.
  EXPECT_EQ(service_->err().lines(),
            (std::vector<std::string>{"E/quillotservice: Got defaultServiceManager",
                                      "E/quillotservice: End of QuillotService::instantiate()",
                                      kStarted}));
}

// Runs each case of the command table against a service process started for that case alone.
class EveryCommand : public ServiceProcess, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(EveryCommand, FromThisProcessAndFromAClient) {
  const CommandCase &c = GetParam();
  files_.script(c.script);
  // Remembers how many lines exist before the call, so the startup lines are not taken for the
  // command's log.
  size_t mark = service_->err().count();
  EXPECT_EQ(call(proxy_, c.cmdId, c.data), c.reply);
  EXPECT_EQ(files_.calls(), c.calls);
  EXPECT_EQ(transactionLog(mark, c.reply), serviceLog(c));

  // Empties the record so that the client's run can be compared with the same expected list; the
  // script stays in place for it.
  files_.clearCalls();
  int status = -1;
  auto out = runClient({std::to_string(c.cmdId), std::to_string(c.data)}, &status);
  EXPECT_EQ(status, 0);
  // One pair of arguments must print exactly one line.
  EXPECT_EQ(out, std::vector<std::string>{c.reply});
  EXPECT_EQ(files_.calls(), c.calls);
}

INSTANTIATE_TEST_SUITE_P(Commands, EveryCommand, ::testing::ValuesIn(commandCases()),
                         [](const auto &info) { return caseName(info.param); });

TEST_F(ServiceProcess, WrongTokenGetsMinusOneAndAnEmptyReply) {
  Parcel data, reply;
  data.writeInterfaceToken(String16("android.wifi.IOtherService"));
  data.writeInt32(0);
  data.writeInt32(0);
  size_t mark = service_->err().count();
  // The stub's -1 has to come through to the caller unchanged, and not as some general transport
  // error.
  EXPECT_EQ(binder_->transact(IQuillotService::GET_VAL, data, &reply), -1);
  EXPECT_EQ(reply.dataSize(), 0u);
  EXPECT_GE(service_->err().waitForLine(
                "W/IQuillotService: Call incorrectly routed to IQuillotService", mark),
            0);
  // The token is checked before getVal, so the library was not called.
  EXPECT_TRUE(files_.calls().empty());
}

TEST_F(ServiceProcess, OtherCodesNeverReachGetVal) {
  size_t mark = service_->err().count();
  // 0 and 2 lie on either side of GET_VAL, and the last one far above it. The token is right each
  // time, so the code decides.
  for (uint32_t code : {0u, 2u, 0x00ffffffu}) {
    Parcel data, reply;
    data.writeInterfaceToken(IQuillotService::descriptor);
    data.writeInt32(0);
    data.writeInt32(0);
    EXPECT_EQ(binder_->transact(code, data, &reply), UNKNOWN_TRANSACTION) << code;
  }
  // The next call's lines are the first since the mark: nothing ran before.
  EXPECT_EQ(call(proxy_, 11, 0), "OK");
  auto lines = transactionLog(mark, "OK");
  ASSERT_FALSE(lines.empty());
  // Had one of the refused codes reached getVal, its line would stand here instead.
  EXPECT_EQ(lines.front(), "E/QuillotService: getVal : CmdId: 11, Data: 0");
  EXPECT_EQ(files_.calls(), std::vector<std::string>{"TxStop()"});
}

TEST_F(ServiceProcess, DeadServiceGivesAnEmptyString) {
  // Shows that the proxy works before the kill, so the empty answer afterwards comes from the dead
  // process.
  EXPECT_EQ(call(proxy_, 1, 0), "OK");
  service_->kill();
  // Uses the same proxy again: it holds a binder whose process is gone.
  EXPECT_EQ(call(proxy_, 1, 0), "");
  int status = -1;
  runClient({"1", "0"}, &status);
  EXPECT_EQ(status, 1);  // the client finds no service
}

TEST_F(ServiceProcess, ConcurrentThreadsAllGetTheirAnswers) {
  files_.script("GetGoodFrame=4321\nGetErrorFrame=-12\n");
  constexpr int kThreads = 10, kCalls = 30;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        // The offset t makes threads differ at the same step: at i = 0, thread 0 asks for good
        // frames, thread 1 for error frames and thread 2 sets a channel. A reply given to the
        // wrong caller would therefore show up as a wrong text.
        switch ((t + i) % 3) {
          case 0:
            wrong += call(proxy_, 15, 0) != "4321";
            break;
          case 1:
            wrong += call(proxy_, 14, 0) != "-12";
            break;
          default:
            // Keeps the channel within 1 to 14: t = 9 and i = 29 give 38 % 14 = 10, so channel 11.
            wrong += call(proxy_, 6, 1 + (t + i) % 14) != "OK";
            break;
        }
      }
    });
  }
  // The joins come before the checks, so the count of wrong answers is final when it is read.
  for (auto &th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  // Each of these commands makes one library call, so 10 threads with 30 calls leave 300 records;
  // a lost or doubled call changes the number.
  EXPECT_EQ(files_.calls().size(), static_cast<size_t>(kThreads * kCalls));
}

TEST_F(ServiceProcess, ConcurrentClientProcessesAllGetTheirAnswers) {
  files_.script("GetGoodFrame=77\n");
  constexpr int kClients = 6, kPairs = 15;
  std::vector<std::string> args;
  std::vector<std::string> expected;
  for (int i = 0; i < kPairs; ++i) {
    bool frames = i % 2 == 0;
    args.push_back(frames ? "15" : "2");
    // The odd i serve as data rates, 1 to 13, which lie within the accepted 1 to 22 and so answer
    // "OK".
    args.push_back(frames ? "0" : std::to_string(i));
    expected.push_back(frames ? "77" : "OK");
  }
  std::vector<std::unique_ptr<ChildProcess>> clients;
  for (int i = 0; i < kClients; ++i) {
    // The clients are all started before the first wait, so that they can overlap.
    clients.push_back(std::make_unique<ChildProcess>(QUILLOTCLIENT, args));
  }
  for (auto &c : clients) {
    EXPECT_EQ(c->wait(), 0);
    // Each client must get its own 15 replies in the order of its arguments, whatever the others
    // do.
    EXPECT_EQ(c->out().lines(), expected);
  }
  // 6 clients with 15 pairs make 90 library calls.
  EXPECT_EQ(files_.calls().size(), static_cast<size_t>(kClients * kPairs));
}

TEST(ServiceWithoutManager, Exits20WithTheMessage) {
  BinderRoot root(false);
  EnvGuard env;
  // This test does not use the fixture, so it has to send the log to standard error itself.
  env.unset("HANDSET_LOG");
  ChildProcess service(QUILLOTSERVICE, {});
  EXPECT_EQ(service.wait(), 20);
  // The list ends with the error, so the service stopped before it tried to register.
  EXPECT_EQ(service.out().lines(),
            (std::vector<std::string>{"hello!!!", "Unable to get default service manager!"}));
  EXPECT_EQ(service.err().lines(),
            std::vector<std::string>{"E/quillotservice: Unable to get default service manager!"});
}

}  // namespace
