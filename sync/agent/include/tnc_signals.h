// Signals of the agent: SIGUSR1 (the router asks for a sync session) and
// SIGUSR2 (the router ended it) are taken by an ordinary thread; SIGABRT,
// SIGFPE and SIGSEGV end the process with status 1 and one log line.
#pragma once

// Blocks SIGUSR1 and SIGUSR2 in the calling thread (and so in every thread
// it creates later) and installs sig_handler. Call before any other thread
// starts.
void tncSignalsInstall();
// Starts the thread that takes SIGUSR1 and SIGUSR2; signals sent before
// wait for it. Call once the message queue exists.
void tncSignalsStartHandOff();
void sig_handler(int signal);
