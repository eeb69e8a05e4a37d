// The task loop: takes one message at a time and dispatches it by identifier.
#include "tnc_task.h"

#include <sys/prctl.h>

#include "handset/settings.h"
#include "tnc_dispatch_targets.h"
#include "tnc_log.h"
#include "tnc_message.h"

int tncTaskDispatch() {
  if (!tncMessageWait()) return 0;  // woken without a message
  // A message's lines, its "tncMessageGet" line first, go out together
  // when it has been handled; the burst opens only once a message is there.
  TncLogBurst burst;
  TncMessage *m = tncMessageGet();
  if (!m) return 0;
  int result = 0;
  switch (m->id) {
    case TNC_MSG_TRANSPORT_EVENT:
      tncTransportEventHandler(m->hParam, m->lParam);
      break;
    case TNC_MSG_OBEX_ADAPTER_EVENT:
      tncObexAdapterEventHandler(m->hParam, m->lParam);
      break;
    case SMLDS_MSG_AGENT_EVENT:
      smldsAgentSyncHandler(m->hParam, m->lParam);
      break;
    case SMLDS_MSG_TASK_END:
      result = -1;
      break;
    default:
      break;  // 0x1001, 0x2004, 0x2005 and unknown identifiers
  }
  tncMessageFree(m);
  return result;
}

int tncTaskMain() {
  // The loop's short sleeps (1 microsecond between messages, the paced
  // sends) last as long as asked, not the kernel's default slack of 50.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  tncLogText("task Start");
  tncMessageSend(TNC_MSG_TASK_START, 0, 0);
  for (;;) {
    if (!tncMessageWait()) continue;  // no burst is held while the loop waits
    int result;
    {
      // Messages that follow one another without a wait (the items of a
      // server message, one per agent event) are taken at once and their
      // lines go out together when the queue has run empty.
      TncLogBurst burst;
      do {
        result = tncTaskDispatch();
      } while (result != -1 && tncMessagePending());
    }
    if (result == -1) return 0;
    handset_sleep_us(1);  // only yields the processor
  }
}
