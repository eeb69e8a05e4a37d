// The agent's main sequence: signals, locks, the store and the task loop.
#include "smlds_file.h"
#include "tnc_message.h"
#include "tnc_signals.h"
#include "tnc_task.h"
#include "tnc_timer.h"

int smldsMain() {
  tncSignalsInstall();
  tncTimerMutexInit();
  tncMessageQueueInit();
  tncSignalsStartHandOff();
  // Nothing else creates the store, so the agent prepares it at every start;
  // present profiles and counters are kept.
  smldsFileStartUp();
  tncTaskMain();
  tncTimerMutexDestroy();
  tncMessageQueueDestroy();
  return 0;
}
