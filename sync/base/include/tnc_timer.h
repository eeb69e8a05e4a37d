// Periodic software timers of 10 ms ticks. One detached tick thread runs
// while timers exist; callbacks run on it with the timer-list mutex released.
#pragma once

#include <pthread.h>
#include <stdint.h>

typedef int (*TncTimerCallback)(void *argument, uint16_t id);

struct TncTimerItem {
  uint32_t id;  // 16-bit identifier
  TncTimerCallback callback;
  void *argument;
  uint32_t reload;  // ticks, at least 1
  uint32_t remaining;
  uint32_t serial;  // tells a collected item from a later one at the same address
};

// Returns the timer's identifier, 0 when nothing was started.
uint16_t tncTimerStart(uint32_t ticks, TncTimerCallback callback, void *argument);
// Returns the number of timers left. Once it returns, the timer's callback
// is never called again.
int tncTimerStop(uint16_t id);
void *tncTimerThread(void *unused);
int tncTimerMutexInit();
int tncTimerMutexDestroy();
int tncTimerMutexLock();
int tncTimerMutexUnlock();

// One tick: counts every timer down and calls the expired ones' callbacks.
// Returns 1 while timers remain; 0 means the tick thread ends now. The tick
// thread runs it every 10 ms.
int tncTimerTick();

// Test hook: how the tick thread is started (0 on success). A test starter
// that starts nothing lets the test run tncTimerTick itself. NULL restores
// the detached thread running tncTimerThread.
typedef int (*TncTimerThreadStarter)(pthread_t *thread);
void tncTimerSetThreadStarter(TncTimerThreadStarter starter);
