// The task loop: takes one message at a time and dispatches it by identifier.
#include "tnc_task.h"

#include <sys/prctl.h>

#include "handset/settings.h"
#include "tnc_dispatch_targets.h"
#include "tnc_log.h"
#include "tnc_message.h"

int tncTaskDispatch() {
  TncMessage *m = tncMessageGet();
  if (!m) return 0;  // woken without a message
  int result = 0;
  // A message's lines go out together when it has been handled.
  TncLogBurst burst;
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
  while (tncTaskDispatch() != -1) handset_sleep_us(1);  // only yields the processor
  return 0;
}
