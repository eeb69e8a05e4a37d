// Periodic software timers of 10 ms ticks and their tick thread.
#include "tnc_timer.h"

#include <errno.h>
#include <time.h>

#include <vector>

#include "tnc_list.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

// Calls periodic callbacks from a thread that sleeps one tick and runs tncTimerTick(), until no
// timer is left. tncTimerStart() adds an item and starts that thread if none is running. A tick
// counts the items down under g_timerMutex, notes the serials of the expired ones and calls them
// with the mutex released, so a callback can itself start or stop timers. The mutex guards the
// list, the counters and the record of the running callback, so tncTimerMutexInit() has to come
// first.
constexpr long kTickNs = 10 * 1000 * 1000;  // one tick is 10 ms; never scaled

pthread_mutex_t g_timerMutex;
pthread_cond_t g_callbackDone;  // signalled when a running callback returns
TncList *g_timerList = nullptr;
// Runs from 1 to 0xFFFE and then starts over; 0 is left out because tncTimerStart() returns it on
// failure.
uint16_t g_idCounter = 1;
uint32_t g_serialCounter = 0;
pthread_t g_nTimerthread;
bool g_threadRunning = false;
// The callback being called outside the lock, and the thread calling it.
uint32_t g_runningSerial = 0;
pthread_t g_runningThread;

int startDetached(pthread_t *thread) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // Nobody joins the thread, so it has to release its own resources when it returns.
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  int r = pthread_create(thread, &attr, tncTimerThread, nullptr);
  pthread_attr_destroy(&attr);
  return r;
}

TncTimerThreadStarter g_starter = startDetached;

// Callers hold g_timerMutex, since the list may change as soon as it is released.
TncTimerItem *findBy(bool (*match)(const TncTimerItem *, uint32_t), uint32_t key) {
  for (TncListNode *n = g_timerList ? g_timerList->head : nullptr; n; n = n->next) {
    TncTimerItem *item = static_cast<TncTimerItem *>(n->element);
    if (match(item, key)) return item;
  }
  return nullptr;
}

bool hasSerial(const TncTimerItem *item, uint32_t serial) {
  return item->serial == serial;
}
bool hasId(const TncTimerItem *item, uint32_t id) {
  return item->id == id;
}

void sleepOneTick() {
  struct timespec ts = {0, kTickNs};
  // nanosleep stores the time left in ts, so an interrupted sleep goes on for the rest only.
  while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
  }
}

}  // namespace

int tncTimerMutexInit() {
  pthread_mutex_init(&g_timerMutex, nullptr);
  pthread_cond_init(&g_callbackDone, nullptr);
  return 0;
}

int tncTimerMutexDestroy() {
  pthread_cond_destroy(&g_callbackDone);
  pthread_mutex_destroy(&g_timerMutex);
  return 0;
}

int tncTimerMutexLock() {
  pthread_mutex_lock(&g_timerMutex);
  return 0;
}

int tncTimerMutexUnlock() {
  pthread_mutex_unlock(&g_timerMutex);
  return 0;
}

void tncTimerSetThreadStarter(TncTimerThreadStarter starter) {
  tncTimerMutexLock();
  g_starter = starter ? starter : startDetached;
  tncTimerMutexUnlock();
}

