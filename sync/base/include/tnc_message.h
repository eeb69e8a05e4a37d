// The task loop's message queue: FIFO of TncMessage under _sync_mutex and
// _sync_cond. Any ordinary thread may post; only the task thread takes.
#pragma once

#include <stdint.h>

constexpr uint16_t TNC_MSG_TASK_START = 0x1001;
constexpr uint16_t TNC_MSG_TRANSPORT_EVENT = 0x1002;
constexpr uint16_t TNC_MSG_OBEX_ADAPTER_EVENT = 0x1004;
constexpr uint16_t SMLDS_MSG_AGENT_EVENT = 0x2001;
constexpr uint16_t SMLDS_MSG_TASK_END = 0x2008;

struct TncMessage {
  uint16_t id;
  uint32_t hParam;
  uint32_t lParam;
};

void tncMessageQueueInit();
void tncMessageQueueDestroy();
TncMessage *tncMessageCreate(uint16_t id, uint32_t hParam, uint32_t lParam);
// Posts a message; a message that cannot be allocated is dropped. Returns 0.
int tncMessageSend(uint16_t id, uint32_t hParam, uint32_t lParam);
// Takes the oldest message, waiting once when the queue is empty; NULL when
// the wait ended without a message.
TncMessage *tncMessageGet();
// Waits once when the queue is empty, takes nothing; true when a message is
// queued (the task thread's next tncMessageGet then returns at once).
bool tncMessageWait();
bool tncMessagePending();
void tncMessageFree(TncMessage *message);
