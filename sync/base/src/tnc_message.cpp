// The task loop's message queue.
#include "tnc_message.h"

#include <pthread.h>

#include "tnc_list.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

// Hands messages from senders to the task loop through one list, guarded by _sync_mutex and
// announced by _sync_cond. tncMessageSend() queues a record, tncMessageWait() and
// tncMessagePending() only look, and tncMessageGet() takes the front one out.
// tncMessageQueueInit() must run before these calls, as it sets up the mutex, the condition and
// the list.
pthread_mutex_t _sync_mutex;
pthread_cond_t _sync_cond;
TncList *g_queue = nullptr;

}  // namespace

void tncMessageQueueInit() {
  pthread_mutex_init(&_sync_mutex, nullptr);
  pthread_cond_init(&_sync_cond, nullptr);
  tncListCreate(&g_queue, nullptr);
}

void tncMessageQueueDestroy() {
  pthread_mutex_lock(&_sync_mutex);
  if (g_queue) {
    tncListDestroy(g_queue, nullptr);
    g_queue = nullptr;
  }
  pthread_mutex_unlock(&_sync_mutex);
  pthread_cond_destroy(&_sync_cond);
  pthread_mutex_destroy(&_sync_mutex);
}

TncMessage *tncMessageCreate(uint16_t id, uint32_t hParam, uint32_t lParam) {
  TncMessage *m = static_cast<TncMessage *>(tncMemAlloc(sizeof(TncMessage)));
  if (!m) return nullptr;
  m->id = id;
  m->hParam = hParam;
  m->lParam = lParam;
  return m;
}

int tncMessageSend(uint16_t id, uint32_t hParam, uint32_t lParam) {
  TncMessage *m = tncMessageCreate(id, hParam, lParam);
  if (!m) return 0;
  pthread_mutex_lock(&_sync_mutex);
  // Without a queue, or when the append fails, nobody else holds the message, so it is freed here.
  if (!g_queue || tncListAppend(g_queue, m) != TNC_SUCCESS) tncMemFree(m);
  pthread_cond_signal(&_sync_cond);
  pthread_mutex_unlock(&_sync_mutex);
  return 0;
}

bool tncMessageWait() {
  pthread_mutex_lock(&_sync_mutex);
  // Waits once at most: a wake-up that finds the list empty gives false, so the caller has to test
  // the result.
  if (tncListGetCount(g_queue) == 0) pthread_cond_wait(&_sync_cond, &_sync_mutex);
  bool any = tncListGetCount(g_queue) > 0;
  pthread_mutex_unlock(&_sync_mutex);
  return any;
}

bool tncMessagePending() {
  pthread_mutex_lock(&_sync_mutex);
  bool any = tncListGetCount(g_queue) > 0;
  pthread_mutex_unlock(&_sync_mutex);
  return any;
}

TncMessage *tncMessageGet() {
  pthread_mutex_lock(&_sync_mutex);
  if (tncListGetCount(g_queue) == 0) pthread_cond_wait(&_sync_cond, &_sync_mutex);
  void *element = nullptr;
  // Tells a wake-up on an empty queue, which returns null without a log line, from a null element,
  // which is logged.
  bool taken = tncListGetCount(g_queue) > 0;
  if (taken) tncListPopFront(g_queue, &element);
  pthread_mutex_unlock(&_sync_mutex);
  // Logged after the unlock: nothing else is locked while the queue is.
  TncMessage *m = static_cast<TncMessage *>(element);
  if (m)
    tncLogPrint("tncMessageGet msgid:%d", m->id);
  else if (taken)
    tncLogText("ERROR : MessageInfo is NULL");
  // The caller now owns the message and releases it with tncMessageFree().
  return m;
}

void tncMessageFree(TncMessage *message) {
  tncMemFree(message);
}
