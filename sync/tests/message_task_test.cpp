// Tests of the message queue and the task loop's dispatch.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "fake_dispatch_targets.h"
#include "test_support.h"
#include "tnc_log.h"
#include "tnc_message.h"
#include "tnc_task.h"

namespace {

class TaskLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    tncMessageQueueInit();
    g_dispatchCalls.clear();
    g_dispatchAction = nullptr;
  }
  void TearDown() override {
    g_dispatchAction = nullptr;
    tncMessageQueueDestroy();
  }
};

}  // namespace

TEST_F(TaskLoop, HandlersRunInPostingOrderAndFollowUpsQueueBehind) {
  tncMessageSend(TNC_MSG_OBEX_ADAPTER_EVENT, 1, 0);
  tncMessageSend(TNC_MSG_TRANSPORT_EVENT, 2, 20);
  tncMessageSend(0x2004, 0, 0);  // posted by the agent, handled by nobody
  tncMessageSend(0x7777, 0, 0);  // unknown: discarded, the loop goes on
  g_dispatchAction = [](const DispatchCall &call) {
    if (call.message == TNC_MSG_OBEX_ADAPTER_EVENT && call.hParam == 1) {
      tncMessageSend(SMLDS_MSG_AGENT_EVENT, 3, 30);
      tncMessageSend(TNC_MSG_OBEX_ADAPTER_EVENT, 4, 0);
    }
    if (call.message == TNC_MSG_OBEX_ADAPTER_EVENT && call.hParam == 4)
      tncMessageSend(SMLDS_MSG_TASK_END, 0, 0);
  };
  EXPECT_EQ(tncTaskMain(), 0);
  // The task-start message tncTaskMain posts comes after what was queued and
  // reaches no handler.
  std::vector<DispatchCall> expected = {
      {TNC_MSG_OBEX_ADAPTER_EVENT, 1, 0},
      {TNC_MSG_TRANSPORT_EVENT, 2, 20},
      {SMLDS_MSG_AGENT_EVENT, 3, 30},
      {TNC_MSG_OBEX_ADAPTER_EVENT, 4, 0},
  };
  EXPECT_EQ(g_dispatchCalls, expected);
}

TEST_F(TaskLoop, DispatchResults) {
  tncMessageSend(TNC_MSG_TASK_START, 0, 0);
  tncMessageSend(SMLDS_MSG_TASK_END, 0, 0);
  tncMessageSend(SMLDS_MSG_AGENT_EVENT, 9, 9);
  EXPECT_EQ(tncTaskDispatch(), 0);
  EXPECT_TRUE(g_dispatchCalls.empty());
  EXPECT_EQ(tncTaskDispatch(), -1);
  EXPECT_EQ(tncTaskDispatch(), 0);
  EXPECT_EQ(g_dispatchCalls.size(), 1u);
}

TEST_F(TaskLoop, MessagesFromOtherThreadsArriveWhole) {
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([t] {
      for (int i = 0; i < kEach; ++i)
        tncMessageSend(TNC_MSG_TRANSPORT_EVENT, static_cast<uint32_t>(t), static_cast<uint32_t>(i));
    });
  }
  std::vector<int> next(kThreads, 0);
  for (int taken = 0; taken < kThreads * kEach;) {
    TncMessage *m = tncMessageGet();  // may wake without a message
    if (!m) continue;
    ++taken;
    ASSERT_LT(m->hParam, static_cast<uint32_t>(kThreads));
    EXPECT_EQ(m->lParam, static_cast<uint32_t>(next[m->hParam]++));  // per-thread order
    tncMessageFree(m);
  }
  for (auto &p : producers) p.join();
  tncMessageFree(nullptr);
}

TEST_F(TaskLoop, WaitAndPendingTakeNothing) {
  EXPECT_FALSE(tncMessagePending());
  tncMessageSend(TNC_MSG_TRANSPORT_EVENT, 7, 0);
  EXPECT_TRUE(tncMessagePending());
  EXPECT_TRUE(tncMessageWait());
  TncMessage *m = tncMessageGet();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->hParam, 7u);
  tncMessageFree(m);
  EXPECT_FALSE(tncMessagePending());
}

// Messages taken one after another without a wait share their lines' write;
// once the loop waits, every line is out.
TEST_F(TaskLoop, LinesGoOutWhenTheQueueRunsEmpty) {
  TempRoot root;
  bool heldWhileQueued = false;
  std::atomic<bool> outWhileWaiting{false};
  std::thread watcher;
  tncMessageSend(TNC_MSG_TRANSPORT_EVENT, 1, 0);
  tncMessageSend(TNC_MSG_TRANSPORT_EVENT, 2, 0);
  g_dispatchAction = [&](const DispatchCall &call) {
    if (call.message != TNC_MSG_TRANSPORT_EVENT) return;
    if (call.hParam == 1) tncLogText("first of two");
    if (call.hParam != 2) return;
    heldWhileQueued = root.log().find("first of two") == std::string::npos;
    tncLogText("second of two");
    // Only the loop's wait lets these lines out; the watcher ends the loop
    // once it has seen them (lines that never come out hang the test until
    // the suite's time-out fails it).
    watcher = std::thread([&] {
      root.waitForLog("second of two");
      outWhileWaiting = root.log().find("second of two") != std::string::npos;
      tncMessageSend(SMLDS_MSG_TASK_END, 0, 0);
    });
  };
  EXPECT_EQ(tncTaskMain(), 0);
  watcher.join();
  EXPECT_TRUE(heldWhileQueued);
  EXPECT_TRUE(outWhileWaiting);
}
