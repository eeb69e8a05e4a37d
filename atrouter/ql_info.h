// The router's one state record, shared by its threads.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <mutex>

// Line states: where the next chunk from the PC goes.
enum QlState : int {
  QL_STATE_COMMAND = 0,
  QL_STATE_PCSYNC = 2,
  QL_STATE_LOCAL = 3,
  QL_STATE_MODEM = 4,
  QL_STATE_SHORT_LINE = 5,
  QL_STATE_DISCONNECT_SENT = 6,
};

constexpr int QL_USB_OPEN = 2;
constexpr int QL_DUN_CALL_UP = 4;
constexpr size_t QL_LINE_BUFFER_SIZE = 65535;

struct QlInfo {
  std::atomic<int> state{QL_STATE_COMMAND};
  std::atomic<int> listenSock{-1};
  // The connected agent; -1 as soon as the link is being ended, so no
  // thread sends into a socket that is about to close.
  std::atomic<int> pcsyncSock{-1};
  std::atomic<int> usbOpen{0};
  std::atomic<int> usbFd{-1};
  std::atomic<void *> rilClient{nullptr};
  std::atomic<int> dunFlag{0};
  std::atomic<int> dunCallState{0};
  std::atomic<int> psSuspended{0};
  std::atomic<int> modemFd{-1};
  std::atomic<int> wakePipe[2] = {-1, -1};

  // Descriptor lifetimes: a send or write holds the lock, and so does the
  // one place that closes the descriptor, so a write never lands on a
  // descriptor number that was closed and reused.
  std::mutex pcsyncLock;
  std::mutex usbLock;
  std::mutex modemLock;
};

extern QlInfo ql_info;
// The DSR state the radio reports (exported by name; initial 1).
extern std::atomic<uint8_t> dsr_on;

// Start-up values of the record (step 2 of the start-up).
void ql_info_reset();