uint16_t tncTimerStart(uint32_t ticks, TncTimerCallback callback, void *argument) {
  tncLogText("tncTimerStart");
  TncTimerItem *item = static_cast<TncTimerItem *>(tncMemAlloc(sizeof(TncTimerItem)));
  if (!item) return 0;
  item->reload = item->remaining = ticks;
  item->callback = callback;
  item->argument = argument;

  tncTimerMutexLock();
  if (!g_timerList) tncListCreate(&g_timerList, nullptr);
  item->id = g_idCounter++;
  if (g_idCounter == 0xFFFF) g_idCounter = 1;
  // Serial 0 in g_runningSerial means that no callback is running, so a wrapped counter skips it.
  if (++g_serialCounter == 0) ++g_serialCounter;
  item->serial = g_serialCounter;
  if (!g_timerList || tncListAppend(g_timerList, item) != TNC_SUCCESS) {
    tncTimerMutexUnlock();
    tncMemFree(item);
    return 0;
  }
  // A list without a running thread gets one now, also when an earlier
  // start could not create it.
  if (!g_threadRunning) {
    pthread_t thread;
    if (g_starter(&thread) == 0) {
      // Set while the mutex is held: the new thread's first tick has to wait for it and cannot
      // clear the flag too early.
      g_threadRunning = true;
      g_nTimerthread = thread;
    }
  }
  // Copied before the unlock, after which another thread may stop the timer and free the item.
  uint16_t id = static_cast<uint16_t>(item->id);
  tncTimerMutexUnlock();
  return id;
}

int tncTimerStop(uint16_t id) {
  tncLogText("tncTimerStop");
  tncTimerMutexLock();
  if (tncListGetCount(g_timerList) == 0) {
    tncTimerMutexUnlock();
    return 0;
  }
  TncTimerItem *item = findBy(hasId, id);
  if (item) {
    // Taken off the list before the wait, so the tick no longer finds its serial and begins no new
    // call.
    tncListRemove(g_timerList, item, TNC_LIST_KEEP);
    // A callback already collected by the tick finishes before the stop
    // returns, unless the callback is the one stopping its timer.
    while (g_runningSerial == item->serial && !pthread_equal(g_runningThread, pthread_self()))
      pthread_cond_wait(&g_callbackDone, &g_timerMutex);
    // Freed after the wait, whose condition still reads the item's serial.
    tncMemFree(item);
  }
  int left = tncListGetCount(g_timerList);
  tncTimerMutexUnlock();
  return left;
}

int tncTimerTick() {
  // Serials rather than pointers or ids: an item may be freed before its turn, and its id may by
  // then belong to a newer timer.
  std::vector<uint32_t> expired;
  tncTimerMutexLock();
  for (TncListNode *n = g_timerList ? g_timerList->head : nullptr; n; n = n->next) {
    TncTimerItem *item = static_cast<TncTimerItem *>(n->element);
    if (--item->remaining == 0) {
      // Reloaded for the next round: with a reload of 3 the timer expires on every third tick.
      item->remaining = item->reload;
      expired.push_back(item->serial);
    }
  }
  tncTimerMutexUnlock();

  for (uint32_t serial : expired) {
    tncTimerMutexLock();
    TncTimerItem *item = findBy(hasSerial, serial);  // stopped since: not called
    if (!item) {
      tncTimerMutexUnlock();
      continue;
    }
    // Copied under the lock, because the callback may stop its own timer and so free the item.
    TncTimerCallback callback = item->callback;
    void *argument = item->argument;
    uint16_t id = static_cast<uint16_t>(item->id);
    g_runningSerial = serial;
    g_runningThread = pthread_self();
    tncTimerMutexUnlock();

    if (callback) callback(argument, id);

    tncTimerMutexLock();
    // Cleared under the mutex before the broadcast, so a waiting tncTimerStop() sees the change
    // when it wakes.
    g_runningSerial = 0;
    pthread_cond_broadcast(&g_callbackDone);
    tncTimerMutexUnlock();
  }

  tncTimerMutexLock();
  bool more = tncListGetCount(g_timerList) > 0;
  // The count and the flag belong to one locked section. A concurrent start either adds its item
  // first, and the thread goes on, or finds the flag cleared and starts a new thread.
  if (!more) g_threadRunning = false;
  tncTimerMutexUnlock();
  return more ? 1 : 0;
}

void *tncTimerThread(void *) {
  tncLogText("tncTimerThread Start");
  do {
    sleepOneTick();
  } while (tncTimerTick());
  tncLogText("tncTimerThread End");
  return nullptr;
}
