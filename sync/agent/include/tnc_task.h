// The agent process: its main sequence and the task loop, the only place
// where protocol and phone-data work runs.
#pragma once

int smldsMain();
// Logs "task Start", posts TNC_MSG_TASK_START and dispatches until
// SMLDS_MSG_TASK_END.
int tncTaskMain();
// Takes and dispatches one message: -1 for SMLDS_MSG_TASK_END, else 0.
int tncTaskDispatch();
